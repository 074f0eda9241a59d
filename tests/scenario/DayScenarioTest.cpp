// A working day of a small business in the running program: goods received and sold through the
// entry window, the records and the stock seen in the two grids and their totals, a sale cancelled,
// the stock counted and its difference posted, the set backed up and restored.
#include "ScenarioFixture.h"

#include <QHeaderView>

namespace kv::test {
namespace {

class DayScenario : public ScenarioFixture
{
};

TEST_F(DayScenario, ReceiveSellCancelAndCountAgreeInEveryView)
{
    // Two deliveries from the supplier.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(program->view.GoodDir, 0);
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), (QStringList{"A01", "B01"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥70.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("10"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("8"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥70.00元"))) << stockTotals().toStdString();

    // 4 A01 issued to the site; materials are issued at their cost: the price is left to the system.
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    EXPECT_EQ(program->view.GoodDir, 1);
    EXPECT_TRUE(action(QStringLiteral("mnuDir_1"))->isChecked());
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"A01"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥20.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("6"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥50.00元"))) << stockTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|30|5", "B01|20|2.5"}));

    // The sale is cancelled: its record, its stock and both totals go back.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_FALSE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库0次 总额:￥0.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("10"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥70.00元"))) << stockTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|50|5", "B01|20|2.5"}));

    // The evening's count: A01 one short, B01 as booked.
    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_EQ(stock()->recordCount(), 2);
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='A01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("9")));
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='B01'")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));   // 填充实际数量(单项)
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9002"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(program->view.StockViewKind, 2);
    EXPECT_EQ(program->view.GoodDir, 3);
    EXPECT_TRUE(action(QStringLiteral("mnuDir_3"))->isChecked());
    EXPECT_TRUE(action(QStringLiteral("mnuCheck_2"))->isChecked());
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"A01"});
    EXPECT_EQ(records()->value(QStringLiteral("数量")).toDouble(), 1.0);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理1次 价值:￥5.00元"))) << recordTotals().toStdString();

    // The stock quantities seen again from 查看 → 库存数量记录.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_EQ(program->view.StockViewKind, 0);
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("9"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("8"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥65.00元"))) << stockTotals().toStdString();

    // And the day's deliveries from 查看 → 入库记录.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), (QStringList{"A01", "B01"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥70.00元"))) << recordTotals().toStdString();
}


// The set backed up at noon, an afternoon's documents posted, then the noon state restored: every
// view, its totals and the next document number come from the restored set.
TEST_F(DayScenario, ARestoreBringsBackTheBackedUpStateInEveryView)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥50.00元"))) << recordTotals().toStdString();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuBackup_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));

    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("6"), QStringLiteral("5")));
    ASSERT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥120.00元"))) << recordTotals().toStdString();
    ASSERT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("16"));
    ASSERT_EQ(documentNumbers.size(), 3);

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRestore_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"A01"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥50.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("10"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QString());
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥50.00元"))) << stockTotals().toStdString();

    // The next document takes the number the second one took before the restore, and posts into the
    // restored set.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("3"), QStringLiteral("2")));
    ASSERT_EQ(documentNumbers.size(), 4);
    EXPECT_EQ(documentNumbers.at(3), documentNumbers.at(1));
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), (QStringList{"A01", "B01"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥56.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("3"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|50", "B01|6"}));
}


// A delivery of two lines, a move to the second store, an issue larger than the first store holds,
// the issue of what is there, and cancels of a move and of a delivery already issued.
TEST_F(DayScenario, MovesIssuesAndCancelsFollowTheStockOfEachPosition)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("20"), QStringLiteral("2"), {}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号 FROM 入库记录表 GROUP BY 入库单号")).size(), 1)
        << "both lines belong to one document";
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), (QStringList{"A01", "B01"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥90.00元"))) << recordTotals().toStdString();

    // 3 A01 moved to the second store.
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    EXPECT_EQ(program->view.GoodDir, 2);
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"A01"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 货位, 数量 FROM 库存数量表 ORDER BY 货品编码, 货位")),
              (QStringList{"A01|二号库|3", "A01|一号库|7", "B01|一号库|20"}));
    EXPECT_EQ(stock()->recordCount(), 3);
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥90.00元"))) << stockTotals().toStdString();

    // 8 A01 from the first store, which holds 7: refused, nothing changes.
    expectRefusal = true;
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("8"), QString()));
    expectRefusal = false;
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals.first(), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:7 个."));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringList{"0"});
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥90.00元"))) << stockTotals().toStdString();

    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("7"), QString()));
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"A01"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥35.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 货位, 数量 FROM 库存数量表 ORDER BY 货品编码, 货位")),
              (QStringList{"A01|二号库|3", "B01|一号库|20"}));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥55.00元"))) << stockTotals().toStdString();

    // The move is cancelled from 查看 → 调拨记录: the three go back to the first store.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_2")));
    ASSERT_EQ(records()->recordCount(), 1);
    records()->setCurrentRow(0);
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 货位, 数量 FROM 库存数量表 ORDER BY 货品编码, 货位")),
              (QStringList{"A01|一号库|3", "B01|一号库|20"}));
    EXPECT_EQ(column(stock(), QStringLiteral("货位")), (QStringList{"一号库", "一号库"}));

    // The delivery of A01, seven of which were issued since, is cancelled.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    // The first store holds only the three moved back: the cancel is refused and nothing changes.
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:3 个."));
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), (QStringList{"A01", "B01"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥90.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 货位, 数量 FROM 库存数量表 ORDER BY 货品编码, 货位")),
              (QStringList{"A01|一号库|3", "B01|一号库|20"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|15|5", "B01|40|2"}));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥55.00元"))) << stockTotals().toStdString();
}


// The quick stock query from the tools menu after a move: one store's stock, then, with the views
// summed by category, the stock of every store together.
TEST_F(DayScenario, TheStockQueryShowsOneStoreOrAllStoresAsTheViewsAreSummed)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    QStringList seen;
    entryAction = [&](frmInOut &w) {
        w.txtGoodInf[4]->setFocus();
        QTest::keyClicks(w.txtGoodInf[4], QStringLiteral("A01"));
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
        seen << w.cmbGoodInf[3]->currentText() + QLatin1Char('|') + w.txtGoodInf[1]->text() + QLatin1Char('|')
                    + w.txtGoodInf[2]->text() + QLatin1Char('|') + (w.cmbGoodInf[3]->isEnabled() ? u'1' : u'0');
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubQuery")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_0")));
    ASSERT_EQ(program->view.SummaryMode, 1);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubQuery")));
    EXPECT_EQ(program->view.SummaryMode, 1) << "the stock query leaves the summary on";
    // Store, stock, average price, and whether the store can be chosen.
    EXPECT_EQ(seen, (QStringList{"一号库|7.00|￥5.00|1", "全部|10.00|￥5.00|0"}));
}


// A delivery typed wrong is corrected through 修改当前登记: the entry window shows the record, the
// corrected line replaces it, and the views, the stock and the goods' value follow the correction.
TEST_F(DayScenario, AModifiedDeliveryReplacesTheRecordInEveryView)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    ASSERT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥70.00元"))) << recordTotals().toStdString();
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    const QString number = records()->value(QStringLiteral("入库单号")).toString();
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_1"))->isEnabled());

    QString shown;
    ui.clear();
    correctCurrentLine({{1, QStringLiteral("12")}, {2, QStringLiteral("4.5")}}, [&shown](frmInOut &w) {
        shown = w.windowTitle() + QLatin1Char('|') + w.txtGoodInf[4]->text() + QLatin1Char('|')
                + w.txtGoodInf[1]->text() + QLatin1Char('|') + w.txtGoodInf[2]->text();
    });
    EXPECT_EQ(shown, QStringLiteral("入库登记(修改)|A01|10.00|￥5.00"));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(workspace->posting.ModifyMode, 0);

    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.入库单号, r.数量, r.单价, r.总额 FROM 入库记录表 r "
                                  "JOIN 货品信息表 g ON g.ID=r.ID ORDER BY g.货品编码")),
              (QStringList{QStringLiteral("A01|%1|12|4.5|54").arg(number.toInt()), "B01|" + QString::number(number.toInt()) + "|8|2.5|20"}));
    EXPECT_EQ(records()->recordCount(), 2);
    ASSERT_TRUE(records()->hasCurrentRow());
    EXPECT_EQ(records()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
    EXPECT_EQ(records()->value(QStringLiteral("数量")).toDouble(), 12.0);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥74.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("12"));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥74.00元"))) << stockTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|54|4.5", "B01|20|2.5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 库存序列表 ORDER BY 单价")), (QStringList{"8|2.5", "12|4.5"}));
}


// The newest line of a delivery corrected in a view sorted by quantity: the corrected record moves
// to its new place and the grid goes with it, as it does for any other posted record.
TEST_F(DayScenario, ACorrectedNewestLineIsTheOneTheSortedViewStandsOn)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    DataGrid *grid = window()->DBGrid(0);
    int quantity = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnCaption(c) == QStringLiteral("数量"))
            quantity = c;
    ASSERT_GE(quantity, 0);
    grid->scrollTo(grid->model()->index(0, quantity));
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(quantity) + header->sectionSize(quantity) / 2,
                             header->height() / 2));
    ASSERT_EQ(column(records(), QStringLiteral("货品编码")), (QStringList{"B01", "A01"}));

    // B01 was written last; 12 of it sort it below A01.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='B01'")));
    ui.clear();
    correctCurrentLine({{1, QStringLiteral("12")}});
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();

    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), (QStringList{"A01", "B01"}));
    ASSERT_TRUE(records()->hasCurrentRow());
    EXPECT_EQ(records()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));
    EXPECT_EQ(records()->value(QStringLiteral("数量")).toDouble(), 12.0);
}


// An issue and a move corrected through 修改当前登记: each window shows its record with the number
// it was posted under, and the corrected quantity moves the stock of each store.
TEST_F(DayScenario, AModifiedIssueAndMoveChangeTheStockOfTheirStores)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    ASSERT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 库存数量表 ORDER BY 货位")), (QStringList{"二号库|3", "一号库|3"}));

    QStringList shown;
    QString quantity;
    entryAction = [&](frmInOut &w) {
        shown << w.windowTitle() + QLatin1Char('|') + w.txtGoodInf[0]->text() + QLatin1Char('|')
                     + w.txtGoodInf[4]->text() + QLatin1Char('|') + w.cmbGoodInf[3]->currentText() + QLatin1Char('|')
                     + w.txtGoodInf[1]->text() + QLatin1Char('|') + w.cmbGoodInf[6]->currentText();
        w.txtGoodInf[1]->setFocus();
        w.txtGoodInf[1]->selectAll();
        QTest::keyClicks(w.txtGoodInf[1], quantity);
        QTest::keyClick(w.txtGoodInf[1], Qt::Key_Tab);
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        if (w.isVisible())
            ADD_FAILURE() << "the correction was not posted: " << ui.lastMessage().toStdString();
    };
    // The move shown last is corrected to 5.
    ASSERT_EQ(program->view.GoodDir, 2);
    const QString moveNumber = records()->value(QStringLiteral("调拨单号")).toString();
    quantity = QStringLiteral("5");
    ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 库存数量表 ORDER BY 货位")), (QStringList{"二号库|5", "一号库|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 调拨单号, 数量 FROM 调拨记录表")), QStringList{QString::number(moveNumber.toInt()) + "|5"});

    // The issue, from 查看 → 出库记录, corrected to 2: 2 come back to the first store, at cost.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    const QString issueNumber = records()->value(QStringLiteral("出库单号")).toString();
    quantity = QStringLiteral("2");
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 库存数量表 ORDER BY 货位")), (QStringList{"二号库|5", "一号库|3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 总额, 进货价 FROM 出库记录表")),
              QStringList{QString::number(issueNumber.toInt()) + "|2|10|10"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"40"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥10.00元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥40.00元"))) << stockTotals().toStdString();

    const auto shownNumber = [](const QString &n) { return QStringLiteral("%1").arg(n.toInt(), 7, 10, QLatin1Char('0')); };
    EXPECT_EQ(shown, (QStringList{"库内调拨(修改)|" + shownNumber(moveNumber) + "|A01|一号库|3.00|二号库",
                                  "出库登记(修改)|" + shownNumber(issueNumber) + "|A01|一号库|4.00|城西工地"}));
}


// A loss found by the evening's count is cancelled from the processing records: the stock comes
// back and the check line is open again in the gain-and-loss view.
TEST_F(DayScenario, ACancelledCheckLossReopensItsCheckLine)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='A01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("7")));
    ui.answer(MsgAnswer::Yes);
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(rows(QStringLiteral("SELECT 处理完毕, 盈亏金额 FROM 盘库记录表")), QStringList{"1|15"});
    ASSERT_EQ(program->view.GoodDir, 3);
    ASSERT_EQ(records()->recordCount(), 1);
    records()->setCurrentRow(0);
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("mnuCancel_1"))->isEnabled()) << "processing records are not modified";

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理0次 价值:￥0.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表")), QStringList{"A01|10"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"50|5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理完毕, 盈亏金额 FROM 盘库记录表")), QStringList{"0|<null>"});

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    EXPECT_EQ(program->view.StockViewKind, 3);
    ASSERT_EQ(column(stock(), QStringLiteral("货品编码")), QStringList{"A01"});
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='A01'")));
    EXPECT_FALSE(stock()->value(QStringLiteral("处理完毕")).toBool());
    EXPECT_EQ(stock()->value(QStringLiteral("盈亏数量")).toDouble(), -3.0);
    EXPECT_TRUE(totalsShow(4, QStringLiteral("盈亏1项 总计:￥0.00元"))) << stockTotals().toStdString();
}


// New goods registered from the toolbar's 货品登记 button, then received by its code alone: the
// delivery takes the registered price and store, and both views show the new goods.
TEST_F(DayScenario, GoodsRegisteredFromTheToolbarAreReceivedByTheirCode)
{
    QAction *button = program->menus()->toolButton(QStringLiteral("Creat"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QWidget *creat = nullptr;
    for (QToolBar *bar : window()->findChildren<QToolBar *>())
        if (QWidget *w = bar->widgetForAction(button))
            creat = w;
    ASSERT_NE(creat, nullptr);
    QString title;
    entryAction = [&](frmInOut &w) {
        title = w.windowTitle();
        w.txtGoodInf[4]->setFocus();
        QTest::keyClicks(w.txtGoodInf[4], QStringLiteral("C01"));
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_Tab);
        const char *texts[] = {"五金", "垫圈", "M8", "一号库", "个"};
        for (int i = 0; i < 5; ++i) {
            QLineEdit *edit = w.cmbGoodInf[i]->lineEdit();
            if (!edit) {
                ADD_FAILURE() << "combo " << i << " takes no typing";
                continue;
            }
            w.cmbGoodInf[i]->setFocus();
            edit->selectAll();
            typeText(edit, QString::fromUtf8(texts[i]));
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        // Nothing in stock yet (the zero quantity is confirmed), bought at 1.20.
        for (const auto &[box, text] : {std::pair{1, QStringLiteral("0")}, std::pair{2, QStringLiteral("1.2")}}) {
            w.txtGoodInf[box]->setFocus();
            w.txtGoodInf[box]->selectAll();
            QTest::keyClicks(w.txtGoodInf[box], text);
            QTest::keyClick(w.txtGoodInf[box], Qt::Key_Tab);
        }
        ui.answer(MsgAnswer::Yes);   // 对不起!您确定数量为零吗?
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        if (w.isVisible())
            ADD_FAILURE() << "the goods were not registered: " << ui.lastMessage().toStdString();
    };
    QTest::mouseClick(creat, Qt::LeftButton);
    entryAction = {};
    EXPECT_EQ(title, QStringLiteral("货品登记"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 类别, 名称, 型号, 单位, 默认货位, 入库单价 FROM 货品信息表 WHERE 货品编码='C01'")),
              QStringList{"五金|垫圈|M8|个|一号库|1.2"});

    // The new goods have no supplier or handler of their own yet: those are chosen on the line.
    ASSERT_NO_FATAL_FAILURE(
        post(0, {{QStringLiteral("C01"), QStringLiteral("10"), QString(), QStringLiteral("华东五金"), QStringLiteral("张三")}}));
    EXPECT_EQ(column(records(), QStringLiteral("货品编码")), QStringList{"C01"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥12.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("C01")), QStringLiteral("10"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 库存数量表")), QStringList{"一号库|10"});
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥12.00元"))) << stockTotals().toStdString();
}

} // namespace
} // namespace kv::test
