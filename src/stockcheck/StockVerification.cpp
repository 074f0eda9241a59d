#include "stockcheck/StockVerification.h"

#include "core/SchemaHelpers.h"
#include "platform/Database.h"

#include <QSqlQuery>

namespace kv {

namespace {

const QString kGoodsColumns = QStringLiteral("g.ID, g.货品编码, g.类别, g.名称, g.型号");

} // namespace

QString VerifyCheckDescription(int check)
{
    switch (check) {
    case QuantityDifference: return QStringLiteral("库存细目表与入库序列表数量不一致货品.");
    case ExtraStock: return QStringLiteral("库存细目表中有记录,入库序列表中无记录的货品.");
    case ExtraLayers: return QStringLiteral("库存细目表中无记录,入库序列表中有记录的货品.");
    case StockValue: return QStringLiteral("入库序列表中合计金额与货品信息表中累计金额不一致货品.");
    case AveragePrice: return QStringLiteral("货品[平均单价*库存数量]与累计库存金额不一致货品.");
    default: return {};
    }
}

QString VerifyCheckColumns(int check)
{
    switch (check) {
    case QuantityDifference: return QStringLiteral("货品编码;类别;名称;型号;数量差额,1;状态");
    case ExtraStock:
    case ExtraLayers: return QStringLiteral("货品编码;类别;名称;型号;额外数量,1;状态");
    case StockValue: return QStringLiteral("货品编码;类别;名称;型号;差额,1;状态");
    case AveragePrice: return QStringLiteral("货品编码;类别;名称;型号;平均单价,1;差额;状态");
    default: return {};
    }
}

// Amounts are stored with four decimals, so sums nearer than 0.00004 to each other are equal once
// rounded: the exact rounding (CCur) runs only for the few rows that differ by more.
QString VerifyCheckSql(int check, bool layerTotalField)
{
    switch (check) {
    case QuantityDifference:
        return QStringLiteral(
                   "WITH l AS (SELECT ID, SUM(数量) AS 数量 FROM 库存序列表 GROUP BY ID), "
                   "s AS (SELECT ID, SUM(数量) AS 数量 FROM 当前库存表 GROUP BY ID) "
                   "SELECT %1, 0, CCur(l.数量 - s.数量) AS 数量差额 FROM 货品信息表 g "
                   "JOIN l ON l.ID = g.ID JOIN s ON s.ID = g.ID WHERE abs(l.数量 - s.数量) >= 0.00004 AND CCur(l.数量 - s.数量) <> 0")
            .arg(kGoodsColumns);
    // Rows that add up to nothing agree with the missing other side: a sold-out goods item keeps its
    // stock rows at 0 after its layers are used up.
    case ExtraStock:
        return QStringLiteral("SELECT %1, 0, CCur(SUM(s.数量)) AS 数量差额 FROM 货品信息表 g JOIN 当前库存表 s ON s.ID = g.ID "
                              "WHERE NOT EXISTS (SELECT 1 FROM 库存序列表 l WHERE l.ID = g.ID) GROUP BY g.ID "
                              "HAVING CCur(SUM(s.数量)) <> 0")
            .arg(kGoodsColumns);
    case ExtraLayers:
        return QStringLiteral("SELECT %1, 0, CCur(SUM(l.数量)) AS 数量差额 FROM 货品信息表 g JOIN 库存序列表 l ON l.ID = g.ID "
                              "WHERE NOT EXISTS (SELECT 1 FROM 当前库存表 s WHERE s.ID = g.ID) GROUP BY g.ID "
                              "HAVING CCur(SUM(l.数量)) <> 0")
            .arg(kGoodsColumns);
    case StockValue: {
        const QString layerSum = layerTotalField ? QStringLiteral("SUM(l.总额)") : QStringLiteral("SUM(l.数量 * l.单价)");
        const QString layerValue = QStringLiteral("CCur(%1)").arg(layerSum);
        return QStringLiteral("SELECT %1, 0, CCur(%2 - IFNULL(g.库存总额, 0)) AS 差额 FROM 货品信息表 g "
                              "JOIN 库存序列表 l ON l.ID = g.ID GROUP BY g.ID HAVING abs(%3 - IFNULL(g.库存总额, 0)) >= 0.00004 "
                              "AND %2 <> IFNULL(g.库存总额, 0)")
            .arg(kGoodsColumns, layerValue, layerSum);
    }
    case AveragePrice:
        // A goods item whose stock rows add up to 0 should have the average price 0, as its repair sets
        // it. A stored price nearer than 0.00004 to the exact quotient is the quotient rounded.
        return QStringLiteral(
                   "SELECT %1, IFNULL(g.平均单价, 0), CCur(IFNULL(g.平均单价, 0) - %2) AS 差额 FROM 货品信息表 g "
                   "JOIN 当前库存表 s ON s.ID = g.ID GROUP BY g.ID "
                   "HAVING abs(IFNULL(g.平均单价, 0) - %3) >= 0.00004 AND IFNULL(g.平均单价, 0) <> %2")
            .arg(kGoodsColumns,
                 QStringLiteral("CASE WHEN abs(SUM(s.数量)) < 0.00005 THEN 0 ELSE CCur(IFNULL(g.库存总额, 0) / SUM(s.数量)) END"),
                 QStringLiteral("CASE WHEN abs(SUM(s.数量)) < 0.00005 THEN 0 ELSE IFNULL(g.库存总额, 0) / SUM(s.数量) END"));
    default:
        return {};
    }
}

QList<VerifyRow> RunVerifyCheck(Database &db, int check)
{
    const bool layerTotal = check == StockValue && FieldExists(&db, QStringLiteral("库存序列表"), QStringLiteral("总额"));
    QList<VerifyRow> rows;
    QSqlQuery q = db.exec(VerifyCheckSql(check, layerTotal));
    while (q.next()) {
        VerifyRow r;
        r.id = q.value(0).toLongLong();
        r.code = q.value(1).toString();
        r.kind = q.value(2).toString();
        r.name = q.value(3).toString();
        r.model = q.value(4).toString();
        r.average = Currency::fromVariant(q.value(5));
        r.figure = Currency::fromVariant(q.value(6));
        rows.append(std::move(r));
    }
    return rows;
}

std::optional<QString> CurrentGoodsCode(Database &db, qint64 id)
{
    const QVariant code = db.scalar(QStringLiteral("SELECT 货品编码 FROM 货品信息表 WHERE ID = ?"), {id});
    if (!code.isValid() || code.isNull())
        return std::nullopt;
    return code.toString();
}

} // namespace kv
