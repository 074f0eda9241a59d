// The statements behind the two main grids and the register queries they read: the texts the
// window and the options dialog rely on, and the rows they give on a small account set.
#include "CoreDataFixture.h"

#include "core/SchemaViews.h"
#include "core/ViewSql.h"
#include "platform/Recordset.h"
#include "platform/Values.h"

#include "../support/LocalTimeZone.h"

// The kit flag of a record view's goods as the statements test it: set, and not set.
#define KIT_FLAG "(iif(套件, 1, 0) <> 0)"
#define NOT_KIT "(iif(套件, 1, 0) = 0)"

namespace kv::test {
namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

class CoreViewSql : public CoreDataFixture
{
protected:
    QString documentSql(int kind, int summary, int sortMode = 0, const QString &sortField = {},
                        QString order = {}, const QString &filter = {}, bool showAll = false,
                        bool batch = false, int timeStep = 1, const char *start = "2003-12-01 00:00:00")
    {
        ViewDates dates{at(start), {}};
        return BuildDocumentViewSQL(*db, kind, timeStep, dates, summary, sortMode, sortField, order, filter,
                                    showAll, batch);
    }
};

// --- texts ---

TEST_F(CoreViewSql, MonthOfStockInRowsWithComponentsOnly)
{
    ViewDates dates{at("2003-12-01 00:00:00"), {}};
    QString order;
    const QString sql = BuildDocumentViewSQL(*db, 0, 1, dates, 0, 0, {}, order, {}, false, false);
    EXPECT_EQ(sql, QStringLiteral("SELECT ALL * FROM 入库登记表 WHERE (时间 >= '2003-12-01 00:00:00' AND "
                                  "时间 < '2004-01-01 00:00:00') AND " NOT_KIT));
    // The period end is handed back, and the empty order becomes ASC.
    EXPECT_EQ(dates.end, at("2004-01-01 00:00:00"));
    EXPECT_EQ(order, QStringLiteral("ASC"));
}

TEST_F(CoreViewSql, PeriodKindsSetTheEnd)
{
    struct Case { int step; const char *end; };
    for (const Case &c : {Case{0, "2004-12-01 00:00:00"}, Case{1, "2004-01-01 00:00:00"},
                          Case{2, "2003-12-08 00:00:00"}, Case{3, "2003-12-02 00:00:00"}}) {
        ViewDates dates{at("2003-12-01 00:00:00"), at("2030-01-01 00:00:00")};
        QString order;
        BuildDocumentViewSQL(*db, 0, c.step, dates, 0, 0, {}, order, {}, false, false);
        EXPECT_EQ(dates.end, at(c.end)) << c.step;
    }
    // A user-defined range keeps both dates.
    ViewDates range{at("2003-12-05 08:00:00"), at("2003-12-20 18:30:00")};
    QString order;
    const QString sql = BuildDocumentViewSQL(*db, 2, 4, range, 0, 0, {}, order, {}, false, false);
    EXPECT_EQ(range.end, at("2003-12-20 18:30:00"));
    EXPECT_TRUE(sql.contains(QStringLiteral("(时间 >= '2003-12-05 08:00:00' AND 时间 < '2003-12-20 18:30:00')")));
}

TEST_F(CoreViewSql, ShowAllAndTablesWithoutBid)
{
    EXPECT_EQ(documentSql(0, 0, 0, {}, {}, {}, true), QStringLiteral("SELECT ALL * FROM 入库登记表 WHERE " NOT_KIT));
    EXPECT_EQ(documentSql(0, 0, 0, {}, {}, {}, true, true),
              QStringLiteral("SELECT ALL * FROM 入库登记表 WHERE (((BID>0) AND " KIT_FLAG ") OR ((BID=0) AND " NOT_KIT "))"));
    // An older account set whose record table has no BID gets no kit criterion at all.
    db->dropView(RegisterQueryName(0));
    db->dropField(RecordTableName(0), QStringLiteral("BID"));
    EXPECT_EQ(documentSql(0, 0, 0, {}, {}, {}, true), QStringLiteral("SELECT ALL * FROM 入库登记表"));
    // The profit view tests 出库记录表, which still has it.
    EXPECT_EQ(documentSql(4, 0, 0, {}, {}, {}, true), QStringLiteral("SELECT ALL * FROM 利润核算表 WHERE " NOT_KIT));
}

TEST_F(CoreViewSql, GroupingAndOrderTexts)
{
    // Processing sums also group by 处理方式; summary 2 is below sort mode 3, so no prefix, and the
    // summed column sorts by its sum.
    EXPECT_TRUE(documentSql(3, 2, 3, QStringLiteral("数量"), QStringLiteral("DESC"))
                    .endsWith(QStringLiteral(" GROUP BY 类别, 名称, 单位, 处理方式 ORDER BY SUM(处理登记表.数量) DESC")));
    EXPECT_TRUE(documentSql(1, 0, 2, QStringLiteral("总额"), QStringLiteral("ASC"))
                    .endsWith(QStringLiteral(" ORDER BY 类别,名称,总额 ASC")));
    EXPECT_TRUE(documentSql(0, 3, 3, QStringLiteral("总额"), QStringLiteral("desc"))
                    .endsWith(QStringLiteral(" GROUP BY 类别, 名称, 型号, 单位 ORDER BY 类别,名称,型号,SUM(入库登记表.总额) DESC")));
    // No sort column: no order, whatever the sort mode.
    EXPECT_FALSE(documentSql(1, 0, 3).contains(QStringLiteral("ORDER BY")));
    // A name that is not a plain word is bracketed.
    EXPECT_TRUE(documentSql(3, 0, 0, QStringLiteral("待抵/消抵数量"))
                    .endsWith(QStringLiteral(" ORDER BY [待抵/消抵数量] ASC")));
    EXPECT_TRUE(documentSql(3, 1, 0, QStringLiteral("待抵/消抵数量"))
                    .endsWith(QStringLiteral(" ORDER BY SUM(处理登记表.[待抵/消抵数量]) ASC")));
    EXPECT_EQ(documentSql(5, 0), QString());
    EXPECT_EQ(documentSql(0, 4), QString());
}

TEST_F(CoreViewSql, FilterJoinsTheRowsOrTheSums)
{
    const QString rowsSql = documentSql(0, 0, 0, {}, {}, QStringLiteral("数量>10 OR 货位=\"B区\""));
    // Parenthesised, so the filter's OR cannot escape the period and the kit criteria.
    EXPECT_TRUE(rowsSql.contains(QStringLiteral("AND " NOT_KIT " AND (")));
    const QString shown = documentSql(0, 0, 0, {}, {}, QStringLiteral("数量>10"), true);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("SELECT ALL * FROM 入库登记表 WHERE " NOT_KIT " AND (")));

    // In a summary the filter reads the summed rows.
    const QString sums = documentSql(0, 1, 0, QStringLiteral("数量"), QStringLiteral("DESC"), QStringLiteral("数量>10"));
    EXPECT_TRUE(sums.startsWith(QStringLiteral("SELECT * FROM (SELECT 类别, SUM(入库登记表.数量) AS 数量")));
    EXPECT_TRUE(sums.endsWith(QStringLiteral(" ORDER BY 数量 DESC")));

    // Text that is no criterion is refused before anything runs.
    EXPECT_THROW(documentSql(0, 0, 0, {}, {}, QStringLiteral("数量 >> ) 10")), DbError);
}

TEST_F(CoreViewSql, StockViewTexts)
{
    QString order;
    EXPECT_EQ(BuildStockViewSQL(0, 0, 0, {}, order, {}), QStringLiteral("SELECT ALL * FROM 库存数量表"));
    EXPECT_EQ(order, QStringLiteral("ASC"));
    EXPECT_EQ(BuildStockViewSQL(3, 0, 0, {}, order, {}), QStringLiteral("SELECT ALL * FROM [盘库盈亏表]"));
    for (int summary = 0; summary < 4; ++summary) {
        QString a, b;
        EXPECT_EQ(BuildStockViewSQL(6, summary, 1, QStringLiteral("类别"), a, {}),
                  BuildStockViewSQL(2, summary, 1, QStringLiteral("类别"), b, {}));
    }
    EXPECT_EQ(BuildStockViewSQL(1, 2, 0, {}, order, {}),
              QStringLiteral("SELECT 类别, 名称, 单位, SUM(入库序列表.入库数量) AS 入库数量, SUM(入库序列表.入库总额) AS 入库总额 "
                             "FROM 入库序列表 GROUP BY 类别, 名称, 单位"));
    EXPECT_EQ(BuildStockViewSQL(0, 4, 0, {}, order, {}), QString());
    EXPECT_EQ(BuildStockViewSQL(5, 0, 0, {}, order, {}), QString());
    EXPECT_TRUE(BuildStockViewSQL(3, 1, 0, QStringLiteral("盈亏金额"), order, {})
                    .endsWith(QStringLiteral(" ORDER BY Sum(SGN(盘库盈亏表.盈亏数量) *盘库盈亏表.盈亏金额) ASC")));
    const QString filtered = BuildStockViewSQL(0, 0, 0, {}, order, QStringLiteral("数量>0"));
    EXPECT_TRUE(filtered.startsWith(QStringLiteral("SELECT ALL * FROM 库存数量表 WHERE ("))) << filtered.toStdString();
    EXPECT_TRUE(BuildStockViewSQL(0, 2, 0, {}, order, QStringLiteral("数量>0"))
                    .startsWith(QStringLiteral("SELECT * FROM (SELECT 类别, 名称, 单位, SUM(库存数量表.数量) AS 数量")));
}

// --- rows ---

TEST_F(CoreViewSql, BoundaryPostingIsInOnePeriodOnly)
{
    const qlonglong g = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"));
    addStockIn(g, 1, 5, 50, QStringLiteral("2003-11-30 23:59:59"));
    addStockIn(g, 2, 6, 60, QStringLiteral("2003-12-01 00:00:00"));
    addStockIn(g, 3, 7, 70, QStringLiteral("2003-12-31 23:59:59"));
    addStockIn(g, 4, 8, 80, QStringLiteral("2004-01-01 00:00:00"));

    const QStringList december = column(documentSql(0, 0), QStringLiteral("入库单号"));
    const QStringList january = column(documentSql(0, 0, 0, {}, {}, {}, false, false, 1, "2004-01-01 00:00:00"),
                                       QStringLiteral("入库单号"));
    EXPECT_EQ(december, (QStringList{"2", "3"}));
    EXPECT_EQ(january, (QStringList{"4"}));

    // The old statement counted the posting at the boundary in both months; otherwise it agrees.
    const QStringList old = legacyRows(QStringLiteral("SELECT ALL * FROM 入库登记表 WHERE (时间 BETWEEN  #2003-12-01 00:00:00# "
                                                      "AND #2004-01-01 00:00:00#) AND (套件=False)"));
    QStringList ours = rows(documentSql(0, 0));
    ASSERT_EQ(old.size(), 3);
    EXPECT_EQ(old.mid(0, 2), ours);
}

// A goods item's kit flag as other tools store it: 0, the word False in any case or nothing is a
// plain goods item whose lines show in both kit display modes; 1, -1 or the word True is a kit,
// shown by its own row in batch mode and by its components otherwise.
TEST_F(CoreViewSql, KitFlagsStoredAsWordsOrLeftEmpty)
{
    struct Case { QVariant plain, kit; };
    const Case cases[] = {
        {0, 1}, {QStringLiteral("False"), -1}, {QStringLiteral(" false "), QStringLiteral("True")},
        {QVariant(), QStringLiteral("TRUE ")},
    };
    for (const Case &c : cases) {
        db->exec(QStringLiteral("DELETE FROM 入库记录表"));
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        const qlonglong plain = addGoods(QStringLiteral("P01"), QStringLiteral("五金"), QStringLiteral("螺丝"));
        const qlonglong kit = addGoods(QStringLiteral("K01"), QStringLiteral("套件"), QStringLiteral("工具箱"));
        const qlonglong part = addGoods(QStringLiteral("C01"), QStringLiteral("五金"), QStringLiteral("扳手"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET Complex = ? WHERE ID = ?"), {c.plain, plain});
        db->exec(QStringLiteral("UPDATE 货品信息表 SET Complex = ? WHERE ID = ?"), {c.kit, kit});
        addStockIn(plain, 1, 1, 10, QStringLiteral("2003-12-05 10:00:00"));
        addStockIn(kit, 2, 1, 20, QStringLiteral("2003-12-06 10:00:00"), 1);
        addStockIn(part, 2, 2, 20, QStringLiteral("2003-12-06 10:00:00"), 1);
        const auto codes = [&](bool batch) {
            return column(documentSql(0, 0, 0, {}, {}, {}, false, batch), QStringLiteral("货品编码"));
        };
        const std::string form = c.plain.toString().toStdString() + "/" + c.kit.toString().toStdString();
        EXPECT_EQ(codes(false), (QStringList{"P01", "C01"})) << form;
        EXPECT_EQ(codes(true), (QStringList{"P01", "K01"})) << form;
    }
}

// A day view on a machine in São Paulo, whose clocks skipped 2016-10-16 00:00 to 00:59: a posting
// dated on that day's midnight belongs to that day, not to the day before.
TEST_F(CoreViewSql, ADayWhoseMidnightTheClockSkippedKeepsItsPostings)
{
    const kv::test::LocalTimeZone zone("America/Sao_Paulo");
    const qlonglong g = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"));
    addStockIn(g, 1, 5, 50, QStringLiteral("2016-10-15 23:59:59"));
    addStockIn(g, 2, 6, 60, QStringLiteral("2016-10-16 00:00:00"));
    addStockIn(g, 3, 7, 70, QStringLiteral("2016-10-16 23:00:00"));
    addStockIn(g, 4, 8, 80, QStringLiteral("2016-10-17 00:00:00"));
    const auto day = [&](const char *start) {
        ViewDates dates{fromDbDate(QString::fromLatin1(start)), {}};
        QString order;
        const QStringList numbers =
            column(BuildDocumentViewSQL(*db, 0, 3, dates, 0, 0, {}, order, {}, false, false), QStringLiteral("入库单号"));
        return toDbDate(dates.end) + QLatin1Char(' ') + numbers.join(QLatin1Char(','));
    };
    EXPECT_EQ(day("2016-10-15 00:00:00"), QStringLiteral("2016-10-16 00:00:00 1"));
    EXPECT_EQ(day("2016-10-16 00:00:00"), QStringLiteral("2016-10-17 00:00:00 2,3"));
}

TEST_F(CoreViewSql, KitsShownByComponentsOrAsKits)
{
    const qlonglong kit = addGoods(QStringLiteral("K01"), QStringLiteral("套装"), QStringLiteral("工具箱"), {}, true);
    const qlonglong part = addGoods(QStringLiteral("P01"), QStringLiteral("五金"), QStringLiteral("扳手"));
    const qlonglong plain = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"));
    addStockIn(kit, 1, 1, 100, QStringLiteral("2003-12-02 10:00:00"), 1);
    addStockIn(part, 1, 2, 100, QStringLiteral("2003-12-02 10:00:00"), 1);
    addStockIn(plain, 1, 3, 30, QStringLiteral("2003-12-02 10:00:00"), 0);
    // Old data writes True as -1.
    db->exec(QStringLiteral("UPDATE 货品信息表 SET Complex=-1 WHERE ID=?"), {kit});

    const auto codes = [this](bool batch) {
        QStringList c = column(documentSql(0, 0, 0, QStringLiteral("货品编码"), {}, {}, false, batch), QStringLiteral("货品编码"));
        return c;
    };
    EXPECT_EQ(codes(false), (QStringList{"A01", "P01"}));
    EXPECT_EQ(codes(true), (QStringList{"A01", "K01"}));
}

TEST_F(CoreViewSql, SummaryFilterReadsTheSums)
{
    const qlonglong a1 = addGoods(QStringLiteral("A01"), QStringLiteral("甲"), QStringLiteral("一"));
    const qlonglong a2 = addGoods(QStringLiteral("A02"), QStringLiteral("甲"), QStringLiteral("二"));
    const qlonglong b1 = addGoods(QStringLiteral("B01"), QStringLiteral("乙"), QStringLiteral("一"));
    const qlonglong c1 = addGoods(QStringLiteral("C01"), QStringLiteral("丙"), QStringLiteral("一"));
    addStockIn(a1, 1, 6, 60, QStringLiteral("2003-12-02 10:00:00"));
    addStockIn(a2, 1, 6, 61, QStringLiteral("2003-12-02 10:00:00"));
    addStockIn(b1, 2, 11, 10, QStringLiteral("2003-12-03 10:00:00"));
    addStockIn(c1, 3, 3, 300, QStringLiteral("2003-12-03 10:00:00"));
    addStockIn(c1, 4, 30, 300, QStringLiteral("2004-02-03 10:00:00"));   // another month

    // 甲 sums to 12 from two rows of 6: a filter on the input rows would lose it.
    const QString sql = documentSql(0, 1, 0, QStringLiteral("数量"), QStringLiteral("DESC"), QStringLiteral("数量>10"));
    EXPECT_EQ(rows(sql), (QStringList{"甲|12|121", "乙|11|10"}));
    // The filter window names a summed column by the expression behind it.
    EXPECT_EQ(rows(documentSql(0, 1, 0, QStringLiteral("数量"), QStringLiteral("DESC"),
                               QStringLiteral("sum(入库登记表.数量)>10 AND 类别 Like \"甲*\""))),
              (QStringList{"甲|12|121"}));
    EXPECT_EQ(rows(documentSql(3, 1, 0, {}, {}, QStringLiteral("SUM(处理登记表.[待抵/消抵数量])<>0"))), QStringList());
    // Sorted by the sum without a filter as well.
    EXPECT_EQ(column(documentSql(0, 1, 0, QStringLiteral("总额"), QStringLiteral("DESC")), QStringLiteral("类别")),
              (QStringList{"丙", "甲", "乙"}));
    // A filter naming a column the summary does not show fails when opened, so the window drops it.
    const QString bad = documentSql(0, 1, 0, {}, {}, QStringLiteral("货品编码='A01'"));
    EXPECT_THROW(db->exec(bad), DbError);
    // The same filter on single rows works.
    EXPECT_EQ(column(documentSql(0, 0, 0, {}, {}, QStringLiteral("货品编码='A01'")), QStringLiteral("货品编码")),
              (QStringList{"A01"}));
    // Old-dialect wildcards and double-quoted texts in the filter.
    EXPECT_EQ(column(documentSql(0, 0, 0, QStringLiteral("货品编码"), {}, QStringLiteral("货品编码 Like \"A*\"")),
                     QStringLiteral("货品编码")),
              (QStringList{"A01", "A02"}));
}

// Two receipts of 0.1 and 0.2 make a category of 0.3 in the summary: the filter the window writes
// for 0.3 finds it, whichever way it compares, though the two add up to a hair more in floating point.
TEST_F(CoreViewSql, ASummedAmountIsFilteredAsTheAmountItIs)
{
    const qlonglong rice = addGoods(QStringLiteral("C01"), QStringLiteral("散装"), QStringLiteral("大米"));
    const qlonglong flour = addGoods(QStringLiteral("C02"), QStringLiteral("散装"), QStringLiteral("面粉"));
    const qlonglong screw = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"));
    addStockIn(rice, 1, 0.1, 0.1, QStringLiteral("2003-12-02 10:00:00"));
    addStockIn(flour, 2, 0.2, 0.2, QStringLiteral("2003-12-02 11:00:00"));
    addStockIn(screw, 3, 5, 50, QStringLiteral("2003-12-03 10:00:00"));
    struct Case { const char *filter; QStringList kinds; };
    const Case cases[] = {
        {"SUM(入库登记表.数量) = 0.3", {"散装"}},
        {"SUM(入库登记表.数量) <= 0.3", {"散装"}},
        {"SUM(入库登记表.数量) > 0.3", {"五金"}},
        {"SUM(入库登记表.总额) = 0.3 AND SUM(入库登记表.数量) <> 5", {"散装"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(column(documentSql(0, 1, 0, {}, {}, QString::fromUtf8(c.filter)), QStringLiteral("类别")), c.kinds)
            << c.filter;
}

TEST_F(CoreViewSql, TransferAndProcessingRowsAndSumsAsWorkedOutByHand)
{
    const qlonglong a = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("钉"), QStringLiteral("M1"));
    const qlonglong b = addGoods(QStringLiteral("B01"), QStringLiteral("五金"), QStringLiteral("钉"), QStringLiteral("M2"));
    const qlonglong c = addGoods(QStringLiteral("C01"), QStringLiteral("电器"), QStringLiteral("灯"), QStringLiteral("L"));
    const qlonglong kit = addGoods(QStringLiteral("K01"), QStringLiteral("套件"), QStringLiteral("箱"), QStringLiteral("K"), true);
    const auto transfer = [&](qlonglong goods, int number, double quantity, const char *time, int bid) {
        db->exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位, 经办人ID, BID) "
                                "VALUES (?, ?, ?, ?, 'A区', 'B区', ?, ?)"),
                 {goods, number, quantity, QString::fromLatin1(time), employee, bid});
    };
    transfer(a, 1, 2.5, "2003-12-02 10:00:00", 0);
    transfer(b, 1, 1.25, "2003-12-02 10:00:00", 0);
    transfer(c, 2, 4, "2003-12-31 23:59:59", 1);     // component of the kit line
    transfer(kit, 2, 1, "2003-12-31 23:59:59", 1);   // the kit's own row
    transfer(a, 3, 7, "2004-01-01 00:00:00", 0);     // next month

    const int gain = db->scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='DumpMode' AND Value='盘盈入库'")).toInt();
    const int loss = db->scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='DumpMode' AND Value='盘亏出库'")).toInt();
    const auto processing = [&](qlonglong goods, int number, double price, double quantity, double pending, int mode) {
        db->exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 相关数量, 相关价值, 时间, 经办人ID, "
                                "RalUnit_ID, DumpMode_ID, BID) VALUES (?, ?, 'A区', ?, ?, ?, ?, ?, '2003-12-05 10:00:00', ?, ?, ?, 0)"),
                 {goods, number, price, quantity, price * quantity, pending, price * pending, employee, partner, mode});
    };
    processing(a, 1, 2, 3, 3, gain);
    processing(b, 1, 2, 1, -1, gain);
    processing(c, 2, 5, 2, 0, loss);
    processing(c, 3, 5, 1, 0, gain);

    struct Case { int kind, summary; bool batch; QStringList expected; };
    const Case cases[] = {
        // Kits by their components, or as kits; the next month's line is left out.
        {2, 1, false, {"电器|4", "五金|3.75"}},
        {2, 1, true, {"套件|1", "五金|3.75"}},
        {2, 3, false, {"电器|灯|L|个|4", "五金|钉|M1|个|2.5", "五金|钉|M2|个|1.25"}},
        // Processing sums per 处理方式 inside each group: quantity, pending quantity, value, pending value.
        {3, 1, false, {"电器|盘亏出库|2|0|10|0", "电器|盘盈入库|1|0|5|0", "五金|盘盈入库|4|2|8|4"}},
        {3, 2, false, {"电器|灯|盘亏出库|个|2|0|10|0", "电器|灯|盘盈入库|个|1|0|5|0", "五金|钉|盘盈入库|个|4|2|8|4"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " summary " << k.summary << " batch " << k.batch);
        QStringList got = rows(documentSql(k.kind, k.summary, 0, {}, {}, {}, false, k.batch));
        QStringList expected = k.expected;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
    }
    // Single rows of the transfer register in the month, sorted by category first, then quantity.
    EXPECT_EQ(column(documentSql(2, 0, 1, QStringLiteral("数量"), QStringLiteral("DESC")), QStringLiteral("货品编码")),
              (QStringList{"C01", "A01", "B01"}));
}

TEST_F(CoreViewSql, SortingBySummedColumnNeedsItInTheSummary)
{
    // A grouped statement ordered by a column outside its groups and sums would take any row's value.
    EXPECT_THROW(documentSql(0, 1, 0, QStringLiteral("时间")), DbError);
    EXPECT_NO_THROW(documentSql(0, 1, 1, QStringLiteral("类别")));
}

TEST_F(CoreViewSql, EveryStatementRuns)
{
    // Both check views are made by each stock check; stand-ins with their columns are enough here.
    db->createView(QStringLiteral("盘库登记表"),
                   QStringLiteral("SELECT 1 AS ID, '' AS 货品编码, 'x' AS 类别, 'n' AS 名称, 'm' AS 型号, '' AS 货位, "
                                  "2.0 AS 登记数量, 3.0 AS 实际数量, '个' AS 单位"));
    db->createView(QStringLiteral("盘库盈亏表"),
                   QStringLiteral("SELECT 1 AS ID, '' AS 货品编码, 'x' AS 类别, 'n' AS 名称, 'm' AS 型号, '' AS 货位, "
                                  "-2.0 AS 盈亏数量, '个' AS 单位, 0 AS 处理完毕, 5.0 AS 盈亏金额"));
    const qlonglong g = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"));
    addStockIn(g, 1, 5, 50, QStringLiteral("2003-12-02 10:00:00"));
    addStockOut(g, 1, 2, 26, 20, QStringLiteral("2003-12-03 10:00:00"));
    addStock(g, QStringLiteral("A区"), 3);
    for (int kind = 0; kind <= 4; ++kind)
        for (int summary = 0; summary <= 3; ++summary)
            for (bool batch : {false, true}) {
                const QString sql = documentSql(kind, summary, summary, QStringLiteral("类别"), {},
                                                QStringLiteral("类别 Like \"*\""), false, batch);
                EXPECT_NO_THROW(db->exec(sql)) << sql.toStdString();
            }
    for (int kind : {0, 1, 2, 3, 6})
        for (int summary = 0; summary <= 3; ++summary) {
            QString order;
            const QString sql = BuildStockViewSQL(kind, summary, summary, QStringLiteral("类别"), order,
                                                  QStringLiteral("类别 Like \"*\""));
            EXPECT_NO_THROW(db->exec(sql)) << sql.toStdString();
        }
    // The loss counts with its sign in the summed value.
    QString order;
    EXPECT_EQ(rows(BuildStockViewSQL(3, 1, 0, {}, order, {})), (QStringList{"x|-2|-5"}));
    // The profit view's sums.
    EXPECT_EQ(rows(documentSql(4, 1)), (QStringList{"五金|2|20|26|6|0.8718|5.1282"}));
}

TEST_F(CoreViewSql, PeriodReadsTheTimeIndex)
{
    // A month of a large record table must not scan the whole table.
    for (int kind = 0; kind <= 4; ++kind) {
        const QString table = RecordTableName(kind == 4 ? 1 : kind);
        QStringList plan;
        QSqlQuery q = db->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + documentSql(kind, kind % 2, 0, kind % 2 ? QString() : QStringLiteral("时间")));
        while (q.next())
            plan << q.value(3).toString();
        EXPECT_TRUE(plan.join(u'\n').contains(table + QStringLiteral("_时间"))) << kind << " " << plan.join(u'\n').toStdString();
    }
}

// --- register queries ---

class CoreRegisterQueries : public CoreDataFixture {};

TEST_F(CoreRegisterQueries, UserColumnsFollowTheDocumentNumber)
{
    db->addField(RecordTableName(1), FieldDef::text(QStringLiteral("F"), 20));
    db->addField(RecordTableName(1), FieldDef::of(QStringLiteral("G"), FieldType::Currency));
    settings.ActionEXDefs = {QString(), QStringLiteral("F,货品编码,1;G,,0"), QString(), QString()};
    settings.OperMode = 1;
    settings.OperModeWord = OperModeWordFor(1);
    RebuildRegisterQueries(1, *db, settings);

    const QStringList out = db->columnNames(RegisterQueryName(1));
    EXPECT_EQ(out.mid(0, 5), (QStringList{"ID", "出库单号", "F", "G", "货品编码"}));
    EXPECT_TRUE(out.contains(QStringLiteral("提货人")));
    EXPECT_TRUE(out.contains(QStringLiteral("提货单位")));
    EXPECT_FALSE(out.contains(QStringLiteral("领料人")));
    EXPECT_EQ(db->columnNames(kProfitQuery).mid(0, 4), (QStringList{"套件", "F", "G", "出库单号"}));

    // The record view still writes through the register query.
    const qlonglong g = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"));
    addStockOut(g, 7, 1, 13, 10, QStringLiteral("2003-12-03 10:00:00"));
    Recordset view(*db, QStringLiteral("SELECT ALL * FROM 出库登记表"));
    ASSERT_EQ(view.count(), 1);
    view.edit();
    view.setValue(QStringLiteral("F"), QStringLiteral("批号9"));
    view.update();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT F FROM 出库记录表")).toString(), QStringLiteral("批号9"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 出货价, 毛利润, 增值税, 纯利润 FROM 利润核算表")),
              (QStringList{"13|3|0.4359|2.5641"}));

    // Without user columns the queries go back to their own columns.
    settings.ActionEXDefs[1].clear();
    RebuildRegisterQueries(1, *db, settings);
    EXPECT_EQ(db->columnNames(RegisterQueryName(1)).mid(0, 3), (QStringList{"ID", "出库单号", "货品编码"}));
}

TEST_F(CoreRegisterQueries, EveryKindTakesItsUserColumns)
{
    for (int kind = 0; kind < 4; ++kind) {
        db->addField(RecordTableName(kind), FieldDef::text(QStringLiteral("备注X"), 20));
        settings.ActionEXDefs = {QString(), QString(), QString(), QString()};
        settings.ActionEXDefs[kind] = QStringLiteral("备注X,,0");
        RebuildRegisterQueries(kind, *db, settings);
        const QStringList names = db->columnNames(RegisterQueryName(kind));
        const int at = kind == 3 ? 3 : 2;
        EXPECT_EQ(names.value(at), QStringLiteral("备注X")) << kind;
        EXPECT_EQ(db->viewBaseTable(RegisterQueryName(kind)), RecordTableName(kind));
    }
}

TEST_F(CoreRegisterQueries, AUserColumnWithQuotesInItsNameSortsTheRecordView)
{
    // The customization window accepts quotes in a column's name; the view sorted by such a column,
    // and the keys the grid reads it by, must still run.
    const QString field = QStringLiteral("规格\"寸\"");
    db->addField(RecordTableName(0), FieldDef::text(field, 20));
    settings.ActionEXDefs = {field + QStringLiteral(",,0"), QString(), QString(), QString()};
    RebuildRegisterQueries(0, *db, settings);
    const qlonglong g = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("钉"));
    addStockIn(g, 1, 1, 10, QStringLiteral("2003-12-02 10:00:00"));
    addStockIn(g, 2, 2, 20, QStringLiteral("2003-12-03 10:00:00"));
    addStockIn(g, 3, 3, 30, QStringLiteral("2003-12-04 10:00:00"));
    db->exec(QStringLiteral("UPDATE 入库记录表 SET \"规格\"\"寸\"\"\" = CASE 入库单号 WHEN 1 THEN 'b' WHEN 2 THEN 'c' ELSE 'a' END"));

    ViewDates dates{QDateTime::fromString(QStringLiteral("2003-12-01 00:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss")), {}};
    QString order = QStringLiteral("DESC");
    const QString view = BuildDocumentViewSQL(*db, 0, 1, dates, 0, 0, field, order, {}, false, false);
    EXPECT_EQ(column(view, QStringLiteral("入库单号")), (QStringList{"2", "1", "3"}));

    const QString keys = BuildDocumentKeySQL(*db, 0, dates, 0, field, order, false);
    ASSERT_FALSE(keys.isEmpty());
    QStringList numbers;
    for (const QString &key : rows(keys))
        numbers << db->scalar(QStringLiteral("SELECT 入库单号 FROM 入库记录表 WHERE rowid=?"), {key}).toString();
    EXPECT_EQ(numbers, (QStringList{"2", "1", "3"}));
    EXPECT_EQ(rows(BuildDocumentKeyTotalsSQL(*db, 0, dates, field, false)).size(), 3);
}

TEST_F(CoreRegisterQueries, AFailedRebuildKeepsTheOldQuery)
{
    const QString before = db->viewSql(RegisterQueryName(0));
    settings.ActionEXDefs = {QStringLiteral("没有的列,,0"), QString(), QString(), QString()};
    EXPECT_THROW(RebuildRegisterQueries(0, *db, settings), DbError);
    EXPECT_EQ(db->viewSql(RegisterQueryName(0)), before);
    EXPECT_NO_THROW(db->exec(QStringLiteral("SELECT * FROM 入库登记表")));

    // The query must exist: nothing is created.
    db->dropView(RegisterQueryName(2));
    settings.ActionEXDefs = {QString(), QString(), QString(), QString()};
    try {
        RebuildRegisterQueries(2, *db, settings);
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::ObjectNotFound);
    }
    EXPECT_FALSE(db->viewExists(RegisterQueryName(2)));
}

} // namespace
} // namespace kv::test
