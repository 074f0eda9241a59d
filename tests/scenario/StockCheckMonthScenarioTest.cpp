// A month of a small store ending in a stock check: two deliveries of one goods item at two prices,
// a sale that takes the whole first layer and part of the second, a move of another goods item to a
// second store, then the count, kept with its gain and its loss posted, and everything read back the
// way the user reads it: the check lines, the processing records, the stock, the differences view
// and its total, the verification window on every tab and the goods data adjustment window. Every
// figure is worked out by hand.
#include "ScenarioFixture.h"

#include "stockcheck/frmModify.h"
#include "stockcheck/frmVerify.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

namespace kv::test {
namespace {

class StockCheckMonthScenario : public ScenarioFixture
{
};

// A01 is delivered 10 at 5.00 and 10 at 6.00 (110.00) and 12 are sold: the first layer whole (50.00)
// and 2 of the second (12.00), so 8 remain at 6.00, worth 48.00. B01 is delivered 8 at 2.50 and 3 are
// moved to 三号库. The count finds half an A01 short in 一号库 and a quarter B01 over in 三号库: the
// loss takes 0.5 of the layer at 6.00, 3.00; the gain comes in at B01's average 2.50, 0.625. The
// differences view adds both, 3.625, and shows it to the cent as 3.63.
TEST_F(StockCheckMonthScenario, ACheckAfterAMonthOfDocumentsPostsItsDifferencesAndReadsBackToTheCent)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("A01"), QStringLiteral("12"), {}, {}}}));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("B01"), QStringLiteral("3"), {}, QStringLiteral("三号库")}}));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|8", "B01|一号库|5", "B01|三号库|3"}));
    ASSERT_EQ(goodsTotals(), (QStringList{"A01|48|6", "B01|20|2.5"}));
    ASSERT_EQ(rows(QStringLiteral("SELECT 进货价 FROM 出库记录表")), QStringList{"62"});   // the sale's cost

    ASSERT_NO_FATAL_FAILURE(beginCount());
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|8|<null>|0|<null>", "B01|一号库|5|<null>|0|<null>",
                                        "B01|三号库|3|<null>|0|<null>"}));
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("7.5")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("三号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("3.25")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));   // F7: as booked

    ui.clear();
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9101"));     // the gains' number
    ui.answerInput(QStringLiteral("9102"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.prompts, (QStringList{"请输入处理单号:", "请输入处理单号:"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='CheckMode'")), QStringList{"0"});

    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|8|7.5|1|3", "B01|一号库|5|5|0|<null>", "B01|三号库|3|3.25|1|0.625"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.处理单号, r.货位, r.数量, r.单价, r.价值 FROM 处理记录表 AS r "
                                  "INNER JOIN 货品信息表 AS g ON g.ID = r.ID ORDER BY r.M_ID")),
              (QStringList{"B01|9101|三号库|0.25|2.5|0.625", "A01|9102|一号库|0.5|6|3"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|7.5", "B01|一号库|5", "B01|三号库|3.25"}));
    // A01: 7.5 left of the layer at 6.00 = 45.00; B01: 20.00 + 0.625 over 8.25 keeps 2.50.
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|45|6", "B01|20.625|2.5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, SUM(l.数量), SUM(l.总额) FROM 库存序列表 AS l "
                                  "INNER JOIN 货品信息表 AS g ON g.ID = l.ID GROUP BY g.货品编码 ORDER BY g.货品编码")),
              (QStringList{"A01|7.5|45", "B01|8.25|20.625"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理2次 价值:￥3.63元"))) << recordTotals().toStdString();

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    ASSERT_EQ(stock()->recordCount(), 2);
    EXPECT_EQ(column(stock(), QStringLiteral("盈亏数量")), (QStringList{"-0.5", "0.25"}));
    EXPECT_EQ(column(stock(), QStringLiteral("盈亏金额")), (QStringList{"3", "0.625"}));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("盈亏2项 总计:￥3.63元"))) << stockTotals().toStdString();

    // The stock, the layers and the goods totals agree: no check lists anything.
    EXPECT_EQ(verification(), QStringList(5, QStringLiteral("检查结果:异常项0项. 0")));

    EXPECT_EQ(adjustment(QStringLiteral("A01")),
              (QStringList{"7.50|￥45.00|￥6.00|￥45.00", "7.50|￥45.00|￥6.00|￥45.00", "校验过程没有发现任何问题."}));
    // 8.25 × 2.50 = 20.625, shown to the cent as 20.63.
    EXPECT_EQ(adjustment(QStringLiteral("B01")),
              (QStringList{"8.25|￥20.63|￥2.50|￥20.63", "8.25|￥20.63|￥2.50|￥20.63", "校验过程没有发现任何问题."}));
}

// One A01 delivered at 1.00 and two at 2.00: the three are worth 5.00, and their average 1.6667 is
// the nearest a price of four decimals comes to 5 / 3. Valued at it the stock is 5.0001, a
// ten-thousandth more than the layers hold, which is the rounding of the average and nothing else:
// the adjustment window's 校验 finds no problem, as the verification window's checks find none.
TEST_F(StockCheckMonthScenario, AnAverageOfNoWholeTenThousandthIsNoProblemOfTheStockValue)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("1"), {}},
                                     {QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("2"), {}}}));
    ASSERT_EQ(goodsTotals(), (QStringList{"A01|5|1.6667", "B01|0|0"}));
    EXPECT_EQ(verification(), QStringList(5, QStringLiteral("检查结果:异常项0项. 0")));
    EXPECT_EQ(adjustment(QStringLiteral("A01")),
              (QStringList{"3.00|￥5.00|￥1.67|￥5.00", "3.00|￥5.00|￥1.67|￥5.00", "校验过程没有发现任何问题."}));
}

} // namespace
} // namespace kv::test
