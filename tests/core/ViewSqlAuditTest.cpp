// Whole statements of the two main grids for each kind and summary, word for word, and the small
// lookups around them: a missing key, a user-field definition without a name.
#include "CoreDataFixture.h"

#include "core/RecordLookups.h"
#include "core/TableInfo.h"
#include "core/ViewSql.h"

// The kit flag of a record view's goods as the statements test it: set, and not set.
#define KIT_FLAG "(iif(套件, 1, 0) <> 0)"
#define NOT_KIT "(iif(套件, 1, 0) = 0)"

namespace kv::test {
namespace {

class CoreViewSqlAudit : public CoreDataFixture
{
protected:
    // Show-all, so the statement does not depend on the period.
    QString documentSql(int kind, int summary, bool batch = false, int sortMode = 0, const QString &sortField = {},
                        const QString &order = {})
    {
        ViewDates dates{QDateTime(QDate(2003, 12, 1), QTime(0, 0)), {}};
        QString sortOrder = order;
        return BuildDocumentViewSQL(*db, kind, 1, dates, summary, sortMode, sortField, sortOrder, {}, true, batch);
    }
    QString stockSql(int kind, int summary, int sortMode = 0, const QString &sortField = {},
                     const QString &order = {})
    {
        QString sortOrder = order;
        return BuildStockViewSQL(kind, summary, sortMode, sortField, sortOrder, {});
    }
};

TEST_F(CoreViewSqlAudit, RecordViewStatementsByKindAndSummary)
{
    struct Case { int kind, summary; bool batch; const char *sql; };
    const Case cases[] = {
        {0, 0, true, "SELECT ALL * FROM 入库登记表 WHERE (((BID>0) AND " KIT_FLAG ") OR ((BID=0) AND " NOT_KIT "))"},
        {1, 1, false, "SELECT 类别, SUM(出库登记表.数量) AS 数量, SUM(出库登记表.总额) AS 总额 FROM 出库登记表 "
                      "WHERE " NOT_KIT " GROUP BY 类别"},
        {2, 3, false, "SELECT 类别, 名称, 型号, 单位, SUM(调拨登记表.数量) AS 数量 FROM 调拨登记表 WHERE " NOT_KIT " "
                      "GROUP BY 类别, 名称, 型号, 单位"},
        // Processing sums keep the processing modes apart.
        {3, 1, false, "SELECT 类别, 处理方式, SUM(处理登记表.数量) AS 数量, SUM(处理登记表.[待抵/消抵数量]) AS [待抵/消抵数量],"
                      "SUM(处理登记表.价值) AS 价值, SUM(处理登记表.[待抵/消抵价值]) AS [待抵/消抵价值] FROM 处理登记表 "
                      "WHERE " NOT_KIT " GROUP BY 类别, 处理方式"},
        {3, 3, false, "SELECT 类别, 名称, 型号, 处理方式, 单位, SUM(处理登记表.数量) AS 数量, SUM(处理登记表.[待抵/消抵数量]) "
                      "AS [待抵/消抵数量],SUM(处理登记表.价值) AS 价值, SUM(处理登记表.[待抵/消抵价值]) AS [待抵/消抵价值] "
                      "FROM 处理登记表 WHERE " NOT_KIT " GROUP BY 类别, 名称, 型号, 单位, 处理方式"},
        {4, 2, false, "SELECT 类别, 名称, SUM(利润核算表.数量) AS 数量, 单位, SUM(利润核算表.进货价) AS 进货价, "
                      "SUM(利润核算表.出货价) AS 出货价, SUM(利润核算表.毛利润) AS 毛利润, SUM(利润核算表.增值税) AS 增值税, "
                      "SUM(利润核算表.纯利润) AS 纯利润 FROM 利润核算表 WHERE " NOT_KIT " GROUP BY 类别, 名称, 单位"},
    };
    for (const Case &c : cases) {
        const QString sql = documentSql(c.kind, c.summary, c.batch);
        EXPECT_EQ(sql, QString::fromUtf8(c.sql)) << c.kind << "/" << c.summary;
        EXPECT_NO_THROW(db->exec(sql)) << sql.toStdString();
    }
}

TEST_F(CoreViewSqlAudit, SortPrefixOnlyWhereTheSummaryCarriesIt)
{
    struct Case { int summary, sortMode; const char *field, *order, *ending; };
    const Case cases[] = {
        // Single rows take every prefix.
        {0, 1, "数量", "", " ORDER BY 类别,数量 ASC"},
        {0, 3, "时间", "DESC", " ORDER BY 类别,名称,型号,时间 DESC"},
        // A summary at or above the sort mode takes it, with the summed column's expression.
        {2, 2, "总额", "", " GROUP BY 类别, 名称, 单位 ORDER BY 类别,名称,SUM(入库登记表.总额) ASC"},
        {3, 1, "类别", "ASC", " GROUP BY 类别, 名称, 型号, 单位 ORDER BY 类别,类别 ASC"},
        // Below the sort mode it would name a column the sums lack.
        {1, 2, "数量", "DESC", " GROUP BY 类别 ORDER BY SUM(入库登记表.数量) DESC"},
        {2, 3, "名称", "", " GROUP BY 类别, 名称, 单位 ORDER BY 名称 ASC"},
    };
    for (const Case &c : cases) {
        const QString sql = documentSql(0, c.summary, false, c.sortMode, QString::fromUtf8(c.field),
                                        QString::fromUtf8(c.order));
        EXPECT_TRUE(sql.endsWith(QString::fromUtf8(c.ending))) << sql.toStdString();
        EXPECT_NO_THROW(db->exec(sql)) << sql.toStdString();
    }
}

TEST_F(CoreViewSqlAudit, StockViewStatementsWordForWord)
{
    EXPECT_EQ(stockSql(0, 1), QStringLiteral("SELECT 类别, SUM(库存数量表.数量) AS 数量, SUM(库存数量表.价值总额) AS 价值总额 "
                                             "FROM 库存数量表 GROUP BY 类别"));
    EXPECT_EQ(stockSql(1, 0, 1, QStringLiteral("入库数量")),
              QStringLiteral("SELECT ALL * FROM 入库序列表 ORDER BY 类别,入库数量 ASC"));
    EXPECT_EQ(stockSql(6, 3, 3, QStringLiteral("实际数量"), QStringLiteral("DESC")),
              QStringLiteral("SELECT 类别, 名称, 型号, Sum(盘库登记表.登记数量) AS 登记数量, Sum(盘库登记表.实际数量) AS 实际数量, "
                             "单位 FROM 盘库登记表 GROUP BY 类别, 名称, 型号, 单位 ORDER BY 类别,名称,型号,Sum(盘库登记表.实际数量) DESC"));
    EXPECT_EQ(stockSql(3, 2, 2, QStringLiteral("盈亏数量")),
              QStringLiteral("SELECT 类别, 名称, Sum(盘库盈亏表.盈亏数量) AS 盈亏数量, Sum(SGN(盘库盈亏表.盈亏数量) *盘库盈亏表.盈亏金额) "
                             "AS 盈亏金额, 单位 FROM 盘库盈亏表 GROUP BY 类别, 名称, 单位 ORDER BY 类别,名称,Sum(盘库盈亏表.盈亏数量) ASC"));
    // Only kinds 0, 1, 3 and those that are 2 modulo 4 have a statement.
    EXPECT_EQ(stockSql(10, 0), stockSql(2, 0));
    for (int kind : {4, 5, 7, -2})
        for (int summary = 0; summary <= 3; ++summary)
            EXPECT_EQ(stockSql(kind, summary), QString()) << kind << "/" << summary;
}

TEST_F(CoreViewSqlAudit, GetInfoWithoutAKeyFindsNoRecord)
{
    addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"));
    // An empty grid cell hands over no key: no row has it, whatever the direction.
    for (int act : {0, 1, 2, 3}) {
        ui.clear();
        GetInfoRequest r{0, QVariant(), act, QStringLiteral("名称"), false};
        EXPECT_EQ(GetInfo(r, *db, ui), QVariant(QString())) << act;
        ASSERT_EQ(ui.messages.size(), 1) << act;
        EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("None Record!")) << act;
        EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
    }
}

TEST_F(CoreViewSqlAudit, UserFieldWithoutANameAddsNoColumn)
{
    db->addField(QStringLiteral("调拨记录表"), FieldDef::text(QStringLiteral("F"), 10));
    settings.ActionEXDefs = {QString(), QString(), QStringLiteral(",货品编码,1;F,,0"), QString()};
    const TableInfo d = GetTableInfo(QStringLiteral("调拨记录表"), false, nullptr, {}, *db, settings, ui);
    EXPECT_TRUE(d.SelectSql.contains(QStringLiteral("雇员信息表.姓名 AS 经办人, 调拨记录表.时间,调拨记录表.F FROM (")))
        << d.SelectSql.toStdString();
    EXPECT_NO_THROW(db->execLegacy(d.SelectSql));
    // The register query, rebuilt from the same definitions, agrees.
    RebuildRegisterQueries(2, *db, settings);
    EXPECT_EQ(db->columnNames(QStringLiteral("调拨登记表")).mid(0, 4), (QStringList{"ID", "调拨单号", "F", "货品编码"}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
} // namespace kv::test
