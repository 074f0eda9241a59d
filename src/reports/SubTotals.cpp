#include "reports/SubTotals.h"

#include "core/SchemaHelpers.h"

namespace kv {

namespace {

// The join and condition that leave kit lines out in the newer table format. The kit mark is read as
// the record view reads it, so goods whose mark was left empty count as the plain goods they are.
struct KitFilter
{
    QString join;
    QString condition;
};

KitFilter kitFilter(Database &db, const QString &table)
{
    if (!FieldExists(&db, table, QStringLiteral("BID")))
        return {};
    return {QStringLiteral(" INNER JOIN 货品信息表 ON 货品信息表.ID = %1.ID").arg(table),
            QStringLiteral(" AND ") + PlainGoodsSql(QStringLiteral("货品信息表.Complex"))};
}

// The period " #start# AND #end#" as a condition on a time column. Half-open, as the record view
// reads it, so a line posted at the boundary of two periods (a record imported with its date
// alone sits at midnight) is summed in the period it opens and not in the one before as well.
QString inPeriod(const QString &column, const QString &criteria)
{
    const qsizetype bound = criteria.indexOf(QLatin1String(" AND "), 0, Qt::CaseInsensitive);
    if (bound < 0)
        return column + QStringLiteral(" BETWEEN") + criteria;
    return column + QStringLiteral(" >= ") + criteria.left(bound).trimmed() + QStringLiteral(" AND ") + column
           + QStringLiteral(" < ") + criteria.mid(bound + 5).trimmed();
}

// The report title without its last two characters (报表) and the summary's own ending. A user's
// report name may end in a character beyond the basic plane, two units of text: it goes whole.
QString titled(const QString &reportTitle, const QString &ending)
{
    qsizetype end = reportTitle.size();
    for (int i = 0; i < 2 && end > 0; ++i) {
        const bool pair = end >= 2 && reportTitle.at(end - 1).isLowSurrogate() && reportTitle.at(end - 2).isHighSurrogate();
        end -= pair ? 2 : 1;
    }
    return reportTitle.left(end) + ending;
}

// The per-party pair of the supplier and receiving-party summaries.
void partySummary(Database &db, const QString &table, const QString &partyJoin, const QString &alias,
                  const QString &registerQuery, const QString &partyColumn, const QString &criteria,
                  SubTotalQuery &out)
{
    const KitFilter kits = kitFilter(db, table);
    out.tmp1 = QStringLiteral("SELECT 客户信息表.客户名称 AS %1, Sum(%2.总额) AS 小计金额 FROM %3%4 "
                              "WHERE %5%6 GROUP BY 客户信息表.客户名称")
                   .arg(alias, table, partyJoin, kits.join, inPeriod(table + QStringLiteral(".时间"), criteria),
                        kits.condition);
    out.tmp2 = QStringLiteral("SELECT %1, 类别, 名称, 型号, Sum(数量) AS 数量, 单位, Sum(总额) AS 总金额 FROM %2 "
                              "WHERE %3 GROUP BY %1, 类别, 名称, 型号, 单位")
                   .arg(partyColumn, registerQuery, inPeriod(QStringLiteral("时间"), criteria));
    // The subtotal is written by the formatter's Currency form (the registered Format), so the
    // summary shows the amount as every other window does.
    out.statement = QStringLiteral("SELECT qdftmp1.%1 & ' 小计:' & Format(qdftmp1.小计金额, 'Currency') AS [%2(小计)], "
                                   "qdftmp2.类别, qdftmp2.名称, qdftmp2.型号, qdftmp2.数量, qdftmp2.单位, qdftmp2.总金额 "
                                   "FROM qdftmp1 INNER JOIN qdftmp2 ON qdftmp1.%1 = qdftmp2.%2")
                        .arg(alias, partyColumn);
}

} // namespace

bool BuildSubTotal(Database &db, int index, int goodDir, const QString &operModeWord, const QString &criteria,
                   const std::function<QString(int kind)> &reportTitle, SubTotalQuery &out)
{
    out = {};
    switch (index) {
    case 0:
        out.title = titled(reportTitle(0), QStringLiteral("供货单位汇总"));
        partySummary(db, QStringLiteral("入库记录表"),
                     QStringLiteral("客户信息表 INNER JOIN 入库记录表 ON 客户信息表.Cus_ID = 入库记录表.Sup_ID"),
                     QStringLiteral("供货单位"), QStringLiteral("入库登记表"), QStringLiteral("供货单位"), criteria, out);
        return true;
    case 1:
        out.title = titled(reportTitle(1), operModeWord + QStringLiteral("单位汇总"));
        partySummary(db, QStringLiteral("出库记录表"),
                     QStringLiteral("出库记录表 INNER JOIN 客户信息表 ON 出库记录表.Cus_ID = 客户信息表.Cus_ID"),
                     QStringLiteral("领料单位"), QStringLiteral("出库登记表"), operModeWord + QStringLiteral("单位"),
                     criteria, out);
        return true;
    case 2: {
        QString table, sum;
        switch (goodDir) {
        case 0:
            out.title = QStringLiteral("进货业绩汇总");
            table = QStringLiteral("入库记录表");
            sum = QStringLiteral("Sum(入库记录表.总额) AS 进货总额");
            break;
        case 1:
            out.title = operModeWord + QStringLiteral("业绩汇总");
            table = QStringLiteral("出库记录表");
            sum = QStringLiteral("Sum(出库记录表.总额) AS ") + operModeWord + QStringLiteral("总额");
            break;
        case 3:
            out.title = QStringLiteral("处理业绩汇总");
            table = QStringLiteral("处理记录表");
            sum = QStringLiteral("Sum(处理记录表.价值) AS 价值总额");
            break;
        default:
            return false;
        }
        const KitFilter kits = kitFilter(db, table);
        out.statement = QStringLiteral("SELECT 雇员信息表.姓名, %1 FROM %2 INNER JOIN 雇员信息表 ON %2.经办人ID = "
                                       "雇员信息表.Emp_ID%3 WHERE %4%5 GROUP BY 雇员信息表.姓名")
                            .arg(sum, table, kits.join, inPeriod(table + QStringLiteral(".时间"), criteria),
                                 kits.condition);
        return true;
    }
    case 3: {
        static const struct { const char16_t *table, *number, *sum; } kinds[] = {
            {u"入库记录表", u"入库单号", u", Sum(入库记录表.总额) AS 小计金额"},
            {u"出库记录表", u"出库单号", u", Sum(出库记录表.总额) AS 小计金额"},
            {u"调拨记录表", u"调拨单号", u""},
            {u"处理记录表", u"处理单号", u", Sum(处理记录表.价值) AS 价值小计"},
            {u"出库记录表", u"出库单号", u", Sum([出库记录表].[总额] - [出库记录表].[进货价]) AS 毛利小计"},
        };
        if (goodDir < 0 || goodDir > 4)
            return false;
        const QString table = QString::fromUtf16(kinds[goodDir].table);
        const QString number = QString::fromUtf16(kinds[goodDir].number);
        out.title = titled(reportTitle(goodDir), QStringLiteral("单据汇总"));
        const KitFilter kits = kitFilter(db, table);
        out.statement = QStringLiteral("SELECT %1.%2, Count(%1.ID) AS 笔数%3 FROM %1%4 WHERE %5%6 "
                                       "GROUP BY %1.%2")
                            .arg(table, number, QString::fromUtf16(kinds[goodDir].sum), kits.join,
                                 inPeriod(table + QStringLiteral(".时间"), criteria), kits.condition);
        return true;
    }
    default:
        return false;
    }
}

} // namespace kv
