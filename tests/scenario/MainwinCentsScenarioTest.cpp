// Deliveries at prices in cents and quantities with decimals, issues priced by the system from the
// oldest layers, one of them cancelled after a later one: every figure the main window shows (the
// grids, both status panels, the layers and the summed views) worked out by hand to the
// ten-thousandth and to the cent.
#include "ScenarioFixture.h"

#include "core/ViewSql.h"
#include "core/WorkingSettings.h"

namespace kv::test {
namespace {

class MainwinCentsScenario : public ScenarioFixture
{
protected:
    // The text the record grid shows for a field in the current row.
    QString shownRecordCell(const QString &field)
    {
        DataGrid *grid = window()->DBGrid(0);
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == field)
                return grid->model()->index(records()->currentRow(), c).data().toString();
        return QStringLiteral("no column %1").arg(field);
    }
    QStringList goodsValue() { return rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")); }
    QStringList issues() { return rows(QStringLiteral("SELECT 数量, 总额 FROM 出库记录表 ORDER BY ID")); }
    QStringList layers() { return rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 ORDER BY 时标, rowid")); }
};

TEST_F(MainwinCentsScenario, IssuesFromTwoLayersAndACancelAgreeToTheCent)
{
    // 3 at 3.33 = 9.99; 2.5 at 4.46 = 11.15.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.33")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2.5"), QStringLiteral("4.46")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表 ORDER BY ID")),
              (QStringList{"3|3.33|9.99", "2.5|4.46|11.15"}));
    // 9.99 + 11.15 = 21.14.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥21.14元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("5.5"));
    // Valued at the average price 21.14 / 5.5 = 3.8436: 5.5 x 3.8436 = 21.1398.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥21.14元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsValue(), QStringList{"21.14"});

    // 4 issued at cost: the 3 of the first layer (9.99) and 1 of the second (4.46) = 14.45.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    EXPECT_EQ(issues(), QStringList{"4|14.45"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥14.45元"))) << recordTotals().toStdString();
    EXPECT_EQ(shownRecordCell(QStringLiteral("总额")), QStringLiteral("14.45"));
    // 1.5 left of the second layer: 11.15 - 4.46 = 6.69.
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("1.5"));
    EXPECT_EQ(layers(), QStringList{"1.5|4.46|6.69"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥6.69元"))) << stockTotals().toStdString();
    EXPECT_EQ(goodsValue(), QStringList{"6.69"});

    // 1.2 more at 4.46 = 5.352, a value below the cent.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("1.2"), QString()));
    EXPECT_EQ(issues(), (QStringList{"4|14.45", "1.2|5.352"}));
    // 14.45 + 5.352 = 19.802.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥19.80元"))) << recordTotals().toStdString();
    // 6.69 - 5.352 = 1.338 for the 0.3 left.
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("0.3"));
    EXPECT_EQ(layers(), QStringList{"0.3|4.46|1.338"});
    EXPECT_EQ(goodsValue(), QStringList{"1.338"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥1.34元"))) << stockTotals().toStdString();

    // The first issue is cancelled after the second: its 3 at 3.33 and 1 at 4.46 come back before
    // the layer left, the 1 joined again to the 0.3 it was cut from (4.46 + 1.338 = 5.798).
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=4")));
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(issues(), QStringList{"1.2|5.352"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥5.35元"))) << recordTotals().toStdString();
    EXPECT_EQ(layers(), (QStringList{"3|3.33|9.99", "1.3|4.46|5.798"}));
    // 1.338 + 14.45 = 15.788 for 4.3; at 15.788 / 4.3 = 3.6716 that is 15.7879.
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("4.3"));
    EXPECT_EQ(goodsValue(), QStringList{"15.788"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥15.79元"))) << stockTotals().toStdString();

    // The next issue of 3.5 takes the 3 at 3.33 (9.99) and 0.5 at 4.46 (2.23) = 12.22.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("3.5"), QString()));
    EXPECT_EQ(issues(), (QStringList{"1.2|5.352", "3.5|12.22"}));
    // 5.352 + 12.22 = 17.572.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥17.57元"))) << recordTotals().toStdString();
    // 15.788 - 12.22 = 3.568 for the 0.8 left.
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("0.8"));
    EXPECT_EQ(goodsValue(), QStringList{"3.568"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥3.57元"))) << stockTotals().toStdString();

    // The layer left: 0.8 at 4.46 (5.798 - 2.23 = 3.568).
    EXPECT_EQ(layers(), QStringList{"0.8|4.46|3.568"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_1")));
    EXPECT_EQ(column(stock(), QStringLiteral("入库数量")), QStringList{"0.8"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("入库序列1项 总额:￥3.57元"))) << stockTotals().toStdString();

    // Summed by category: one class of each.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1类 总额:￥17.57元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("入库货品1种 总额:￥3.57元"))) << stockTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuNoneSum")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥3.57元"))) << stockTotals().toStdString();

    // The deliveries stay as they were; the second cannot be cancelled with 0.8 left of its 2.5.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥21.14元"))) << recordTotals().toStdString();
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=2.5")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:0.8 个."));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥21.14元"))) << recordTotals().toStdString();
    EXPECT_EQ(goodsValue(), QStringList{"3.568"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥3.57元"))) << stockTotals().toStdString();
}


// Last in, first out, with part of the stock moved to a second store: each issue from the first
// store takes the newest layers whatever store they were received for, the first issue cancelled
// after a later one puts its layer back as the newest, and the move cancelled brings the stock home.
class MainwinLastInCentsScenario : public MainwinCentsScenario
{
protected:
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='CostMode'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('CostMode', 0, '1')"));
    }
    QStringList stores()
    {
        return rows(QStringLiteral("SELECT 货位, 数量 FROM 库存数量表 WHERE 货品编码='A01' ORDER BY 货位"));
    }
    // The newest layer first, as they are taken.
    QStringList newestLayers() { return rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 ORDER BY 时标 DESC, rowid DESC")); }
};

TEST_F(MainwinLastInCentsScenario, IssuesTakeTheNewestLayersAndCancelsPutThemBack)
{
    // 4 at 2.50 = 10.00 and 3 at 2.70 = 8.10.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("2.5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("2.7")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥18.10元"))) << recordTotals().toStdString();
    EXPECT_EQ(goodsValue(), QStringList{"18.1"});

    // 2.5 moved to the second store: two stock rows at the average 18.10 / 7 = 2.5857.
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("2.5"), {}, QStringLiteral("二号库")}}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("调拨1次"))) << recordTotals().toStdString();
    EXPECT_EQ(stores(), (QStringList{"二号库|2.5", "一号库|4.5"}));
    // 4.5 x 2.5857 = 11.6356 (the tie to the even digit) and 2.5 x 2.5857 = 6.4642: 18.0998.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥18.10元"))) << stockTotals().toStdString();
    EXPECT_EQ(newestLayers(), (QStringList{"3|2.7|8.1", "4|2.5|10"}));

    // 1.2 issued from the first store: 1.2 of the newest layer at 2.70 = 3.24.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("1.2"), QString()));
    EXPECT_EQ(issues(), QStringList{"1.2|3.24"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥3.24元"))) << recordTotals().toStdString();
    EXPECT_EQ(newestLayers(), (QStringList{"1.8|2.7|4.86", "4|2.5|10"}));
    EXPECT_EQ(goodsValue(), QStringList{"14.86"});
    EXPECT_EQ(stores(), (QStringList{"二号库|2.5", "一号库|3.3"}));
    // At 14.86 / 5.8 = 2.5621: 3.3 x 2.5621 = 8.4549 and 2.5 x 2.5621 = 6.4052 (even): 14.8601.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥14.86元"))) << stockTotals().toStdString();

    // 2.3 more: the 1.8 left at 2.70 (4.86) and 0.5 at 2.50 (1.25) = 6.11.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("2.3"), QString()));
    EXPECT_EQ(issues(), (QStringList{"1.2|3.24", "2.3|6.11"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥9.35元"))) << recordTotals().toStdString();
    EXPECT_EQ(newestLayers(), QStringList{"3.5|2.5|8.75"});
    EXPECT_EQ(goodsValue(), QStringList{"8.75"});
    EXPECT_EQ(stores(), (QStringList{"二号库|2.5", "一号库|1"}));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥8.75元"))) << stockTotals().toStdString();

    // The first issue cancelled: its 1.2 at 2.70 comes back as the newest layer.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=1.2")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(issues(), QStringList{"2.3|6.11"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥6.11元"))) << recordTotals().toStdString();
    EXPECT_EQ(newestLayers(), (QStringList{"1.2|2.7|3.24", "3.5|2.5|8.75"}));
    EXPECT_EQ(goodsValue(), QStringList{"11.99"});
    EXPECT_EQ(stores(), (QStringList{"二号库|2.5", "一号库|2.2"}));
    // At 11.99 / 4.7 = 2.5511: 2.2 x 2.5511 = 5.6124 and 2.5 x 2.5511 = 6.3778 (even): 11.9902.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥11.99元"))) << stockTotals().toStdString();

    // 2 more: the 1.2 put back (3.24) and 0.8 at 2.50 (2.00) = 5.24.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("2"), QString()));
    EXPECT_EQ(issues(), (QStringList{"2.3|6.11", "2|5.24"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥11.35元"))) << recordTotals().toStdString();
    EXPECT_EQ(newestLayers(), QStringList{"2.7|2.5|6.75"});
    EXPECT_EQ(goodsValue(), QStringList{"6.75"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥6.75元"))) << stockTotals().toStdString();

    // The move cancelled: the 2.5 go back to the first store; the layers stay.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_2")));
    ASSERT_EQ(records()->recordCount(), 1);
    records()->setCurrentRow(0);
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("调拨0次"))) << recordTotals().toStdString();
    EXPECT_EQ(stores(), QStringList{"一号库|2.7"});
    EXPECT_EQ(newestLayers(), QStringList{"2.7|2.5|6.75"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥6.75元"))) << stockTotals().toStdString();

    // The second delivery cannot be cancelled: 2.7 are left of its 3.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=3")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:2.7 个."));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥18.10元"))) << recordTotals().toStdString();
    EXPECT_EQ(goodsValue(), QStringList{"6.75"});

    // Summed by category, the issues are one class of 4.3 for 11.35.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1类 总额:￥11.35元"))) << recordTotals().toStdString();
    EXPECT_EQ(column(records(), QStringLiteral("数量")), QStringList{"4.3"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1种 估价:￥6.75元"))) << stockTotals().toStdString();
}

// Without the automatic number formats the entry window posts prices and totals as typed, to the
// ten-thousandth: the same road with prices of four decimals.
class MainwinUnformattedCentsScenario : public MainwinCentsScenario
{
protected:
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='AutoFormat'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('AutoFormat', 0, '0')"));
    }
};

TEST_F(MainwinUnformattedCentsScenario, PricesOfFourDecimalsAgreeToTheTenThousandth)
{
    // 3 at 3.3333 = 9.9999; 2.5 at 4.4446 = 11.1115.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.3333")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2.5"), QStringLiteral("4.4446")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表 ORDER BY ID")),
              (QStringList{"3|3.3333|9.9999", "2.5|4.4446|11.1115"}));
    // 9.9999 + 11.1115 = 21.1114.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥21.11元"))) << recordTotals().toStdString();
    EXPECT_EQ(goodsValue(), QStringList{"21.1114"});
    // At 21.1114 / 5.5 = 3.8384: 21.1112.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥21.11元"))) << stockTotals().toStdString();

    // 4 at cost: 3 at 3.3333 (9.9999) and 1 at 4.4446 = 14.4445; 1.5 left at 11.1115 - 4.4446 = 6.6669.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    EXPECT_EQ(issues(), QStringList{"4|14.4445"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥14.44元"))) << recordTotals().toStdString();
    EXPECT_EQ(layers(), QStringList{"1.5|4.4446|6.6669"});
    EXPECT_EQ(goodsValue(), QStringList{"6.6669"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥6.67元"))) << stockTotals().toStdString();

    // 1.25 at 4.4446 = 5.55575, to the even 5.5558; 0.25 left at 6.6669 - 5.5558 = 1.1111.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("1.25"), QString()));
    EXPECT_EQ(issues(), (QStringList{"4|14.4445", "1.25|5.5558"}));
    // 14.4445 + 5.5558 = 20.0003.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥20.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(layers(), QStringList{"0.25|4.4446|1.1111"});
    EXPECT_EQ(goodsValue(), QStringList{"1.1111"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥1.11元"))) << stockTotals().toStdString();

    // The first issue cancelled: 3 at 3.3333 come back, and 1 at 4.4446 joined to the 0.25 it was
    // cut from (4.4446 + 1.1111 = 5.5557).
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=4")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(issues(), QStringList{"1.25|5.5558"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥5.56元"))) << recordTotals().toStdString();
    EXPECT_EQ(layers(), (QStringList{"3|3.3333|9.9999", "1.25|4.4446|5.5557"}));
    // 1.1111 + 14.4445 = 15.5556 for 4.25; at 3.6601 that is 15.5554.
    EXPECT_EQ(goodsValue(), QStringList{"15.5556"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥15.56元"))) << stockTotals().toStdString();

    // 3.5: 3 at 3.3333 (9.9999) and 0.5 at 4.4446 (2.2223) = 12.2222; 0.75 left at 3.3334.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("3.5"), QString()));
    EXPECT_EQ(issues(), (QStringList{"1.25|5.5558", "3.5|12.2222"}));
    // 5.5558 + 12.2222 = 17.778.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥17.78元"))) << recordTotals().toStdString();
    EXPECT_EQ(layers(), QStringList{"0.75|4.4446|3.3334"});
    EXPECT_EQ(goodsValue(), QStringList{"3.3334"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥3.33元"))) << stockTotals().toStdString();

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1类 总额:￥17.78元"))) << recordTotals().toStdString();
    EXPECT_EQ(column(records(), QStringLiteral("总额")), QStringList{"17.778"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1种 估价:￥3.33元"))) << stockTotals().toStdString();
}

// The first issue corrected from 4 to 3 after a later one: its layers come back and the corrected
// line takes the oldest of them again.
TEST_F(MainwinUnformattedCentsScenario, AnEarlierIssueCorrectedAfterALaterOneTakesItsLayersAgain)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.3333")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2.5"), QStringLiteral("4.4446")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("1.25"), QString()));
    ASSERT_EQ(issues(), (QStringList{"4|14.4445", "1.25|5.5558"}));

    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=4")));
    ASSERT_NO_FATAL_FAILURE(correctCurrentLine({{1, QStringLiteral("3")}}));
    // 3 at 3.3333 = 9.9999; the 1 at 4.4446 stays in stock beside the 0.25 it was cut from.
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 总额, 进货价 FROM 出库记录表 ORDER BY 总额")),
              (QStringList{"1.25|5.5558|5.5558", "3|9.9999|9.9999"}));
    EXPECT_EQ(layers(), QStringList{"1.25|4.4446|5.5557"});
    // 1.1111 + 14.4445 - 9.9999 = 5.5557.
    EXPECT_EQ(goodsValue(), QStringList{"5.5557"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("1.25"));
    // 5.5558 + 9.9999 = 15.5557.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥15.56元"))) << recordTotals().toStdString();
    // At 5.5557 / 1.25 = 4.4446: 5.5558 (4.44456 to the even 4.4446, times 1.25 = 5.55575, to the even 5.5558).
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥5.56元"))) << stockTotals().toStdString();
}

// Sales at typed prices against costs taken from the layers: the profit view's gross profit in the
// grid and the panel, a tax rate typed into the grid, the summed view and a sale cancelled.
class MainwinProfitCentsScenario : public MainwinCentsScenario
{
protected:
    void prepare(Database &db) override
    {
        sellFromTheSet(db);
    }
};

TEST_F(MainwinProfitCentsScenario, GrossProfitOfSalesAgainstLayerCostsToTheCent)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.33")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2.5"), QStringLiteral("4.46")));
    // 4 sold at 6.10 = 24.40, costing 3 x 3.33 + 1 x 4.46 = 14.45: 9.95 gross.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("6.1")));
    // 1.2 sold at 7.25 = 8.70, costing 1.2 x 4.46 = 5.352: 3.348 gross.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("1.2"), QStringLiteral("7.25")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表 ORDER BY ID")),
              (QStringList{"4|6.1|24.4|14.45", "1.2|7.25|8.7|5.352"}));
    // 24.40 + 8.70 = 33.10.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥33.10元"))) << recordTotals().toStdString();

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    EXPECT_EQ(column(records(), QStringLiteral("毛利润")), (QStringList{"9.95", "3.348"}));
    // 9.95 + 3.348 = 13.298.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出货2次 毛利:￥13.30元"))) << recordTotals().toStdString();

    // 170 per mille typed for the first sale: 9.95 x 170 / 1170 = 1.4457 of tax, 8.5043 left.
    click(QStringLiteral("mnuRateModi"));
    ASSERT_TRUE(program->view.RateEditMode) << ui.lastMessage().toStdString();
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=4")));
    DataGrid *grid = window()->DBGrid(0);
    ASSERT_NO_FATAL_FAILURE(typeIntoGridCell(grid, records()->currentRow(),
                                             gridColumnCaptioned(grid, QStringLiteral("增值税率(‰)")), QStringLiteral("170")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=4")));
    EXPECT_NEAR(records()->value(QStringLiteral("增值税")).toDouble(), 1.4457, 0.00005);
    EXPECT_NEAR(records()->value(QStringLiteral("纯利润")).toDouble(), 8.5043, 0.00005);
    EXPECT_EQ(shownRecordCell(QStringLiteral("增值税")), QStringLiteral("1.45"));
    EXPECT_EQ(shownRecordCell(QStringLiteral("纯利润")), QStringLiteral("8.50"));
    // The gross profit stays.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出货2次 毛利:￥13.30元"))) << recordTotals().toStdString();
    click(QStringLiteral("mnuRateModi"));

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出货1类 毛利:￥13.30元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuNoneSum")));

    // The first sale cancelled from the issues: 3.348 of gross profit is left.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=4")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥8.70元"))) << recordTotals().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出货1次 毛利:￥3.35元"))) << recordTotals().toStdString();
    // The stock is 5.5 - 1.2 = 4.3 worth 21.14 - 5.352 = 15.788.
    EXPECT_EQ(goodsValue(), QStringList{"15.788"});
}

// A document of two issue lines whose second is refused for want of stock: the first stays posted
// and is all the views and panels show; the window closed, the stock and its value are those of the
// first line alone.
TEST_F(MainwinCentsScenario, AnIssueDocumentWhoseSecondLineIsRefusedKeepsItsFirstLine)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.33")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2.5"), QStringLiteral("4.46")));
    expectRefusal = true;
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("A01"), QStringLiteral("3.5"), {}, {}},
                                     {QStringLiteral("A01"), QStringLiteral("2.25"), {}, {}}}));
    expectRefusal = false;
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals.first(), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:2 个."));
    // 3 at 3.33 and 0.5 at 4.46: 9.99 + 2.23 = 12.22; 2 left at 11.15 - 2.23 = 8.92.
    EXPECT_EQ(issues(), QStringList{"3.5|12.22"});
    EXPECT_EQ(column(records(), QStringLiteral("数量")), QStringList{"3.5"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥12.22元"))) << recordTotals().toStdString();
    EXPECT_EQ(layers(), QStringList{"2|4.46|8.92"});
    EXPECT_EQ(goodsValue(), QStringList{"8.92"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("2"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥8.92元"))) << stockTotals().toStdString();
}

} // namespace
} // namespace kv::test
