#include "planning/Plans.h"

#include "core/SchemaHelpers.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "posting/BatchAction.h"
#include "posting/PostResult.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace kv {

namespace {

const QString kPlans = QStringLiteral("Plans");

// A quantity beyond what an amount holds (a need, a stock sum, a kit's component line) stops the
// work as the run time's overflow does, in the user's words, and is never written as the largest
// amount in its place.
[[noreturn]] void overflowed()
{
    throw EngineError(6, QString(), QStringLiteral("溢出"));
}

template<typename Work>
auto overflowChecked(Work &&work)
{
    try {
        return work();
    } catch (const std::overflow_error &) {
        overflowed();
    }
}

// Needs of a plan by goods, in the order the goods first came up.
struct Needs
{
    std::vector<std::pair<qint32, Currency>> rows;
    std::map<qint32, size_t> index;

    void add(qint32 goods, Currency quantity)
    {
        const auto it = index.find(goods);
        if (it == index.end()) {
            index.emplace(goods, rows.size());
            rows.emplace_back(goods, quantity);
        } else {
            rows[it->second].second += quantity;
        }
    }
};

void expandInto(Database &db, bool multiPos, qint32 goods, Currency quantity, Needs &needs)
{
    BatchAction batch;
    batch.Analyse(db, multiPos, goods, Currency(), quantity.toDouble(), 0, QString(), QDateTime(), false);
    for (int i = 1; i <= batch.Count(); ++i) {
        const double line = batch.Item(i).Quantity();
        if (!Currency::holds(line))
            overflowed();
        needs.add(qint32(batch.Item(i).GPID()), Currency::fromDouble(line));
    }
}

void writeNeeds(Database &db, qint32 planId, const Needs &needs)
{
    for (const auto &[goods, amount] : needs.rows)
        db.exec(QStringLiteral("INSERT INTO 计划差额表 (ID, GID, Amount, Stock) VALUES (?, ?, ?, 0)"),
                {planId, goods, amount.toVariant()});
}

// Quantities of a table summed per goods of the plan's detail, exactly.
std::map<qint32, Currency> sumPerGoods(Database &db, const QString &sql, const QVariantList &params)
{
    std::map<qint32, Currency> sums;
    QSqlQuery q = db.exec(sql, params);
    while (q.next())
        sums[q.value(0).toInt()] += Currency::fromVariant(q.value(1));
    return sums;
}

// The plan's detail rows by goods. Each row is then written by its row ID: looking a row up by plan
// and goods reads every detail row of the plan, which made an analysis grow with the square of it.
std::map<qint32, qint64> detailRows(Database &db, qint32 planId)
{
    std::map<qint32, qint64> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT GID, rowid FROM 计划差额表 WHERE ID = ?"), {planId});
    while (q.next())
        rows.emplace(q.value(0).toInt(), q.value(1).toLongLong());
    return rows;
}

void writeStock(Database &db, qint64 row, const Currency &stock)
{
    db.exec(QStringLiteral("UPDATE 计划差额表 SET Stock = ? WHERE rowid = ?"), {stock.toVariant(), row});
}

void writeCurrentStock(Database &db, qint32 planId)
{
    const auto sums = sumPerGoods(
        db,
        QStringLiteral("SELECT s.ID, s.数量 FROM 当前库存表 s WHERE s.ID IN (SELECT GID FROM 计划差额表 WHERE ID = ?)"),
        {planId});
    const auto rows = detailRows(db, planId);
    for (const auto &[goods, sum] : sums) {
        const auto row = rows.find(goods);
        if (row == rows.end())
            throw EngineError(1000, QStringLiteral("Plans"), QStringLiteral("No match record!"));
        writeStock(db, row->second, sum);
    }
}

// Rows written for a plan another workstation dropped would belong to no plan and stay for good.
void requirePlan(Database &db, qint32 planId)
{
    if (!PlanExists(db, planId))
        throw EngineError(1000, QStringLiteral("Plans"), PlanGoneText());
}

// Expands the items of goods that still exist; the number of items passed over.
int expandItems(Database &db, bool multiPos, qint32 planId)
{
    requirePlan(db, planId);
    db.exec(QStringLiteral("DELETE FROM 计划差额表 WHERE ID = ?"), {planId});
    Needs needs;
    int missing = 0;
    QSqlQuery items = db.exec(QStringLiteral("SELECT p.GID, p.Amount, (SELECT COUNT(*) FROM 货品信息表 g WHERE g.ID = p.GID) "
                                             "FROM 计划项目表 p WHERE p.ID = ? ORDER BY p.rowid"),
                              {planId});
    std::vector<std::pair<qint32, Currency>> list;
    while (items.next()) {
        if (items.value(2).toInt() == 0) {
            ++missing;
            continue;
        }
        list.emplace_back(items.value(0).toInt(), Currency::fromVariant(items.value(1)));
    }
    items.finish();
    for (const auto &[goods, amount] : list)
        expandInto(db, multiPos, goods, amount, needs);
    writeNeeds(db, planId, needs);
    return missing;
}

QString dateText(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The name the system gives a process: its program's file name, cut to fifteen bytes.
QByteArray processName(const QString &pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll() : QByteArray();
}

bool processRunning(qint64 pid)
{
#ifdef Q_OS_LINUX
    if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
        return false;
    // After the machine was switched off at the wall the numbers start again: the number of the
    // program that held the plan may now be any other program's, which would keep the plan for as
    // long as that one runs. A process of another name is not this program; one whose name cannot
    // be read may be.
    static const QByteArray own = processName(QStringLiteral("self"));
    const QByteArray name = processName(QString::number(pid));
    return name.isEmpty() || own.isEmpty() || name == own;
#else
    Q_UNUSED(pid);
    return true;   // no way to tell: keep it
#endif
}

} // namespace

std::vector<PlanEntry> LoadPlanList(Database &db)
{
    std::vector<PlanEntry> plans;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, Value FROM 系统信息表 WHERE Type = ? ORDER BY Value, ID"), {kPlans});
    while (q.next())
        plans.push_back({q.value(0).toInt(), q.value(1).toString()});
    return plans;
}

qint32 CreatePlan(Database &db, const QString &name)
{
    db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, Value) VALUES (?, ?)"), {kPlans, name});
    return qint32(db.lastInsertRowId());
}

void DropPlan(Database &db, qint32 planId)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM 计划项目表 WHERE ID = ?"), {planId});
    db.exec(QStringLiteral("DELETE FROM 计划差额表 WHERE ID = ?"), {planId});
    db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE ID = ? AND Type = ?"), {planId, kPlans});
    t.commit();
}

void ClearPlan(Database &db, qint32 planId, bool itemsToo)
{
    Transaction t(db);
    if (itemsToo)
        db.exec(QStringLiteral("DELETE FROM 计划项目表 WHERE ID = ?"), {planId});
    db.exec(QStringLiteral("DELETE FROM 计划差额表 WHERE ID = ?"), {planId});
    t.commit();
}

bool PlanHasItem(Database &db, qint32 planId, qint32 goodsId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 计划项目表 WHERE ID = ? AND GID = ?"), {planId, goodsId}).toInt() > 0;
}

bool PlanExists(Database &db, qint32 planId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE ID = ? AND Type = ?"), {planId, kPlans}).toInt() > 0;
}

QString PlanGoneText() { return QStringLiteral("对不起!指定计划不存在,可能已被删除!"); }
QString ShortageNoGoodsText() { return QStringLiteral("指定的货品不存在!"); }
QString ShortageBadQuantityText() { return QStringLiteral("指定的数量不合法!"); }

void AddPlanItem(Database &db, qint32 planId, qint32 goodsId)
{
    // One write that adds the item only while its plan is there.
    if (db.execAffected(QStringLiteral("INSERT INTO 计划项目表 (ID, GID, Amount) SELECT ?, ?, 1 "
                                       "WHERE EXISTS (SELECT 1 FROM 系统信息表 WHERE ID = ? AND Type = ?)"),
                        {planId, goodsId, planId, kPlans})
        == 0)
        throw EngineError(1000, QStringLiteral("Plans"), PlanGoneText());
}

int PlanDetailCount(Database &db, qint32 planId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表 WHERE ID = ?"), {planId}).toInt();
}

QString DeletedGoodsMark() { return QStringLiteral("(货品已删除)"); }

QString PlanItemsSql()
{
    // The mark goes by the missing goods record, not by its name: goods imported without a name are
    // still there. The name keeps the account set's order of names when the grid is sorted by it.
    return QStringLiteral("SELECT COALESCE(g.ID, p.GID) AS ID, g.货品编码 AS 货品编码, g.类别 AS 类别, "
                          "(CASE WHEN g.ID IS NULL THEN '%1' ELSE g.名称 END) COLLATE KVTEXT AS 名称, g.型号 AS 型号, p.Amount AS 数量, "
                          "p.rowid AS _RowKey "
                          "FROM 计划项目表 p LEFT JOIN 货品信息表 g ON g.ID = p.GID WHERE p.ID = ?")
        .arg(DeletedGoodsMark());
}

QString PlanDetailSql(bool shortOnly)
{
    // The difference of two amounts is an amount: taken to four decimals, so that the engine's
    // binary arithmetic does not show 0.3 - 0.1 as 0.19999999999999998. A difference past the
    // largest amount (a large stock against a large negative need typed in) is shown as it is: as an
    // amount it would overflow and take every other row of the view with it.
    QString sql = QStringLiteral("SELECT g.ID AS ID, g.货品编码 AS 货品编码, g.类别 AS 类别, g.名称 AS 名称, g.型号 AS 型号, "
                                 "d.Amount AS 需求数量, d.Stock AS 库存数量, "
                                 "CASE WHEN abs(d.Stock - d.Amount) > 922337203685477 THEN d.Stock - d.Amount "
                                 "ELSE CCur(d.Stock - d.Amount) END AS 数量差额, d.Plan AS 计划采购, "
                                 "d.rowid AS _RowKey "
                                 "FROM 计划差额表 d INNER JOIN 货品信息表 g ON g.ID = d.GID WHERE d.ID = ?");
    if (shortOnly)
        sql += QStringLiteral(" AND d.Stock - d.Amount < 0");
    return sql;
}

int AnalyseOnStock(Database &db, bool multiPos, qint32 planId)
{
    return overflowChecked([&] {
        Transaction t(db);
        const int missing = expandItems(db, multiPos, planId);
        writeCurrentStock(db, planId);
        t.commit();
        return missing;
    });
}

namespace {

int analyseOnMovement(Database &db, bool multiPos, qint32 planId, const QDateTime &start, const QDateTime &end)
{
    Transaction t(db);
    const int missing = expandItems(db, multiPos, planId);
    // Two times given the wrong way round mean the time between them, as the main window's range
    // and the printed reports take them: read as typed they select nothing, and every goods of the
    // plan would show short by its whole need while the purchases entered before are gone.
    const auto [from, to] = std::minmax(start, end);
    const QVariantList params{planId, dateText(from), dateText(to)};
    const auto movement = [&](const QString &table) {
        return sumPerGoods(db,
                           QStringLiteral("SELECT r.ID, r.数量 FROM %1 r INNER JOIN 货品信息表 g ON g.ID = r.ID "
                                          "WHERE r.ID IN (SELECT GID FROM 计划差额表 WHERE ID = ?) "
                                          "AND NOT %2 AND r.时间 >= ? AND r.时间 <= ?")
                               .arg(table, YesSql(QStringLiteral("g.Complex"))),
                           params);
    };
    const auto in = movement(QStringLiteral("入库记录表"));
    const auto out = movement(QStringLiteral("出库记录表"));
    for (const auto &[g, row] : detailRows(db, planId)) {
        Currency stock;
        if (auto it = in.find(g); it != in.end())
            stock += it->second;
        if (auto it = out.find(g); it != out.end())
            stock -= it->second;
        writeStock(db, row, stock);
    }
    t.commit();
    return missing;
}

} // namespace

int AnalyseOnMovement(Database &db, bool multiPos, qint32 planId, const QDateTime &start, const QDateTime &end)
{
    return overflowChecked([&] { return analyseOnMovement(db, multiPos, planId, start, end); });
}

QString TemporaryPlanMark()
{
    return QStringLiteral("ShortTemp:%1:%2").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid());
}

qint32 CreateTemporaryPlan(Database &db, const QDateTime &now)
{
    db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, Value, Demo) VALUES (?, ?, ?)"),
            {kPlans, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("计划"), TemporaryPlanMark()});
    return qint32(db.lastInsertRowId());
}

void RemoveTemporaryPlan(Database &db, qint32 planId)
{
    if (planId <= 0)
        return;
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM 计划差额表 WHERE ID = ?"), {planId});
    db.exec(QStringLiteral("DELETE FROM 计划项目表 WHERE ID = ?"), {planId});
    db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE ID = ? AND Type = ?"), {planId, kPlans});
    t.commit();
}

int RemoveAbandonedTemporaryPlans(Database &db)
{
    const QString host = QSysInfo::machineHostName();
    std::vector<qint32> abandoned;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, Demo FROM 系统信息表 WHERE Type = ? AND Demo IS NOT NULL"), {kPlans});
    while (q.next()) {
        const QStringList parts = q.value(1).toString().split(QLatin1Char(':'));
        if (parts.size() != 3 || parts[0] != u"ShortTemp" || parts[1] != host)
            continue;   // another workstation's window may still be open
        bool ok = false;
        const qint64 pid = parts[2].toLongLong(&ok);
        if (ok && pid != QCoreApplication::applicationPid() && !processRunning(pid))
            abandoned.push_back(q.value(0).toInt());
    }
    q.finish();
    for (qint32 id : abandoned)
        RemoveTemporaryPlan(db, id);
    return int(abandoned.size());
}

namespace {
void calculateShortage(Database &db, bool multiPos, qint32 planId, const QString &code, const QString &quantityText);
} // namespace

void CalculateShortage(Database &db, bool multiPos, qint32 planId, const QString &code, const QString &quantityText)
{
    if (planId <= 0)
        throw EngineError(1000, QStringLiteral("Shortage"), QStringLiteral("没有可供计算的临时计划!"));
    overflowChecked([&] { calculateShortage(db, multiPos, planId, code, quantityText); });
}

namespace {

void calculateShortage(Database &db, bool multiPos, qint32 planId, const QString &code, const QString &quantityText)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM 计划差额表 WHERE ID = ?"), {planId});
    const QVariant goods = db.scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = ?"), {code});
    if (!goods.isValid() || goods.isNull())
        throw EngineError(1000, QStringLiteral("Shortage"), ShortageNoGoodsText());
    const Currency quantity = Currency::fromLeadingNumber(halfWidthForms(quantityText));
    if (!(quantity > Currency()))
        throw EngineError(1000, QStringLiteral("Shortage"), ShortageBadQuantityText());
    Needs needs;
    expandInto(db, multiPos, goods.toInt(), quantity, needs);
    writeNeeds(db, planId, needs);
    writeCurrentStock(db, planId);
    t.commit();
}

} // namespace

QString ShortageSql()
{
    return PlanDetailSql(true);
}

} // namespace kv
