// Deliveries at prices in cents and quantities with decimals, issues priced by the system from the
// oldest layers, one of them cancelled after a later one: every figure the main window shows (the
// grids, both status panels, the layers and the summed views) worked out by hand to the
// ten-thousandth and to the cent.
#include "ScenarioFixture.h"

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
    QStringList layers() { return rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 ORDER BY 时标")); }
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

} // namespace
} // namespace kv::test
