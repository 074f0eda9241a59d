// Plans, the requirement analysis and the shortage calculation on the account set.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "platform/Recordset.h"
#include "posting/PostResult.h"

#include <QSqlQuery>

namespace kv::test {

namespace {

// Runs plans, requirement analysis and shortage calculation against a real database and checks the
// stored rows, not just return values. A typical test creates goods, kits and stock or movement
// records through the fixture's helpers, puts items into a plan, runs one of the two analyses and
// reads the detail back as text. The shortage tests skip the item step: they create a temporary
// plan and hand a goods code and a typed quantity to the calculation, which fills that plan's
// detail itself. Goods, and kit components where used, must be in place before the analysis,
// because the detail holds the figures found at that moment.
class PlansData : public PlanningFixture
{
protected:
    // Writes the row directly, so a test can choose the amount freely and can plan a goods ID that
    // has no goods record.
    void item(qint32 plan, qint32 goodsId, double amount)
    {
        db().exec(QStringLiteral("INSERT INTO 计划项目表 (ID, GID, Amount) VALUES (?, ?, ?)"), {plan, goodsId, amount});
    }
    // goods ID -> "need/stock" of the plan's detail rows.
    std::map<qint32, QString> detail(qint32 plan)
    {
        // Keyed by goods ID, so a comparison does not depend on the order in which the rows come
        // back. Passing both figures through Currency gives one spelling for each amount, such as
        // "3/15".
        std::map<qint32, QString> rows;
        QSqlQuery q = db().exec(QStringLiteral("SELECT GID, Amount, Stock FROM 计划差额表 WHERE ID = ?"), {plan});
        while (q.next())
            rows[q.value(0).toInt()] = Currency::fromVariant(q.value(1)).toString() + QLatin1Char('/')
                                       + Currency::fromVariant(q.value(2)).toString();
        return rows;
    }
};

// The work of both analyses grows with the plan, not with its square: the engine's steps are
// counted for a plan of goods held in stock and for one four times as large.
TEST_F(PlansData, AnalysisWorkGrowsInProportionToThePlan)
{
    const qint32 s = partner(QStringLiteral("S"));
    // Counts on across all four calls of the lambda, so the codes run from G1 to G3000 without a
    // repeat while goods of earlier calls are still there.
    int made = 0;
    const auto work = [&](int size, bool movement) {
        const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
        db().exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < size; ++i) {
            const qint32 g = goods(QStringLiteral("G%1").arg(++made));
            // One in stock, one received inside the analysed range and two needed: each goods
            // gives a detail row of the same kind in either analysis.
            stock(g, QStringLiteral("L1"), 1);
            stockIn(g, s, 1, 1, QStringLiteral("2003-11-01 10:00:00"));
            item(plan, g, 2);
        }
        db().exec(QStringLiteral("COMMIT"));
        // Only the analysis runs inside the counted call; creating the goods and records is
        // finished and committed before it.
        const qint64 steps = engineSteps([&] {
            if (movement)
                AnalyseOnMovement(db(), false, plan, QDateTime(QDate(2003, 11, 1), QTime(0, 0)),
                                  QDateTime(QDate(2003, 12, 1), QTime(0, 0)));
            else
                AnalyseOnStock(db(), false, plan);
        });
        // Guards the measurement: an analysis that skipped goods would look cheap, so the step
        // count matters only if there is one detail row per goods.
        EXPECT_EQ(PlanDetailCount(db(), plan), size);
        return steps;
    };
    for (const bool movement : {false, true}) {
        SCOPED_TRACE(movement ? "movement" : "current stock");
        const qint64 small = work(300, movement);
        const qint64 large = work(1200, movement);
        // Four times the goods costs about 4 times the steps when work is proportional and about
        // 16 times when it is quadratic. The limit of 6 lies between the two and leaves room for
        // lookups that get slightly dearer as tables grow.
        EXPECT_LT(large, small * 6) << small << " steps for 300 goods, " << large << " for 1200";
    }
}

TEST_F(PlansData, PlansListByNameAndDropRemovesEverything)
{
    // Created first but expected last, which shows that the list is sorted by name and not by ID.
    // The two plans of equal name are expected in order of creation, and the quote in their name
    // would break any SQL that pasted it in as text.
    const qint32 b = CreatePlan(db(), QStringLiteral("B计划"));
    const qint32 a1 = CreatePlan(db(), QStringLiteral("A'计划"));
    const qint32 a2 = CreatePlan(db(), QStringLiteral("A'计划"));
    const auto plans = LoadPlanList(db());
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(plans[0].id, a1);
    EXPECT_EQ(plans[1].id, a2);
    EXPECT_EQ(plans[0].name, QStringLiteral("A'计划"));
    const qint32 g = goods(QStringLiteral("G"));
    AddPlanItem(db(), b, g);
    EXPECT_TRUE(PlanHasItem(db(), b, g));
    // Gives the plan detail rows as well, so that the drop has something to remove from both
    // tables.
    AnalyseOnStock(db(), false, b);
    DropPlan(db(), b);
    // No plan ID is needed in these counts, since the dropped plan was the only one with items or
    // detail.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划项目表")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表")).toInt(), 0);
    EXPECT_EQ(LoadPlanList(db()).size(), 2u);
}

TEST_F(PlansData, AnalysisMergesNeedsExpandsKitsAndReadsStock)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    const qint32 c = goods(QStringLiteral("C"));
    const qint32 kit = goods(QStringLiteral("K"), true);
    component(kit, a, 1.5);
    component(kit, b, 1);
    // Two kits need 2 x 1.5 = 3 of A and 2 x 1 = 2 of B; the 5 of B planned directly bring B to 7.
    item(plan, kit, 2);
    item(plan, b, 5);
    item(plan, c, 3);
    stock(a, QStringLiteral("L1"), 10);
    stock(a, QStringLiteral("L2"), 5);
    // The return value is the number of items passed over because their goods no longer exist,
    // here none.
    EXPECT_EQ(AnalyseOnStock(db(), false, plan), 0);
    // A's stock is the sum over both locations, 10 + 5 = 15. The kit has no row of its own, only
    // its components do.
    EXPECT_EQ(detail(plan), (std::map<qint32, QString>{{a, QStringLiteral("3/15")}, {b, QStringLiteral("7/0")}, {c, QStringLiteral("3/0")}}));
    // With true the query keeps only rows whose need exceeds the stock: A, 3 against 15, drops
    // out, while B and C remain.
    Recordset shortOnly(db(), PlanDetailSql(true), {plan});
    EXPECT_EQ(shortOnly.count(), 2);   // goods without stock stay in the shortage list
}

TEST_F(PlansData, ItemsOfDeletedGoodsAreShownMarkedAndPassedOver)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    const qint32 a = goods(QStringLiteral("A"));
    item(plan, a, 2);
    // No goods record has this ID, the state an item is in once its goods has been deleted.
    item(plan, 999, 4);
    Recordset items(db(), PlanItemsSql(), {plan});
    ASSERT_EQ(items.count(), 2);
    items.moveLast();
    EXPECT_EQ(items.text(QStringLiteral("名称")), DeletedGoodsMark());
    // The orphaned item is counted in the result but does not stop the analysis: A still gets its
    // row.
    EXPECT_EQ(AnalyseOnStock(db(), false, plan), 1);
    EXPECT_EQ(detail(plan), (std::map<qint32, QString>{{a, QStringLiteral("2/0")}}));
}

TEST_F(PlansData, FailedAnalysisKeepsThePreviousDetail)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    const qint32 a = goods(QStringLiteral("A"));
    item(plan, a, 2);
    AnalyseOnStock(db(), false, plan);
    // A kit without a single component cannot be expanded, which makes the second analysis fail.
    const qint32 emptyKit = goods(QStringLiteral("K"), true);
    item(plan, emptyKit, 1);
    EXPECT_THROW(AnalyseOnStock(db(), false, plan), EngineError);
    // If the old rows were removed before the failure and not restored, this map would be empty.
    EXPECT_EQ(detail(plan), (std::map<qint32, QString>{{a, QStringLiteral("2/0")}}));
}

TEST_F(PlansData, MovementCountsInMinusOutWithinTheRangeToTheSecond)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    const qint32 s = partner(QStringLiteral("S"));
    item(plan, a, 1);
    item(plan, b, 1);
    stockIn(a, s, 20, 1, QStringLiteral("2003-11-01 00:00:00"));
    stockOut(a, s, 25, 1, QStringLiteral("2003-11-30 23:59:30"));   // inside a range ending 23:59:59
    stockOut(a, s, 100, 1, QStringLiteral("2003-12-01 00:00:00"));  // after the range
    stockIn(b, s, 7, 1, QStringLiteral("2003-10-31 23:59:59"));     // before the range
    AnalyseOnMovement(db(), false, plan, QDateTime(QDate(2003, 11, 1), QTime(0, 0)),
                      QDateTime(QDate(2003, 11, 30), QTime(23, 59, 59)));
    // Both ends of the range belong to it. For A that is 20 in at the first second minus 25 out,
    // so -5: a negative movement is kept and not raised to 0. B's only receipt came one second too
    // early, yet B still gets a row, with 0.
    EXPECT_EQ(detail(plan), (std::map<qint32, QString>{{a, QStringLiteral("1/-5")}, {b, QStringLiteral("1/0")}}));
}

// Account sets of older builds and of other tools flag goods with the word False and kits with the
// word True: the movement of such goods counts like that of goods flagged 0, and the kit expands.
TEST_F(PlansData, MovementCountsGoodsWhoseKitFlagIsAWord)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    const qint32 c = goods(QStringLiteral("C"));
    // Created as a plain goods; only the word written below turns it into a kit.
    const qint32 kit = goods(QStringLiteral("K"));
    const auto flag = [&](qint32 id, const QVariant &value) {
        db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = ? WHERE ID = ?"), {value, id});
    };
    // Two spellings of the word are used, so upper or lower case must not matter. B keeps the flag
    // it was created with and serves as the comparison.
    flag(a, QStringLiteral("False"));
    flag(c, QStringLiteral("false"));
    flag(kit, QStringLiteral("True"));
    component(kit, c, 1);
    const qint32 s = partner(QStringLiteral("S"));
    item(plan, a, 1);
    item(plan, b, 1);
    item(plan, kit, 2);
    stockIn(a, s, 5, 1, QStringLiteral("2003-11-02 00:00:00"));
    stockIn(b, s, 3, 1, QStringLiteral("2003-11-02 00:00:00"));
    stockIn(c, s, 4, 1, QStringLiteral("2003-11-02 00:00:00"));
    stockOut(c, s, 1, 1, QStringLiteral("2003-11-03 00:00:00"));
    AnalyseOnMovement(db(), false, plan, QDateTime(QDate(2003, 11, 1), QTime(0, 0)),
                      QDateTime(QDate(2003, 11, 30), QTime(23, 59, 59)));
    // The two kits need 2 x 1 of C, whose movement is 4 - 1 = 3. K is missing from the map because
    // it was expanded, not counted as a goods.
    EXPECT_EQ(detail(plan), (std::map<qint32, QString>{{a, QStringLiteral("1/5")},
                                                       {b, QStringLiteral("1/3")},
                                                       {c, QStringLiteral("2/3")}}));
}

// The movement across the ends of a month and of a year, on 29 February and over one minute,
// worked out by hand from the records below; a range given the wrong way round is the time
// between its two ends, not a range that holds nothing and shows every goods short.
TEST_F(PlansData, MovementAcrossYearEndLeapDayAndReversedRanges)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 s = partner(QStringLiteral("S"));
    item(plan, a, 1);
    // The quantities are distinct powers of two, so each total reveals exactly which records were
    // counted: 35 can only be 1 + 32 + 2.
    stockIn(a, s, 1, 1, QStringLiteral("2003-12-31 23:59:00"));
    stockIn(a, s, 32, 1, QStringLiteral("2003-12-31 23:59:30"));
    stockIn(a, s, 2, 1, QStringLiteral("2004-01-01 00:00:00"));
    stockIn(a, s, 4, 1, QStringLiteral("2004-02-29 12:00:00"));
    stockOut(a, s, 8, 1, QStringLiteral("2004-02-29 23:59:59"));
    stockIn(a, s, 16, 1, QStringLiteral("2004-03-01 00:00:00"));
    struct Case
    {
        const char *start, *end, *stock;
    };
    // Both ends are inclusive to the second. The whole leap day gives 4 - 8 = -4, but ending it at
    // 23:59:00 loses the issue at 23:59:59 and gives 4. February up to the first moment of March
    // gives 4 - 8 + 16 = 12.
    const Case cases[] = {
        {"2003-12-31 23:59:00", "2003-12-31 23:59:00", "1"},    // one minute, to the second
        {"2003-12-31 23:59:00", "2004-01-01 00:00:00", "35"},   // across the year's end
        {"2004-01-01 00:00:00", "2003-12-31 23:59:00", "35"},   // the same, the wrong way round
        {"2004-02-29 00:00:00", "2004-02-29 23:59:59", "-4"},   // the leap day whole
        {"2004-02-29 00:00:00", "2004-02-29 23:59:00", "4"},    // the leap day to its last minute
        {"2004-02-01 00:00:00", "2004-03-01 00:00:00", "12"},   // February and the first moment after
        {"2004-03-01 00:00:00", "2004-02-01 00:00:00", "12"},   // the same, the wrong way round
        {"2004-02-29 12:00:00", "2004-02-29 12:00:00", "4"},    // start and end the same second
        {"2003-01-01 00:00:00", "2003-12-31 23:58:59", "0"},    // before every record
        {"2004-03-01 00:00:01", "2004-12-31 23:59:59", "0"},    // after every record
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        // One plan serves all the cases because each analysis replaces the detail of the one
        // before.
        AnalyseOnMovement(db(), false, plan, QDateTime::fromString(QString::fromLatin1(c.start), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                          QDateTime::fromString(QString::fromLatin1(c.end), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_EQ(detail(plan), (std::map<qint32, QString>{{a, QStringLiteral("1/") + QString::fromLatin1(c.stock)}}));
    }
}

// Each kit line is rounded to four decimals before the needs of one goods are added up: two kits
// each needing 0.7 x 0.0001 of A give 0.0001 + 0.0001, not the rounded 0.00014.
TEST_F(PlansData, KitLinesAreRoundedBeforeTheyAreAddedUp)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 k1 = goods(QStringLiteral("K1"), true);
    const qint32 k2 = goods(QStringLiteral("K2"), true);
    component(k1, a, 0.0001);
    component(k2, a, 0.0001);
    item(plan, k1, 0.7);
    item(plan, k2, 0.7);
    // The two locations add up to 0.0002, exactly the need. A need rounded only after adding would
    // be 0.0001 and also covered, so it is the detail text that tells the two apart.
    stock(a, QStringLiteral("L1"), 0.0001);
    stock(a, QStringLiteral("L2"), 0.0001);
    AnalyseOnStock(db(), false, plan);
    EXPECT_EQ(detail(plan), (std::map<qint32, QString>{{a, QStringLiteral("0.0002/0.0002")}}));
    Recordset shortOnly(db(), PlanDetailSql(true), {plan});
    EXPECT_EQ(shortOnly.count(), 0);   // exactly covered is not short
}

// A plain goods held at several locations against a need just at, just above and below the sum.
struct PlainShortCase
{
    // Becomes part of the test's name, so it must be unique in the table and consist of letters,
    // digits or underscores.
    const char *name;
    const char *code;
    // The quantity as typed: a leading space is accepted, and only the number at the start counts,
    // so "8pcs" means 8.
    const char *quantity;
    QString expected;   // "need stock difference", "" when not short
};

class PlainShortageTable : public PlansData, public ::testing::WithParamInterface<PlainShortCase>
{
};

TEST_P(PlainShortageTable, ComparesTheNeedWithStockOverAllLocations)
{
    const PlainShortCase &c = GetParam();
    const qint32 a = goods(QStringLiteral("A'1"));
    stock(a, QStringLiteral("L1"), 3);
    stock(a, QStringLiteral("L2"), 2.5);
    // Stock of another goods must not be added in: the total for A'1 has to be 5.5, not 6.5.
    const qint32 other = goods(QStringLiteral("B"));
    stock(other, QStringLiteral("L1"), 1);
    const qint32 plan = CreateTemporaryPlan(db(), ws->clock());
    CalculateShortage(db(), false, plan, QString::fromUtf8(c.code), QString::fromUtf8(c.quantity));
    // The detail row is written whether or not the goods is short; leaving out covered goods is
    // the work of the shortage query.
    EXPECT_EQ(PlanDetailCount(db(), plan), 1);
    Recordset rs(db(), ShortageSql(), {plan});
    QString row;
    if (!rs.isEmpty()) {
        EXPECT_EQ(rs.count(), 1);
        row = QStringLiteral("%1 %2 %3").arg(rs.currency(QStringLiteral("需求数量")).toString(),
                                             rs.currency(QStringLiteral("库存数量")).toString(),
                                             rs.currency(QStringLiteral("数量差额")).toString());
    }
    EXPECT_EQ(row, c.expected);
}

// The stock is 3 + 2.5 = 5.5. A need of exactly that is covered, and one ten-thousandth more, the
// smallest step of an amount, is already short. The difference is stock minus need, so a shortage
// is negative: 5.5 - 8 = -2.5.
INSTANTIATE_TEST_SUITE_P(
    Plain, PlainShortageTable,
    ::testing::Values(PlainShortCase{"exactlyAtStock", "A'1", "5.5", QString()},
                      PlainShortCase{"aboveStockByLeastAmount", "A'1", "5.5001", QStringLiteral("5.5001 5.5 -0.0001")},
                      PlainShortCase{"belowStock", "A'1", " 2", QString()},
                      PlainShortCase{"wellAboveStock", "A'1", "8pcs", QStringLiteral("8 5.5 -2.5")}),
    [](const auto &info) { return std::string(info.param.name); });

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class Shortage : public PlansData
{
};

struct ShortCase
{
    const char *name;
    const char *quantity;
    // A goods left out here gets no stock record at all, which is different from a record of zero;
    // the noStockRow case depends on it.
    std::vector<std::pair<QString, double>> stockOf;   // code -> stock
    std::vector<QString> expected;                     // "code need stock difference"
};

class ShortageTable : public PlansData, public ::testing::WithParamInterface<ShortCase>
{
};

TEST_P(ShortageTable, ListsOnlyShortGoods)
{
    const ShortCase &c = GetParam();
    const qint32 kit = goods(QStringLiteral("K"), true);
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    component(kit, a, 1);
    component(kit, b, 2);
    // Translates the codes in the case table to IDs. A code other than A or B makes at() throw, so
    // a mistyped case fails.
    const std::map<QString, qint32> ids{{QStringLiteral("A"), a}, {QStringLiteral("B"), b}};
    for (const auto &[code, qty] : c.stockOf)
        stock(ids.at(code), QStringLiteral("L1"), qty);
    const qint32 plan = CreateTemporaryPlan(db(), ws->clock());
    // Only the kit's code is given; the calculation has to expand it, and the rows read below are
    // components.
    CalculateShortage(db(), false, plan, QStringLiteral("K"), QString::fromUtf8(c.quantity));
    Recordset rs(db(), ShortageSql(), {plan});
    std::vector<QString> rows;
    for (; !rs.isEmpty() && !rs.eof(); rs.moveNext())
        rows.push_back(QStringLiteral("%1 %2 %3 %4").arg(rs.text(QStringLiteral("货品编码")),
                                                          rs.currency(QStringLiteral("需求数量")).toString(),
                                                          rs.currency(QStringLiteral("库存数量")).toString(),
                                                          rs.currency(QStringLiteral("数量差额")).toString()));
    EXPECT_EQ(rows, c.expected);
}

// Three kits need 3 of A and 6 of B. With 4 of B the row is "B 6 4 -2"; without a stock record the
// stock reads as 0. In leadingNumber "3abc" counts as 3, so A is one short while B, 6 against 6,
// is covered and not listed.
INSTANTIATE_TEST_SUITE_P(
    Kits, ShortageTable,
    ::testing::Values(ShortCase{"bShort", "3", {{QStringLiteral("A"), 10}, {QStringLiteral("B"), 4}}, {QStringLiteral("B 6 4 -2")}},
                      ShortCase{"noStockRow", "3", {{QStringLiteral("A"), 10}}, {QStringLiteral("B 6 0 -6")}},
                      ShortCase{"leadingNumber", "3abc", {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 6}}, {QStringLiteral("A 3 2 -1")}},
                      ShortCase{"enough", "1", {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 2}}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Shortage, RefusesUnknownGoodsBeforeBadQuantity)
{
    const qint32 plan = CreateTemporaryPlan(db(), ws->clock());
    // This goods must exist so that the refusals for A below get past the code check and reach the
    // quantity check.
    goods(QStringLiteral("A"));
    // Returns the text of the refusal. A calculation that is wrongly accepted returns no text and
    // so fails the comparison.
    const auto refusal = [&](const QString &code, const QString &qty) {
        try {
            CalculateShortage(db(), false, plan, code, qty);
        } catch (const EngineError &e) {
            return e.description();
        }
        return QString();
    };
    // Code and quantity are both wrong here, and the message about the goods shows which check
    // comes first.
    EXPECT_EQ(refusal(QStringLiteral("X'1"), QStringLiteral("abc")), QStringLiteral("指定的货品不存在!"));
    EXPECT_EQ(refusal(QString(), QStringLiteral("1")), QStringLiteral("指定的货品不存在!"));
    for (const char *bad : {"0", "-1", "abc", ""})
        EXPECT_EQ(refusal(QStringLiteral("A"), QString::fromUtf8(bad)), QStringLiteral("指定的数量不合法!")) << bad;
}

TEST_F(Shortage, TemporaryPlanIsRemovedAtCloseAndAfterACrash)
{
    const qint32 mine = CreateTemporaryPlan(db(), ws->clock());
    // A temporary plan is named after the time passed in, followed by 计划; the fixture's clock
    // makes that text predictable.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE ID = ?"), {mine}).toString(),
              QStringLiteral("2003-12-01 14:05:00计划"));
    // One left behind by a process of this machine that is gone, one of another workstation.
    db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, Value, Demo) VALUES ('Plans', 'x', ?)"),
              {QStringLiteral("ShortTemp:%1:999999999").arg(QSysInfo::machineHostName())});
    // Must be read before the next insert, which would change the last row ID.
    const qint32 crashed = qint32(db().lastInsertRowId());
    db().exec(QStringLiteral("INSERT INTO 计划差额表 (ID, GID, Amount) VALUES (?, 1, 1)"), {crashed});
    db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, Value, Demo) VALUES ('Plans', 'y', 'ShortTemp:elsewhere:1')"));
    // Only the plan of the vanished process on this machine goes. The first plan belongs to this
    // running process, and whether a process on another workstation still runs cannot be told from
    // here, so its plan stays.
    EXPECT_EQ(RemoveAbandonedTemporaryPlans(db()), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表 WHERE ID = ?"), {crashed}).toInt(), 0);
    // Temporary plans appear in the plan list too: the two left are this process's own and the
    // other workstation's.
    EXPECT_EQ(LoadPlanList(db()).size(), 2u);
    RemoveTemporaryPlan(db(), mine);
    EXPECT_EQ(LoadPlanList(db()).size(), 1u);
}

} // namespace

} // namespace kv::test
