/*
 * Pins down the status bar texts, the rectangles of a zoom animation and, above all, the
 * statistics of a table column. The statistics are reached by three routes: computeColumnStats
 * over values in memory, columnStatsOf over a select, and ShowColTotal, which reports a
 * Recordset's column in a message. The plain tests compare returned values with figures worked by
 * hand. Those on the CoreShowColTotal fixture add rows first, open a recordset or query after
 * that, and read the outcome from the scripted ui, whose messages and wait cursor stand in for the
 * screen. The last tests run the same data through two routes and expect the same figures.
 */
#include "core/StatusLine.h"
#include "platform/Recordset.h"
#include "support/TempAccountSet.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <vector>

using namespace kv;

namespace {

TEST(CoreShowStatus, BusyIdleAndPlainTexts)
{
    ScriptedUserService ui;
    ui.setWaitCursor(true);
    // The busy flag appends 请稍候... directly to the text, so the caller supplies the comma before
    // it.
    ShowStatus(ui, QStringLiteral("正在处理数据,"), true);
    EXPECT_EQ(ui.statusText, QStringLiteral("正在处理数据,请稍候..."));
    EXPECT_TRUE(ui.waitCursor);   // the hourglass is the caller's to set and to keep
    ShowStatus(ui, QStringLiteral("正在运行查询"), false);
    EXPECT_EQ(ui.statusText, QStringLiteral("正在运行查询"));
    // An empty text outranks the busy flag: although true is passed, the idle text appears and the
    // hourglass set above is taken away.
    ShowStatus(ui, QString(), true);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_FALSE(ui.waitCursor);
}

TEST(CoreZoomGeometry, SmallRectangleAndGrowingSteps)
{
    // The start rectangle is a fifth of the size around the same centre: 1000x500 shrinks to
    // 200x100, and the centre (600, 300) puts its corner at (500, 250).
    EXPECT_EQ(zoomStartRect(QRect(100, 50, 1000, 500)), QRect(500, 250, 200, 100));
    const QList<QRect> one = explodeRects(QRect(10, 20, 300, 200), 1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], QRect(10, 20, 300, 200));
    // Step i of n has i/n of the final size and shares its centre. Of four steps towards 400x200
    // the first is 100x50 at (150, 75), and the last is the full rectangle itself.
    const QList<QRect> four = explodeRects(QRect(0, 0, 400, 200), 4);
    ASSERT_EQ(four.size(), 4);
    EXPECT_EQ(four[0], QRect(150, 75, 100, 50));
    EXPECT_EQ(four[3], QRect(0, 0, 400, 200));
    // Zero steps must give an empty list, with no division by the step count.
    EXPECT_TRUE(explodeRects(QRect(0, 0, 10, 10), 0).isEmpty());
}

QVariantList values(std::initializer_list<QVariant> list) { return QVariantList(list); }

TEST(CoreColumnStats, NumericColumn)
{
    const ColumnStats s = computeColumnStats(values({2, 2, 5}), true);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.distinct, 2);
    EXPECT_EQ(s.minimum, Currency::fromInt(2));
    EXPECT_EQ(s.average, Currency::fromInt(3));
    EXPECT_EQ(s.maximum, Currency::fromInt(5));
    EXPECT_EQ(s.sum, Currency::fromInt(9));
    EXPECT_EQ(columnStatsText(s), QStringLiteral("统计信息\n\n记录数: \t3\n非重复记录数: \t2\n最小值: \t2.0000\n"
                                                 "平均值: \t3.0000\n最大值: \t5.0000\n合计值: \t9.0000"));
}

TEST(CoreColumnStats, ZeroNullAndEmptyTextCountAsValues)
{
    EXPECT_EQ(computeColumnStats(values({0, 3}), true).distinct, 2);
    // In a numeric column Null is a value of zero, not a gap: it enters the count, the distinct
    // values and the average. Two Nulls and a 4 give three records, two different values and a
    // minimum of 0.
    const ColumnStats nulls = computeColumnStats(values({QVariant(), QVariant(), 4}), true);
    EXPECT_EQ(nulls.count, 3);
    EXPECT_EQ(nulls.distinct, 2);
    EXPECT_EQ(nulls.minimum, Currency());
    // Units are ten-thousandths, so 4 / 3 = 1.3333 is 13333 units.
    EXPECT_EQ(nulls.average, Currency::fromUnits(13333));
    EXPECT_EQ(nulls.maximum, Currency::fromInt(4));
    EXPECT_EQ(computeColumnStats(values({QString(), QStringLiteral("x")}), false).distinct, 2);
    // In a text column Null and the empty text are one and the same value.
    EXPECT_EQ(computeColumnStats(values({QVariant(), QString()}), false).distinct, 1);
}

TEST(CoreColumnStats, TextColumnIgnoresCaseAndEmptyColumnCountsZero)
{
    const ColumnStats s = computeColumnStats(values({QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("x")}),
                                             false);
    EXPECT_EQ(s.distinct, 2);
    // A text column gets a single line with the two counts; the minimum, average, maximum and sum
    // appear only for numeric columns.
    EXPECT_EQ(columnStatsText(s), QStringLiteral("记录数: 3 非重复记录数: 2"));
    EXPECT_EQ(columnStatsText(computeColumnStats({}, false)), QStringLiteral("记录数: 0 非重复记录数: 0"));
    const ColumnStats big = computeColumnStats(values({1234567.5, -0.25, true}), true);
    EXPECT_EQ(big.minimum, Currency::fromInt(-1));   // yes counts as -1
    // 1234567.5 - 0.25 - 1 = 1234566.25, written with thousands separators and four decimals.
    EXPECT_TRUE(columnStatsText(big).contains(QStringLiteral("1,234,566.2500")));
}

class CoreShowColTotal : public test::TempAccountSet
{
protected:
    // The base class has to set up first, because the table is created in the database it
    // provides. The tests count on finding this table empty.
    void SetUp() override
    {
        TempAccountSet::SetUp();
        database().createTable(QStringLiteral("统计测试"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                       FieldDef::of(QStringLiteral("数量"), FieldType::Currency),
                                                       FieldDef::text(QStringLiteral("名称"), 20)});
    }
    // ID is left out because the database numbers it, so ORDER BY ID returns the rows in the order
    // they were added.
    void add(const QVariant &quantity, const QVariant &name)
    {
        database().exec(QStringLiteral("INSERT INTO 统计测试(数量, 名称) VALUES(?, ?)"), {quantity, name});
    }
    // The one message the statistics of the 数量 column show over two rows holding a and b.
    QString statisticsOf(double a, double b)
    {
        add(a, QStringLiteral("a"));
        add(b, QStringLiteral("b"));
        Recordset rs(database(), QStringLiteral("SELECT * FROM 统计测试 ORDER BY ID"));
        QString field = QStringLiteral("数量");
        ShowColTotal(ui, QStringLiteral("入库登记表"), field, rs, FieldType::Currency);
        // Call this once per test, since a second call would find two messages and four rows. The
        // check is EXPECT because ASSERT cannot be used in a function that returns a value; the
        // next line therefore guards against an empty list.
        EXPECT_EQ(ui.messages.size(), 1);
        return ui.messages.isEmpty() ? QString() : ui.messages[0].text;
    }
};

TEST_F(CoreShowColTotal, ShowsTheStatisticsOfACurrencyColumnAndKeepsThePosition)
{
    add(2, QStringLiteral("a"));
    add(5, QStringLiteral("b"));
    add(2, QStringLiteral("c"));
    Recordset rs(database(), QStringLiteral("SELECT * FROM 统计测试 ORDER BY ID"));
    // Moved before the call so that the check of the position afterwards means something: the
    // statistics have to read the rows and still leave the recordset where the user was.
    rs.moveTo(1);
    QString field = QStringLiteral("数量");
    ShowColTotal(ui, QStringLiteral("入库登记表"), field, rs, FieldType::Currency);
    // ShowColTotal writes the bracketed name back into the caller's variable, so a variable is
    // needed here and has to be set again before it is reused.
    EXPECT_EQ(field, QStringLiteral("[数量]"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("[入库登记表]-\"[数量]\"\n\n统计信息\n\n记录数: \t3\n")));
    EXPECT_TRUE(ui.messages[0].text.endsWith(QStringLiteral("合计值: \t9.0000")));
    EXPECT_EQ(rs.position(), 1);
    EXPECT_FALSE(ui.waitCursor);
}

// Amounts of a hundred thousand million and more keep every decimal in the statistics, as the
// view shows them.
TEST_F(CoreShowColTotal, LargeAmountsKeepTheirLastDecimals)
{
    const QString text = statisticsOf(123456789012.3456, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("最大值: \t123,456,789,012.3456\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("平均值: \t61,728,394,506.6728\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("合计值: \t123,456,789,013.3456"))) << text.toStdString();
}

// A sum or an average past the fifteen digits a double holds keeps its cents: the figures are
// written from the amounts themselves, not from the nearest double (900000000000000.05 is no double).
TEST_F(CoreShowColTotal, FiguresPastFifteenDigitsKeepTheirCents)
{
    // Near 900000000000000 neighbouring doubles lie 0.125 apart, so a sum held in a double would
    // lose the 0.05. The two amounts are stored separately and meet only when they are added.
    const QString text = statisticsOf(900000000000000.0, 0.05);
    EXPECT_TRUE(text.contains(QStringLiteral("平均值: \t450,000,000,000,000.0250\n"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("合计值: \t900,000,000,000,000.0500"))) << text.toStdString();
}

// Two amounts that together pass the largest amount the type holds: the user is told of the
// overflow in the program's own words, and the hourglass is gone.
TEST_F(CoreShowColTotal, ASumPastTheLargestAmountIsReportedAsAnOverflow)
{
    add(900000000000000.0, QStringLiteral("a"));
    add(900000000000000.0, QStringLiteral("b"));
    Recordset rs(database(), QStringLiteral("SELECT * FROM 统计测试 ORDER BY ID"));
    QString field = QStringLiteral("数量");
    // Switched on beforehand so that the last check proves the hourglass is cleared on the error
    // path too.
    ui.setWaitCursor(true);
    ShowColTotal(ui, QStringLiteral("入库登记表"), field, rs, FieldType::Currency);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("溢出"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(ui.waitCursor);
}

TEST_F(CoreShowColTotal, EmptyRecordsetAndTextColumn)
{
    Recordset rs(database(), QStringLiteral("SELECT * FROM 统计测试"));
    QString field = QStringLiteral("数量");
    // With no rows a numeric column gets an apology naming the table, while the text column below
    // still gets its counts, both zero.
    ShowColTotal(ui, QStringLiteral("入库登记表"), field, rs, FieldType::Currency);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!没有可供统计的数据.记录数为0.\n[入库登记表]"));
    QString text = QStringLiteral("名称");
    ShowColTotal(ui, QString(), text, rs, FieldType::Text);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("[名称]\n\n记录数: 0 非重复记录数: 0"));

    add(QVariant(), QStringLiteral("ABC"));
    add(4, QStringLiteral("abc"));
    // The rows were added after rs was opened, so a new recordset reads them.
    Recordset filled(database(), QStringLiteral("SELECT * FROM 统计测试"));
    text = QStringLiteral("名称");
    ShowColTotal(ui, QString(), text, filled);   // type read from the values
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("[名称]\n\n记录数: 2 非重复记录数: 1"));
    QString number = QStringLiteral("数量");
    // The Null beside the 4 does not keep the column from being recognised as numeric, and it
    // counts as zero: (0 + 4) / 2 = 2.
    ShowColTotal(ui, QString(), number, filled);
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("平均值: \t2.0000")));
}

TEST_F(CoreShowColTotal, UnknownFieldIsReportedAsAWarning)
{
    add(1, QStringLiteral("a"));
    Recordset rs(database(), QStringLiteral("SELECT * FROM 统计测试"));
    QString field = QStringLiteral("没有");
    ShowColTotal(ui, QString(), field, rs, FieldType::Currency);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(ui.waitCursor);
}

} // namespace

// The figures the database works out equal those of the values read into memory, column by column.
TEST_F(CoreShowColTotal, DatabaseFiguresEqualThoseOfTheReadValues)
{
    database().exec(QStringLiteral("CREATE TABLE 混合 (数量 REAL, 名称 TEXT, 整数 INTEGER, 混 TEXT)"));
    struct Row { QVariant quantity, name, whole, mixed; };
    // The rows mix duplicates, Nulls, an empty text, letter case, negative amounts and the
    // smallest unit. In 数量 the values 0.29, Null, 1234567.5, -0.0001 and 0.29 make four different
    // ones with a sum of 1234568.0799; in 名称 abc equals ABC and Null equals the empty text, which
    // leaves three.
    const Row rows[] = {
        {0.29, QStringLiteral("abc"), 3, 1},         {QVariant(), QStringLiteral("ABC"), QVariant(), QStringLiteral("x")},
        {1234567.5, QVariant(), -2, 2.5},            {-0.0001, QString(), 3, QVariant()},
        {0.29, QStringLiteral("电视"), 0, QStringLiteral("X")},
    };
    for (const Row &r : rows)
        database().exec(QStringLiteral("INSERT INTO 混合 VALUES (?, ?, ?, ?)"), {r.quantity, r.name, r.whole, r.mixed});
    struct Case { const char *field; bool numeric; };
    const Case cases[] = {{"数量", true}, {"名称", false}, {"整数", true}, {"混", false}};
    for (const Case &c : cases) {
        const QString field = QString::fromUtf8(c.field);
        QVariantList read;
        QSqlQuery all = database().exec(QStringLiteral("SELECT \"%1\" FROM 混合").arg(field));
        while (all.next())
            read << all.value(0);
        const ColumnStats expected = computeColumnStats(read, c.numeric);
        // The condition 1 = ? bound to 1 lets every row through, so a select with a parameter and
        // a closing semicolon is covered without changing the figures. No type is passed, so
        // whether the column is numeric must be found out from the data.
        const ColumnStats got = columnStatsOf(database(), QStringLiteral("SELECT * FROM 混合 WHERE 1 = ?;"), {1}, field);
        EXPECT_EQ(got.numeric, c.numeric) << c.field;
        EXPECT_EQ(columnStatsText(got), columnStatsText(expected)) << c.field;
        // Compared separately because the text of a non-numeric column does not show the sum.
        EXPECT_EQ(got.sum, expected.sum) << c.field;
    }
    // Values with more than four decimals (a quotient in a query) count as the amounts they become,
    // worked by hand: 0.00005, 0.00015, 0.00025, 1.00001 and 1.00002 become 0, 0.0002, 0.0002, 1 and
    // 1, so three different values summing to 2.0004, on average 0.40008, that is 0.4001.
    database().exec(QStringLiteral("CREATE TABLE 商 (份额 REAL)"));
    for (const double share : {0.00005, 0.00015, 0.00025, 1.00001, 1.00002})
        database().exec(QStringLiteral("INSERT INTO 商 VALUES (?)"), {share});
    // The figures must be the same whether the type is left open or given as Double.
    for (const std::optional<FieldType> type : {std::optional<FieldType>(), std::optional(FieldType::Double)}) {
        const ColumnStats shares = columnStatsOf(database(), QStringLiteral("SELECT 份额 FROM 商"), {},
                                                 QStringLiteral("份额"), type);
        EXPECT_EQ(shares.count, 5);
        EXPECT_EQ(shares.distinct, 3);
        // Rounding comes before adding: the raw values sum to 2.00048, which would become 2.0005
        // instead of 2.0004.
        EXPECT_EQ(shares.sum, Currency::fromUnits(20004));
        EXPECT_EQ(shares.average, Currency::fromUnits(4001));
        EXPECT_EQ(shares.minimum, Currency());
        EXPECT_EQ(shares.maximum, Currency::fromInt(1));
    }
    // no rows: a numeric column says there is nothing to count
    const ColumnStats none = columnStatsOf(database(), QStringLiteral("SELECT 数量 FROM 混合 WHERE 0"), {},
                                           QStringLiteral("数量"), FieldType::Currency);
    // There is no value to judge by here, so the numeric flag has to follow from the type passed
    // in.
    EXPECT_TRUE(none.numeric);
    EXPECT_EQ(none.count, 0);
    // yes/no columns count yes as -1
    const ColumnStats flags = columnStatsOf(database(), QStringLiteral("SELECT 整数 FROM 混合"), {}, QStringLiteral("整数"),
                                            FieldType::Boolean);
    // The column holds 3, Null, -2, 3 and 0. Read as yes/no, anything other than zero becomes -1,
    // and Null and 0 become 0, so the maximum is 0 and not 3.
    EXPECT_EQ(flags.minimum, Currency::fromInt(-1));
    EXPECT_EQ(flags.maximum, Currency());
}

// Names as they are typed through the input method or pasted from a chat: full-width letters, a
// full-width blank, another letter case. The grid's statistics count one value for each name the
// account set takes for one (the query window's statistics do), and tell apart what it tells apart.
TEST_F(CoreShowColTotal, TextsTypedInFullWidthCountAsTheNamesTheyAre)
{
    struct Case
    {
        const char *what;
        // A nullptr entry is stored as Null, and "" as an empty text.
        std::vector<const char *> names;
        int distinct;
    };
    // The last number is how many different names should remain. For example, A-12,3 and its
    // full-width form are one name and A-123 is another, which makes 2.
    const Case cases[] = {
        {"full-width letters and another case", {"ABC", "ＡＢＣ", "abc", "ａｂｃ"}, 1},
        {"full-width blank inside a name", {"张 三", "张　三", "李四"}, 2},
        {"full-width digits and comma", {"A-12,3", "A-１２，３", "A-123"}, 2},
        {"simplified and traditional stay apart", {"张三", "張三"}, 2},
        {"characters beyond the basic plane", {"𠮷野家", "吉野家", "𠮷野家", "𡘙"}, 3},
        {"empty text and Null", {"", nullptr, "x"}, 2},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A table of its own for each case keeps the names of one case out of the counts of the
        // next.
        const QString table = QStringLiteral("名单%1").arg(++run);
        database().createTable(table, {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("名称"), 20)});
        for (const char *name : c.names)
            database().exec(QStringLiteral("INSERT INTO %1(名称) VALUES(?)").arg(table),
                            {name ? QVariant(QString::fromUtf8(name)) : QVariant()});
        const QString select = QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table);

        Recordset rs(database(), select);
        QString field = QStringLiteral("名称");
        // Cleared so that a case that shows no message cannot pass on the message of the case
        // before.
        ui.messages.clear();
        ShowColTotal(ui, QString(), field, rs, FieldType::Text);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("[名称]\n\n记录数: %1 非重复记录数: %2").arg(c.names.size()).arg(c.distinct));

        // The same select through the database route must arrive at the same number of different
        // names as the message above.
        const ColumnStats queried = columnStatsOf(database(), select, {}, QStringLiteral("名称"), FieldType::Text);
        EXPECT_EQ(queried.distinct, c.distinct);
    }
}
