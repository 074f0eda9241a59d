#include "stockcheck/GoodsAdjust.h"

#include "core/GoodsTable.h"
#include "core/SchemaViews.h"
#include "core/SysInfoTable.h"
#include "core/TableRows.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Values.h"

#include <QSqlQuery>

namespace kv {

AdjustSource AdjustSourceOf(int tab)
{
    if (tab == 0)
        return {kStockQuantityQuery, QStringLiteral("货位"), QStringLiteral("数量"), QStringLiteral("StoreItem")};
    return {kLayerQuery, QStringLiteral("时标"), QStringLiteral("入库数量"), QStringLiteral("SeriesItem")};
}

QString AdjustRowsSql(int tab)
{
    const AdjustSource s = AdjustSourceOf(tab);
    return QStringLiteral("SELECT * FROM %1 WHERE 货品编码 = ? ORDER BY %2").arg(quotedName(s.view), quotedName(s.order));
}

QList<AdjustColumn> AdjustColumns(Database &db, int tab)
{
    const QVariant id = sysInfoRows(db).first(QStringLiteral("ID"),
                                              {{QStringLiteral("Type"), QStringLiteral("Item")},
                                               {QStringLiteral("Demo"), QStringLiteral("Normal")},
                                               {QStringLiteral("Value"), AdjustSourceOf(tab).columnSet}},
                                              {QStringLiteral("ID")});
    if (id.isNull())
        throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
    static const QStringList oneGoods{QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"),
                                      QStringLiteral("型号")};
    QList<AdjustColumn> columns;
    QSqlQuery q = db.exec(QStringLiteral("SELECT 主题, 对齐, 格式, 宽度, 显示 FROM 项目信息表 WHERE ID = ? ORDER BY 序号"), {id});
    while (q.next()) {
        const QString caption = q.value(0).toString();
        if (!toBool(q.value(4)) || oneGoods.contains(caption))
            continue;
        const QString format = q.value(2).toString();
        columns << AdjustColumn{caption, q.value(1).toInt(), format == QLatin1String("Null") ? QString() : format,
                                q.value(3).toInt()};
    }
    return columns;
}

AdjustTotals AdjustTotalsOf(Database &db, int tab, const QString &code)
{
    AdjustTotals totals;
    const QString sql = tab == 0
        ? QStringLiteral("SELECT SUM(数量), SUM(数量) * MAX(平均单价) FROM 库存数量表 WHERE 货品编码 = ?")
        : QStringLiteral("SELECT SUM(入库数量), SUM(入库总额) FROM 入库序列表 WHERE 货品编码 = ?");
    QSqlQuery q = db.exec(sql, {code});
    if (q.next()) {
        totals.quantity = Currency::fromVariant(q.value(0));
        totals.amount = Currency::fromVariant(q.value(1));
    }
    return totals;
}

std::optional<GoodsRecord> GoodsRecordOf(Database &db, const QString &code)
{
    QSqlQuery q = goodsByCode(db, code,
                              {QStringLiteral("ID"), QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号"),
                               QStringLiteral("平均单价"), QStringLiteral("库存总额")});
    if (!q.next())
        return std::nullopt;
    GoodsRecord g;
    g.id = q.value(0).toLongLong();
    g.description = QStringList{q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(QLatin1Char('-'));
    g.averagePrice = Currency::fromVariant(q.value(4));
    g.stockValue = Currency::fromVariant(q.value(5));
    return g;
}

bool AddAdjustRow(Database &db, int tab, const QString &code, const QDateTime &now)
{
    const std::optional<GoodsRecord> g = GoodsRecordOf(db, code);
    if (!g)
        return false;
    if (tab == 0)
        TableRows(db, QStringLiteral("当前库存表"))
            .insert({{QStringLiteral("ID"), g->id}, {QStringLiteral("数量"), 1}, {QStringLiteral("货位"), QStringLiteral("未知")}});
    else
        TableRows(db, QStringLiteral("库存序列表"))
            .insert({{QStringLiteral("ID"), g->id},
                     {QStringLiteral("数量"), 1},
                     {QStringLiteral("单价"), g->averagePrice.toVariant()},
                     {QStringLiteral("总额"), g->averagePrice.toVariant()},
                     {QStringLiteral("时标"), toDbDate(now)}});
    return true;
}

QStringList AdjustRowIdentity(int tab)
{
    return {QStringLiteral("ID"), tab == 0 ? QStringLiteral("货位") : QStringLiteral("时标")};
}

bool AdjustRowStillShown(Database &db, int tab, const QVariant &key, const QVariantList &shown)
{
    const QStringList identity = AdjustRowIdentity(tab);
    QStringList columns;
    for (const QString &c : identity)
        columns << quotedName(c);
    const std::optional<QVariantList> now =
        db.firstRow(QStringLiteral("SELECT %1 FROM %2 WHERE _RowKey = ?")
                        .arg(columns.join(QLatin1Char(',')), quotedName(AdjustSourceOf(tab).view)),
                    {key});
    if (!now || now->size() != shown.size())
        return false;
    for (int i = 0; i < shown.size(); ++i)
        if (shown.at(i).isNull() != now->at(i).isNull() || shown.at(i).toString() != now->at(i).toString())
            return false;
    return true;
}

int SetGoodsAmount(Database &db, int box, qint64 goodsId, Currency amount)
{
    return goodsRows(db).update({{box == 0 ? QStringLiteral("平均单价") : QStringLiteral("库存总额"), amount.toVariant()}},
                                {{QStringLiteral("ID"), goodsId}});
}

std::optional<QString> VerifyAdjustText(Database &db, const QString &code)
{
    const std::optional<GoodsRecord> g = GoodsRecordOf(db, code);
    if (!g)
        return std::nullopt;
    Currency stockQuantity, stockAmount, layerQuantity, layerAmount;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT SUM(s.数量), SUM(s.数量 * g.平均单价) FROM 当前库存表 s "
                                             "JOIN 货品信息表 g ON g.ID = s.ID WHERE s.ID = ?"),
                              {g->id});
        if (q.next()) {
            stockQuantity = Currency::fromVariant(q.value(0));
            stockAmount = Currency::fromVariant(q.value(1));
        }
    }
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT SUM(数量), SUM(总额) FROM 库存序列表 WHERE ID = ?"), {g->id});
        if (q.next()) {
            layerQuantity = Currency::fromVariant(q.value(0));
            layerAmount = Currency::fromVariant(q.value(1));
        }
    }
    // Divided as doubles, as the goods check of the verification does, so both checks agree on a
    // quotient that ends on a half at the fifth decimal.
    const Currency expected =
        stockQuantity.isZero() ? Currency() : Currency::fromDouble(g->stockValue.toDouble() / stockQuantity.toDouble());

    QString problems;
    int count = 0;
    const auto problem = [&](const QString &text, Currency difference) {
        problems += QStringLiteral("\n问题") + QString::number(++count) + QStringLiteral(":\t") + text + difference.toString()
                    + QLatin1Char('.');
    };
    if (layerQuantity != stockQuantity)
        problem(QStringLiteral("库存数量表与入库序列表数量不一致,差额为"), layerQuantity - stockQuantity);
    // The stock is valued at the average price, which keeps four decimals: where the layers' value
    // over the stock quantity is no whole ten-thousandth, quantity × average misses that value by the
    // rounding of the average alone (three at 1.6667 are 5.0001 against layers worth 5). The two
    // agree as long as the average is the layers' value over the quantity, rounded as every posting
    // rounds it.
    const bool valuesAgree = layerAmount == stockAmount
                             || (!stockQuantity.isZero()
                                 && Currency::fromDouble(layerAmount.toDouble() / stockQuantity.toDouble()) == g->averagePrice);
    if (!valuesAgree)
        problem(QStringLiteral("库存数量表与入库序列表总额不一致,差额为"), layerAmount - stockAmount);
    if (expected != g->averagePrice)
        problem(QStringLiteral("平均单价不等于库存总额/库存数量,差额为"), expected - g->averagePrice);
    if (count == 0)
        return QStringLiteral("校验过程没有发现任何问题.");
    return QStringLiteral("指定货品存在下列问题:\n") + problems;
}

} // namespace kv
