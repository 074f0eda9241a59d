// A month of one store read back in the windows of the goods and the stock check: deliveries at two
// prices, a sale across both, a move to a second store, a later delivery, the sale cancelled and the
// later delivery corrected after it, then the count kept with its gain and its loss. The book
// quantities of the count, the stock after it, the goods window's figures, the adjustment window's
// totals and the verification all agree with the figures worked out by hand below.
#include "ScenarioFixture.h"

#include "masterdata/frmGoodMan.h"
#include "masterdata/ui/GoodsWindows.h"
#include "stockcheck/frmModify.h"
#include "stockcheck/frmVerify.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

namespace kv::test {
namespace {

class StockMasterScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerGoodsWindows(ws); }

    QStringList layers()
    {
        return rows(QStringLiteral("SELECT g.货品编码, SUM(l.数量), SUM(l.总额) FROM 库存序列表 AS l "
                                   "INNER JOIN 货品信息表 AS g ON g.ID = l.ID GROUP BY g.货品编码 ORDER BY g.货品编码"));
    }
    // The goods window as it opens: 货品编码|平均单价|库存总额 of every row its list shows.
    QStringList goodsWindow()
    {
        QStringList shown;
        whenModal<frmGoodMan>([&shown](frmGoodMan &w) {
            QAbstractItemModel *m = w.DBGrid->model();
            int code = -1, average = -1, value = -1;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString caption = m->headerData(c, Qt::Horizontal).toString();
                code = caption == QStringLiteral("货品编码") ? c : code;
                average = caption == QStringLiteral("平均单价") ? c : average;
                value = caption == QStringLiteral("库存总额") ? c : value;
            }
            for (int r = 0; r < m->rowCount(); ++r)
                shown << QStringList{m->index(r, code).data().toString(), m->index(r, average).data().toString(),
                                     m->index(r, value).data().toString()}
                             .join(QLatin1Char('|'));
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdExit")), Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuInfoMan_0")))
            return {QStringLiteral("not opened")};
        return shown;
    }
};

// A01: 10 at 5.00 and 10 at 6.00 (110.00); 12 sold take the first layer and 2 of the second (62.00),
// leaving 8 at 6.00. 4 more at 7.00 come in (76.00). The sale cancelled puts its 12 back at their
// cost: 24 worth 138.00. The later delivery corrected to 5 at 7.00: 25 worth 145.00, average 5.80.
// B01: 8 at 2.50, 3 moved to 三号库.
// The count: 23 A01 (2 short, taken off the oldest layer at 5.00: 10.00), B01 as booked in 一号库 and
// 3.5 in 三号库 (half over, at the average 2.50: 1.25). After it A01 is 23 worth 135.00, average
// 135 / 23 = 5.869565… = 5.8696; B01 8.5 worth 21.25 at 2.50.
TEST_F(StockMasterScenario, AMonthWithACancelAndACorrectionCountedReadsTheSameEverywhere)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("A01"), QStringLiteral("12"), {}, {}}}));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("B01"), QStringLiteral("3"), {}, QStringLiteral("三号库")}}));
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("7"), {}}}));
    ASSERT_EQ(goodsTotals(), (QStringList{"A01|76|6.3333", "B01|20|2.5"}));

    // The sale cancelled after the later delivery.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    ASSERT_EQ(records()->recordCount(), 0);
    ASSERT_EQ(goodsTotals(), (QStringList{"A01|138|5.75", "B01|20|2.5"}));

    // The later delivery corrected to 5.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01' AND 单价=7")));
    ui.clear();
    correctCurrentLine({{1, QStringLiteral("5")}});
    ASSERT_EQ(goodsTotals(), (QStringList{"A01|145|5.8", "B01|20|2.5"}));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|25", "B01|一号库|5", "B01|三号库|3"}));
    EXPECT_EQ(goodsWindow(), (QStringList{"A01|5.8|145", "B01|2.5|20"}));

    // The count: the book quantities are the stock.
    ASSERT_NO_FATAL_FAILURE(beginCount());
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|25|<null>|0|<null>", "B01|一号库|5|<null>|0|<null>",
                                        "B01|三号库|3|<null>|0|<null>"}));
    EXPECT_EQ(column(stock(), QStringLiteral("登记数量")), (QStringList{"25", "5", "3"}));
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("23")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("三号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("3.5")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));

    ui.clear();
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9101"));     // the gains' number
    ui.answerInput(QStringLiteral("9102"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.prompts, (QStringList{"请输入处理单号:", "请输入处理单号:"}));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|25|23|1|10", "B01|一号库|5|5|0|<null>", "B01|三号库|3|3.5|1|1.25"}));

    // The stock is what was counted, and every reader agrees with it.
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|23", "B01|一号库|5", "B01|三号库|3.5"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|135|5.8696", "B01|21.25|2.5"}));
    EXPECT_EQ(layers(), (QStringList{"A01|23|135", "B01|8.5|21.25"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理2次 价值:￥11.25元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("盈亏2项 总计:￥11.25元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    // 23 × 5.8696 = 135.0008 and 8.5 × 2.50 = 21.25: 156.2508.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥156.25元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsWindow(), (QStringList{"A01|5.8696|135", "B01|2.5|21.25"}));
    EXPECT_EQ(verification(), QStringList(5, QStringLiteral("检查结果:异常项0项. 0")));
    EXPECT_EQ(adjustment(QStringLiteral("A01")),
              (QStringList{"23.00|￥135.00|￥5.87|￥135.00", "23.00|￥135.00|￥5.87|￥135.00", "校验过程没有发现任何问题."}));
    EXPECT_EQ(adjustment(QStringLiteral("B01")),
              (QStringList{"8.50|￥21.25|￥2.50|￥21.25", "8.50|￥21.25|￥2.50|￥21.25", "校验过程没有发现任何问题."}));
}

} // namespace
} // namespace kv::test
