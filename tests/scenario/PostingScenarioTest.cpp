// Deliveries at two prices in cents, a sale that takes from both cost layers, a move to a second
// store and the sale and a delivery cancelled afterwards, all typed into the running program: the
// records, the stock grid, both status panels, the goods' values and the tax and profit totals are
// compared with figures worked out by hand, to the cent (to the ten-thousandth where four decimals
// are kept).
#include "ScenarioFixture.h"

#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "query/frmTotalMan.h"
#include "reports/ui/ReportsWindows.h"

#include <QLabel>
#include <QPushButton>

namespace kv::test {
namespace {

class PostingScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerReportsWindows(ws); }
    // Sales mode (the price of a sale typed), A01 taxed at 170 ‰, layers taken by the cost mode of
    // the fixture.
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='CostMode'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('CostMode', 0, ?)"),
                {QString::number(costMode())});
        db.exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率=170 WHERE 货品编码='A01'"));
        sellFromTheSet(db);
    }
    virtual int costMode() const { return 0; }

    QStringList goodsA01() { return rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='A01'")); }
    QStringList positionsA01()
    {
        return rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 WHERE ID=(SELECT ID FROM 货品信息表 "
                                   "WHERE 货品编码='A01') ORDER BY 数量 DESC, rowid"));
    }
    QStringList layersA01()
    {
        return rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 WHERE ID=(SELECT ID FROM 货品信息表 "
                                   "WHERE 货品编码='A01') ORDER BY 时标, rowid"));
    }
    // 撤消当前登记 of the record view's line that the criterion finds, the question answered yes.
    void cancelLine(const QString &criterion)
    {
        ASSERT_TRUE(records()->findFirst(criterion)) << criterion.toStdString();
        ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
    }

    // The part both cost modes share: two deliveries of A01, 3 at 3.33 (9.99) from the supplier of
    // the goods and 4 at 2.57 (10.28) from a new one whose name holds quotes and wildcards.
    void deliverTwice()
    {
        ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("3.33"), {}}}));
        ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("2.57"),
                                          QStringLiteral("O'Neil_5%[A]\"商行\"")}}));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT r.数量, r.单价, r.总额, c.客户名称 FROM 入库记录表 r JOIN 客户信息表 c "
                                      "ON c.Cus_ID=r.Sup_ID ORDER BY r.rowid")),
                  (QStringList{"3|3.33|9.99|华东五金", "4|2.57|10.28|O'Neil_5%[A]\"商行\""}));
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 客户信息表 WHERE Supplier<>0")), QStringList{"2"});
        EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥20.27元"))) << recordTotals().toStdString();
        EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("7"));
        // 20.27 over 7 is 2.895714…; the stock is valued at 7 × 2.8957 = 20.2699.
        EXPECT_EQ(goodsA01(), QStringList{"20.27|2.8957"});
        EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥20.27元"))) << stockTotals().toStdString();
    }
    // 1 A01 moved from 一号库 to 二号库: the quantities split, the values stay.
    void moveOne(const QString &value)
    {
        ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("1"), {}, QStringLiteral("二号库")}}));
        EXPECT_EQ(positionsA01(), (QStringList{"一号库|1", "二号库|1"}));
        EXPECT_EQ(goodsA01().value(0).section(u'|', 0, 0), value);
    }
};

class PostingScenarioLifo : public PostingScenario
{
protected:
    int costMode() const override { return 1; }
};

TEST_F(PostingScenario, FirstInFirstOutCostsFollowedThroughSaleMoveAndCancels)
{
    ASSERT_NO_FATAL_FAILURE(deliverTwice());

    // 5 sold at 6.50 (32.50): the 3 at 3.33 (9.99) and 2 of the 4 at 2.57 (5.14) leave, cost 15.13.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("5"), QStringLiteral("6.5")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价, [增值税率(‰)], 备注 FROM 出库记录表")),
              QStringList{"5|6.5|32.5|15.13|170|3.33,3,9.99;2.57,2,5.14"});
    EXPECT_EQ(column(records(), QStringLiteral("备注")), QStringList{"3.33,3,9.99;2.57,2,5.14"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥32.50元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("2"));
    EXPECT_EQ(layersA01(), QStringList{"2|2.57|5.14"});
    EXPECT_EQ(goodsA01(), QStringList{"5.14|2.57"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥5.14元"))) << stockTotals().toStdString();
    // Profit 32.50 − 15.13 = 17.37; its tax 17.37 × 170 / 1170 = 2.523846… (2.5238); net 14.8462.
    EXPECT_EQ(rows(QStringLiteral("SELECT 出货价, 毛利润, 增值税, 纯利润 FROM 利润核算表")),
              QStringList{"32.5|17.37|2.5238|14.8462"});
    EXPECT_EQ(taxAndProfit(), QStringLiteral("￥15.13\n\n￥32.50\n\n￥17.37\n\n￥2.52\n\n￥14.85\n\n"));

    ASSERT_NO_FATAL_FAILURE(moveOne(QStringLiteral("5.14")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥5.14元"))) << stockTotals().toStdString();

    // The sale cancelled after the move: its 5 come back to 一号库, both layers as they were.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_NO_FATAL_FAILURE(cancelLine(QStringLiteral("数量=5")));
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库0次 总额:￥0.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(positionsA01(), (QStringList{"一号库|6", "二号库|1"}));
    EXPECT_EQ(layersA01(), (QStringList{"3|3.33|9.99", "4|2.57|10.28"}));
    EXPECT_EQ(goodsA01(), QStringList{"20.27|2.8957"});
    // 6 × 2.8957 + 1 × 2.8957 = 20.2699.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥20.27元"))) << stockTotals().toStdString();

    // Then the first delivery cancelled: its 3 leave 一号库 with its own layer, 9.99 of the value.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_NO_FATAL_FAILURE(cancelLine(QStringLiteral("单价=3.33")));
    EXPECT_EQ(column(records(), QStringLiteral("单价")), QStringList{"2.57"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥10.28元"))) << recordTotals().toStdString();
    EXPECT_EQ(positionsA01(), (QStringList{"一号库|3", "二号库|1"}));
    EXPECT_EQ(layersA01(), QStringList{"4|2.57|10.28"});
    EXPECT_EQ(goodsA01(), QStringList{"10.28|2.57"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥10.28元"))) << stockTotals().toStdString();
}

TEST_F(PostingScenarioLifo, LastInFirstOutCostsFollowedThroughSaleMoveAndCancels)
{
    ASSERT_NO_FATAL_FAILURE(deliverTwice());

    // 5 sold at 6.50: the 4 at 2.57 (10.28) and 1 of the 3 at 3.33 (3.33) leave, cost 13.61.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("5"), QStringLiteral("6.5")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价, 备注 FROM 出库记录表")),
              QStringList{"5|6.5|32.5|13.61|2.57,4,10.28;3.33,1,3.33"});
    EXPECT_EQ(layersA01(), QStringList{"2|3.33|6.66"});
    EXPECT_EQ(goodsA01(), QStringList{"6.66|3.33"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥6.66元"))) << stockTotals().toStdString();
    // Profit 32.50 − 13.61 = 18.89; tax 18.89 × 170 / 1170 = 2.744700… (2.7447); net 16.1453.
    EXPECT_EQ(rows(QStringLiteral("SELECT 出货价, 毛利润, 增值税, 纯利润 FROM 利润核算表")),
              QStringList{"32.5|18.89|2.7447|16.1453"});
    EXPECT_EQ(taxAndProfit(), QStringLiteral("￥13.61\n\n￥32.50\n\n￥18.89\n\n￥2.74\n\n￥16.15\n\n"));

    ASSERT_NO_FATAL_FAILURE(moveOne(QStringLiteral("6.66")));

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_NO_FATAL_FAILURE(cancelLine(QStringLiteral("数量=5")));
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_EQ(positionsA01(), (QStringList{"一号库|6", "二号库|1"}));
    EXPECT_EQ(goodsA01(), QStringList{"20.27|2.8957"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥20.27元"))) << stockTotals().toStdString();

    // The second delivery cancelled: its 4 at 2.57 leave, 10.28 of the value; 3 at 3.33 stay.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_NO_FATAL_FAILURE(cancelLine(QStringLiteral("单价=2.57")));
    EXPECT_EQ(column(records(), QStringLiteral("单价")), QStringList{"3.33"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥9.99元"))) << recordTotals().toStdString();
    EXPECT_EQ(positionsA01(), (QStringList{"一号库|2", "二号库|1"}));
    EXPECT_EQ(layersA01(), QStringList{"3|3.33|9.99"});
    EXPECT_EQ(goodsA01(), QStringList{"9.99|3.33"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥9.99元"))) << stockTotals().toStdString();
}

// Goods whose model was left empty in the goods window, which stores Null there, with an opening
// stock of 10 at 2.50 in 一号库: the count finds one short, its loss is posted at the cost of the
// layer and cancelled again from the record view, like that of any other goods.
class PostingScenarioEmptyModel : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 平均单价, 库存总额, 默认货位) "
                               "VALUES ('C01', '五金', '钉', NULL, '盒', 2.5, 2.5, 25, '一号库')"));
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='C01'"));
        db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一号库', 10)"), {id});
        db.exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, 10, 2.5, 25, '2024-01-02 09:00:00')"),
                {id});
    }
};

TEST_F(PostingScenarioEmptyModel, TheCountedLossOfGoodsWithoutModelIsPostedAndCancelled)
{
    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='C01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("9")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9002"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    for (const auto &m : ui.messages)
        EXPECT_FALSE(m.text.contains(QStringLiteral("对不起"))) << m.text.toStdString();

    // One short at the layer's 2.50: 22.50 of the 25.00 stay, the average stays 2.50.
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.处理单号, r.货位, r.数量, r.单价, r.价值 FROM 处理记录表 AS r "
                                  "INNER JOIN 货品信息表 AS g ON g.ID = r.ID")),
              QStringList{"C01|9002|一号库|1|2.5|2.5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表")), QStringList{"一号库|9"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表")), QStringList{"9|2.5|22.5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='C01'")), QStringList{"22.5|2.5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理完毕, 盈亏金额 FROM 盘库记录表")), QStringList{"1|2.5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringList{"3"}) << "no goods registered anew";
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理1次 价值:￥2.50元"))) << recordTotals().toStdString();

    // The loss cancelled from the record view: the 10 at 2.50 are back and the line is open again.
    ASSERT_EQ(program->view.GoodDir, 3);
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='C01'")));
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    for (const auto &m : ui.messages)
        EXPECT_FALSE(m.text.contains(QStringLiteral("对不起"))) << m.text.toStdString();
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表")), QStringList{"一号库|10"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表")), QStringList{"10|2.5|25"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='C01'")), QStringList{"25|2.5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理完毕, 盈亏金额 FROM 盘库记录表")), QStringList{"0|<null>"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理0次 价值:￥0.00元"))) << recordTotals().toStdString();
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A delivery typed as two lines of A01 at one price, each line then cancelled from the record grid:
// the line clicked first, whichever it is, takes its quantity off its own cost layer, so the other
// line can still be cancelled under strict control, and nothing of the delivery is left.
struct TwoLines
{
    const char *name;
    int costMode;
    const char *first;    // quantity of the first line
    const char *second;   // quantity of the second line
    bool firstLineFirst;  // the first line is cancelled first
};

class TwoLineDeliveryScenario : public PostingScenario, public ::testing::WithParamInterface<TwoLines>
{
protected:
    int costMode() const override { return GetParam().costMode; }
    void prepare(Database &db) override
    {
        PostingScenario::prepare(db);
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='CancelStrict'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('CancelStrict', 0, '0')"));
    }
    // Clicks the record grid's row that shows this quantity, then 撤消当前登记 with the question
    // answered yes.
    void cancelRowShowing(const QString &quantity)
    {
        DataGrid *grid = window()->DBGrid(0);
        int quantityColumn = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == QStringLiteral("数量"))
                quantityColumn = c;
        ASSERT_GE(quantityColumn, 0);
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, quantityColumn).data().toString().toDouble() == quantity.toDouble())
                row = r;
        ASSERT_GE(row, 0) << quantity.toStdString();
        grid->setFocus();
        grid->scrollTo(grid->model()->index(row, quantityColumn));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, quantityColumn)).center());
        ASSERT_EQ(records()->value(QStringLiteral("数量")).toDouble(), quantity.toDouble());
        ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
        EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    }
    static QString layer(const char *quantity)
    {
        return QStringLiteral("%1|5|%2").arg(QString::fromLatin1(quantity)).arg(5 * atoi(quantity));
    }
};

TEST_P(TwoLineDeliveryScenario, EachLineIsCancelledOffItsOwnLayer)
{
    const TwoLines &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QString::fromLatin1(c.first), QStringLiteral("5"), {}},
                                     {QStringLiteral("A01"), QString::fromLatin1(c.second), QStringLiteral("5"), {}}}));
    ASSERT_EQ(layersA01(), (QStringList{layer(c.first), layer(c.second)}));

    const char *cancelledFirst = c.firstLineFirst ? c.first : c.second;
    const char *cancelledLast = c.firstLineFirst ? c.second : c.first;
    ASSERT_NO_FATAL_FAILURE(cancelRowShowing(QString::fromLatin1(cancelledFirst)));
    EXPECT_EQ(layersA01(), QStringList{layer(cancelledLast)});
    ASSERT_NO_FATAL_FAILURE(cancelRowShowing(QString::fromLatin1(cancelledLast)));

    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_TRUE(layersA01().isEmpty());
    EXPECT_TRUE(positionsA01().isEmpty());
    EXPECT_EQ(goodsA01().value(0).section(u'|', 0, 0), QStringLiteral("0"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库0次 总额:￥0.00元"))) << recordTotals().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    CostModesAndOrders, TwoLineDeliveryScenario,
    ::testing::Values(TwoLines{"FirstInFirstOutFirstLineFirst", 0, "1", "3", true},
                      TwoLines{"FirstInFirstOutSecondLineFirst", 0, "3", "1", false},
                      TwoLines{"LastInFirstOutSecondLineFirst", 1, "3", "1", false},
                      TwoLines{"LastInFirstOutFirstLineFirst", 1, "1", "3", true}),
    [](const ::testing::TestParamInfo<TwoLines> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
