// A kept stock check ended with several options changed at once: the cost method and automatic
// posting of gains and of losses. Each case is one short check
// (a gain on A, a loss on B whose two cost layers differ in price) whose figures are worked out by
// hand for its options: the loss is worth the layers the cost method takes, the reminder appears for
// the side that is not posted, and the last processing number is the one typed for the last run.
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "posting/PostingFixture.h"
#include "stockcheck/StockCheck.h"

namespace kv::test {
namespace {

struct Case
{
    const char *what;           // the case's name
    int costMode;
    bool gains, losses;
    QStringList numbers;        // typed for the runs, gains first
    QStringList records;        // 处理单号|goods|数量|价值, in posting order
    QStringList lines;          // 货品编码|处理完毕|盈亏金额
    QString lastNumber;         // LastCode3 afterwards
    QString bLayers;            // B's layers afterwards
    QString bTotals;            // B's 库存总额|平均单价
    QStringList reminders;
};
const QString gainReminder = QStringLiteral("因为自动盘盈处理功能关闭,提醒您需要手工盘盈记录!");
const QString lossReminder = QStringLiteral("因为自动盘亏处理功能关闭,提醒您需要手工盘亏记录!");
const QString lastBefore = QStringLiteral("<none>");
const Case kCases[] = {
    {"FirstInFirstOutBothPosted", 0, true, true, {"9001", "9002"},
     {"9001|A01|2|10", "9002|B01|3|6"}, {"A01|1|10", "B01|1|6"}, "9002",
     "2|2|4;5|4|20", "24|3.4286", {}},
    {"LastInFirstOutGainsByHand", 1, false, true, {"9102"},
     {"9102|B01|3|12"}, {"A01|0|<null>", "B01|1|12"}, "9102",
     "5|2|10;2|4|8", "18|2.5714", {gainReminder}},
    {"FirstInFirstOutLossesByHand", 0, true, false, {"9201"},
     {"9201|A01|2|10"}, {"A01|1|10", "B01|0|<null>"}, "9201",
     "5|2|10;5|4|20", "30|3", {lossReminder}},
    {"LastInFirstOutBothPosted", 1, true, true, {"9001", "9002"},
     {"9001|A01|2|10", "9002|B01|3|12"}, {"A01|1|10", "B01|1|12"}, "9002",
     "5|2|10;2|4|8", "18|2.5714", {}},
    {"NeitherPosted", 1, false, false, {},
     {}, {"A01|0|<null>", "B01|0|<null>"}, lastBefore,
     "5|2|10;5|4|20", "30|3", {gainReminder, lossReminder}},
};

class CheckOptionsCombined : public PostingFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // A: 10 at 5.00. B: 5 at 2.00 (January), then 5 at 4.00 (February); stock value 30, average 3.
        a = addGoods(QStringLiteral("A01"), QStringLiteral("螺栓"), false, money("50"));
        addStock(a, QStringLiteral("一"), "10");
        addLayer(a, "10", "5", "50", "2024-01-01 08:00:00");
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=5 WHERE ID=?"), {qlonglong(a)});
        b = addGoods(QStringLiteral("B01"), QStringLiteral("螺母"), false, money("30"));
        addStock(b, QStringLiteral("一"), "10");
        addLayer(b, "5", "2", "10", "2024-01-01 08:00:00");
        addLayer(b, "5", "4", "20", "2024-02-01 08:00:00");
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=3 WHERE ID=?"), {qlonglong(b)});
    }
    void count(long goods, const char *quantity)
    {
        db->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=? WHERE Goods_ID=? AND Date_ID=?"),
                 {money(quantity).toVariant(), qlonglong(goods), qlonglong(settings.CheckID)});
    }

    long a = 0, b = 0;
};

TEST_P(CheckOptionsCombined, KeptCheckFollowsEveryOptionAtOnce)
{
    const Case &c = GetParam();

    settings.CostMode = c.costMode;
    settings.AutoUpdate = {c.gains, c.losses};
    ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
    count(a, "12");   // gain 2
    count(b, "7");    // loss 3
    ui.clear();
    for (const QString &n : c.numbers)
        ui.answerInput(n);
    DifferenceRunHooks hooks;
    hooks.handler = QStringLiteral("张三");
    ASSERT_TRUE(EndStockCheck(*ctx, true, hooks)) << ui.lastMessage().toStdString();

    QStringList shown;
    for (const auto &m : ui.messages)
        shown << m.text;
    EXPECT_EQ(shown, c.reminders);
    EXPECT_EQ(ui.prompts.size(), c.numbers.size());
    EXPECT_EQ(rows(QStringLiteral("SELECT r.处理单号, g.货品编码, r.数量, r.价值 FROM 处理记录表 r "
                                  "JOIN 货品信息表 g ON g.ID=r.ID ORDER BY r.rowid")),
              c.records);
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕, 盈亏金额 FROM 盘库盈亏表 ORDER BY 货品编码")), c.lines);
    EXPECT_EQ(GetSysValue(QStringLiteral("LastCode3"), QStringLiteral("<none>"), *db, ui), c.lastNumber);
    QStringList bLayers;
    for (const QString &l : layers(b))
        bLayers << l.section(QLatin1Char('|'), 0, 2);
    EXPECT_EQ(bLayers.join(QLatin1Char(';')), c.bLayers);
    EXPECT_EQ(goods(b, "库存总额, 平均单价"), c.bTotals);
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), *db, ui), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Options, CheckOptionsCombined, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.what); });

} // namespace
} // namespace kv::test
