#include "planning/Refers.h"

#include "core/RuledLines.h"

#include "core/TableInfo.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/Values.h"
#include "posting/BatchAction.h"
#include "posting/PostResult.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QVariant>
#include <map>
#include <stdexcept>

namespace kv {

namespace {

// The records of table grouped by groupField (under the condition joined by join): per group the
// quantity summed and the newest record, the one with the highest row ID (the order rows were
// written in), as x. The newest record is found by its row ID in one pass: searching the goods'
// records for the partner once per group made a goods with many partners take work in the square
// of its records.
QString groupedWithNewest(const QString &table, const QString &groupField, const QString &join)
{
    return QStringLiteral("FROM (SELECT r.%2 AS grp, SUM(r.数量) AS total, MAX(r.rowid) AS newest FROM %1 r %3 "
                          "GROUP BY r.%2) t INNER JOIN %1 x ON x.rowid = t.newest ")
        .arg(table, groupField, join);
}

// A sum, a value or a count of kits beyond what an amount holds: the run time's overflow, in the
// user's words.
template<typename Work>
auto overflowChecked(Work &&work)
{
    try {
        return work();
    } catch (const std::overflow_error &) {
        throw EngineError(6, QString(), QStringLiteral("溢出"));
    }
}

struct ListQuery
{
    QString sql;
    QVariantList params;
    QList<int> notSummed;   // unit-price columns
    bool valued = false;    // the last column holds the unit price: shown as the value of the quantity before it
};

// Quantity times unit price as amounts multiply: the exact product, rounded once to four decimals
// with halves to even. The engine's binary product is off by a ten-thousandth at such a half
// (2.5 x 12.3457 reads 30.864250000000002, which rounds up). Null when either is Null.
QVariant valueOf(const QVariant &quantity, const QVariant &price)
{
    if (quantity.isNull() || !quantity.isValid() || price.isNull() || !price.isValid())
        return QVariant();
    return (Currency::fromVariant(quantity) * Currency::fromVariant(price)).toVariant();
}

ListQuery listQuery(const QString &key, const QString &goods, const QString &customer)
{
    const bool in = key == u"G_Suppliers" || key == u"C_Provides" || key == u"C_GoodsSup";
    const QString table = in ? QStringLiteral("入库记录表") : QStringLiteral("出库记录表");
    const QString partner = in ? QStringLiteral("Sup_ID") : QStringLiteral("Cus_ID");
    const QString joins = QStringLiteral("FROM %1 r INNER JOIN 货品信息表 g ON g.ID = r.ID "
                                         "INNER JOIN 客户信息表 c ON r.%2 = c.Cus_ID ")
                              .arg(table, partner);
    if (key == u"G_Stocks")
        return {QStringLiteral("SELECT s.货位, s.数量, g.平均单价 FROM 当前库存表 s INNER JOIN 货品信息表 g "
                               "ON g.ID = s.ID WHERE g.货品编码 = ? ORDER BY s.货位"),
                {goods}, {}, true};
    if (key == u"G_Series")
        return {QStringLiteral("SELECT q.时标, q.数量, q.单价, q.总额 FROM 库存序列表 q INNER JOIN 货品信息表 g "
                               "ON g.ID = q.ID WHERE g.货品编码 = ? ORDER BY q.时标"),
                {goods}, {2}};
    if (key == u"G_Suppliers" || key == u"G_Customers")
        return {QStringLiteral("SELECT c.客户名称, t.total, x.数量, x.单价 ")
                    + groupedWithNewest(table, partner, QStringLiteral("INNER JOIN 货品信息表 g ON g.ID = r.ID WHERE g.货品编码 = ?"))
                    + QStringLiteral("INNER JOIN 客户信息表 c ON c.Cus_ID = t.grp ORDER BY c.客户名称"),
                {goods}, {3}};
    if (key == u"C_Provides" || key == u"C_Pickups")
        return {QStringLiteral("SELECT r.时间, r.数量, r.单价, r.总额 ") + joins
                    + QStringLiteral("WHERE c.客户名称 = ? AND g.货品编码 = ? ORDER BY r.时间 DESC, r.rowid DESC"),
                {customer, goods}, {2}};
    if (key == u"C_GoodsSup" || key == u"C_GoodsBuy")
        return {QStringLiteral("SELECT g.货品编码, g.名称, g.型号, t.total, x.数量, x.单价 ")
                    + groupedWithNewest(table, QStringLiteral("ID"),
                                        QStringLiteral("INNER JOIN 客户信息表 c ON r.%1 = c.Cus_ID WHERE c.客户名称 = ?").arg(partner))
                    + QStringLiteral("INNER JOIN 货品信息表 g ON g.ID = t.grp ORDER BY g.货品编码"),
                {customer}, {5}};
    return {};
}

QString cellText(const QVariant &v, bool numeric)
{
    if (v.isNull() || !v.isValid())
        return QString();
    if (numeric)
        return Currency::fromVariant(v).toString();
    return v.toString();
}

} // namespace

QString GoodsTabList()
{
    return QStringLiteral("详细资料:G_Detail;库存状况:G_Stocks;入库序列:G_Series;供货客户:G_Suppliers;提货客户:G_Customers");
}

QString CustomerTabList()
{
    return QStringLiteral("详细信息:C_Detail;供应记录:C_Provides;提取记录:C_Pickups;供应货品:C_GoodsSup;提取货品:C_GoodsBuy");
}

QString RefersColumnLayout(const QString &key)
{
    static const std::map<QString, QString> columnLayouts{
        {QStringLiteral("G_Stocks"), QStringLiteral("货位;数量,1;估价,1")},
        {QStringLiteral("G_Series"), QStringLiteral("日期;数量,1;单价,1;金额,1")},
        {QStringLiteral("G_Suppliers"), QStringLiteral("客户名称;合计供货量,1;上次供货量,1;上次供货价,1")},
        {QStringLiteral("G_Customers"), QStringLiteral("客户名称;合计提货量,1;上次提货量,1;上次提货价,1")},
        {QStringLiteral("C_Provides"), QStringLiteral("日期;数量,1;单价,1;总额,1")},
        {QStringLiteral("C_Pickups"), QStringLiteral("日期;数量,1;单价,1;总额,1")},
        {QStringLiteral("C_GoodsSup"), QStringLiteral("货品编码;名称;型号;合计供货量,1;上次供货量,1;上次供货价,1")},
        {QStringLiteral("C_GoodsBuy"), QStringLiteral("货品编码;名称;型号;合计提货量,1;上次提货量,1;上次提货价,1")},
    };
    const auto it = columnLayouts.find(key);
    return it == columnLayouts.end() ? QString() : it->second;
}

namespace {

RefersList loadRefersList(Database &db, const QString &key, const QString &goods, const QString &customer)
{
    const ListQuery query = listQuery(key, goods, customer);
    const QStringList columns = RefersColumnLayout(key).split(QLatin1Char(';'));
    QList<bool> numeric;
    for (const QString &c : columns)
        numeric << c.endsWith(QStringLiteral(",1"));
    std::vector<Currency> sums(columns.size());

    RefersList list;
    QSqlQuery q = db.exec(query.sql, query.params);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant value = query.valued && i == columns.size() - 1 ? valueOf(q.value(i - 1), q.value(i)) : q.value(i);
            row << cellText(value, numeric[i]);
            if (numeric[i])
                sums[size_t(i)] += Currency::fromVariant(value);
        }
        list.rows.push_back(row);
    }
    list.blank << QString();
    list.total << QStringLiteral("合计:");
    for (int i = 1; i < columns.size(); ++i) {
        list.blank << QStringLiteral(" ");
        list.total << (numeric[i] && !query.notSummed.contains(i) ? sums[size_t(i)].toString() : QStringLiteral(" "));
    }
    return list;
}

} // namespace

RefersList LoadRefersList(Database &db, const QString &key, const QString &goods, const QString &customer)
{
    return overflowChecked([&] { return loadRefersList(db, key, goods, customer); });
}

std::optional<RefersDetail> LoadRefersDetail(Database &db, const WorkingSettings &settings, UserService &ui, bool goods,
                                             const QString &value, qint32 id)
{
    const QString table = goods ? QStringLiteral("货品信息表") : QStringLiteral("客户信息表");
    const QString keyField = goods ? QStringLiteral("货品编码") : QStringLiteral("客户名称");
    const QString idField = goods ? QStringLiteral("ID") : QStringLiteral("Cus_ID");
    const QString criteria = value.isEmpty() ? QStringLiteral("%1.%2 = %3").arg(table, idField).arg(id)
                                             : QStringLiteral("%1.%2 = %3").arg(table, keyField, detail::quoteLiteral(value));
    const TableInfo info = GetTableInfo(table, false, nullptr, criteria, db, settings, ui);
    if (info.SelectSql.isEmpty())
        return std::nullopt;
    QSqlQuery q = db.execLegacy(info.SelectSql);
    if (!q.next())
        return std::nullopt;
    RefersDetail detail;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const QVariant v = q.value(i);
        detail.text += QStringLiteral("\r\n  ") + (name + QLatin1Char(':')).leftJustified(15) + QLatin1Char('\t')
                       + plainValueText(v);
        if (name == keyField)
            detail.code = v.toString();
        // The kit mark as the lookup and the posting read it, in every form older sets hold it.
        if (goods && name == u"Complex")
            detail.complex = toBool(v);
    }
    q.finish();
    detail.id = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(idField, table, keyField), {detail.code}).toInt();
    return detail;
}

namespace {

KitAvailability computeKitAvailability(Database &db, bool multiPos, qint32 kitId)
{
    BatchAction batch;
    batch.Analyse(db, multiPos, kitId, Currency(), 1, 0, QString(), QDateTime(), false);
    // A component named twice needs both quantities of one stock.
    std::vector<std::pair<qint32, Currency>> needs;
    for (int i = 1; i <= batch.Count(); ++i) {
        const qint32 goods = qint32(batch.Item(i).GPID());
        const Currency need = Currency::fromDouble(batch.Item(i).Quantity());
        auto it = std::find_if(needs.begin(), needs.end(), [&](const auto &n) { return n.first == goods; });
        if (it == needs.end())
            needs.emplace_back(goods, need);
        else
            it->second += need;
    }
    KitAvailability result;
    for (const auto &n : needs)
        if (n.second <= Currency())
            result.zeroNeed = true;
    if (result.zeroNeed)
        return result;

    const auto count = [&](const std::map<qint32, Currency> &stock) {
        std::optional<Currency> kits;
        for (const auto &[goods, need] : needs) {
            const auto it = stock.find(goods);
            const Currency ratio = it == stock.end() ? Currency() : it->second / need;
            if (!kits || ratio < *kits)
                kits = ratio;
            if (*kits == Currency())
                break;
        }
        return kits.value_or(Currency());
    };
    const QString components = QStringLiteral("SELECT GID FROM 套件配置表 WHERE CID = ?");
    QStringList locations;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT 货位 FROM 当前库存表 WHERE ID IN (%1) ORDER BY 货位").arg(components),
                          {kitId});
    while (q.next())
        locations << q.value(0).toString();
    q.finish();
    for (const QString &location : locations) {
        std::map<qint32, Currency> stock;
        QSqlQuery s = db.exec(QStringLiteral("SELECT ID, 数量 FROM 当前库存表 WHERE 货位 = ? AND ID IN (%1)").arg(components),
                              {location, kitId});
        while (s.next())
            stock[s.value(0).toInt()] += Currency::fromVariant(s.value(1));
        const Currency kits = count(stock);
        if (kits != Currency())
            result.locations.emplace_back(location, kits);
    }
    std::map<qint32, Currency> total;
    QSqlQuery s = db.exec(QStringLiteral("SELECT ID, 数量 FROM 当前库存表 WHERE ID IN (%1)").arg(components), {kitId});
    while (s.next())
        total[s.value(0).toInt()] += Currency::fromVariant(s.value(1));
    if (const Currency kits = count(total); kits != Currency())
        result.all = kits;
    return result;
}

} // namespace

KitAvailability ComputeKitAvailability(Database &db, bool multiPos, qint32 kitId)
{
    return overflowChecked([&] { return computeKitAvailability(db, multiPos, kitId); });
}

std::vector<QStringList> KitAvailabilityRows(const KitAvailability &kits)
{
    std::vector<QStringList> rows;
    const QStringList spacer{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};
    for (const auto &[location, count] : kits.locations)
        rows.push_back({location, count.toString(), QStringLiteral("N/A")});
    rows.push_back(spacer);
    if (kits.all)
        rows.push_back({QStringLiteral("全部"), kits.all->toString(), QStringLiteral("N/A")});
    rows.push_back(spacer);
    rows.push_back({QStringLiteral("备注:"), QStringLiteral("参考套件配置"), QStringLiteral(" ")});
    return rows;
}

namespace {

// One list row as one line of tab-separated cells. A name pasted from a spreadsheet cell may hold a
// line break or a tab of its own: in the report it reads as a blank, so that the row stays one line
// and every cell stays in its column.
QString reportRow(const QStringList &row)
{
    QStringList cells;
    for (QString cell : row) {
        cell.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (const char c : {'\r', '\n', '\t'})
            cell.replace(QLatin1Char(c), QLatin1Char(' '));
        cells << cell;
    }
    return cells.join(QLatin1Char('\t'));
}

} // namespace

int DoubleByteWidth(const QString &text)
{
    return RuledTextWidth(text);
}

QByteArray BriefReportBytes(const BriefReport &report)
{
    QString out;
    const auto line = [&](const QString &text) { out += text + QStringLiteral("\r\n"); };
    const auto ruled = [&](const QString &text, const QString &fill, const QString &lead, bool noLower, bool noUpper) {
        out += RuledBlock(text, fill, lead, noLower, noUpper);
    };
    ruled(report.title, QStringLiteral("*"), QStringLiteral(";"), false, false);
    ruled(QStringLiteral("日期:\t") + report.written.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QString(),
          QStringLiteral(";"), false, false);
    for (const BriefSection &section : report.sections) {
        ruled(section.heading, QStringLiteral("-"), QStringLiteral(";"), false, false);
        if (section.detail) {
            // A value with a line break of its own (a bare LF or CR, as other tools store pasted
            // text) ends its line with CR LF like every other line of the file.
            QString detail = section.detailText;
            detail.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            line(detail.replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        } else {
            ruled(section.headers.join(QLatin1Char('\t')), QString(), QString(), false, false);
            for (const QStringList &row : section.rows)
                line(row.value(0) == u" " ? QString() : reportRow(row));
            ruled(section.countLabel, QString(), QStringLiteral(";"), true, false);
        }
        line(QString());
    }
    ruled(QStringLiteral("简报结束"), QStringLiteral("-"), QStringLiteral(";"), false, false);
    // A name or note another tool stored with a control character in it (a NUL, a bell, a form
    // feed) would make the report a binary file to the programs that read it: each reads as a
    // blank, of the same width, and the lines stay as they are.
    for (QChar &c : out)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid())
        return out.toLocal8Bit();
    return encoder.encode(out);
}

} // namespace kv
