// The stock count of a business with several stores in the running program: goods received into
// one store and moved to others, the count typed into the check grid line by line, the gains and
// losses posted at their cost, the check looked up in 盘库记录管理, and duplicate goods merged while
// a kept check still holds lines of both. Every quantity and amount is worked out by hand.
#include "ScenarioFixture.h"

#include "core/frmTrack.h"
#include "maintenance/frmImports.h"
#include "platform/Values.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "support/TextPrinting.h"
#include "stockcheck/frmCheckMan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace kv::test {
namespace {

class CountScenario : public ScenarioFixture
{
protected:
    // Types a key into the count of the line of that goods code in 一号库 and leaves the cell open.
    void typeWithoutLeaving(const QString &code, Qt::Key key)
    {
        ASSERT_TRUE(toLine(code, QStringLiteral("一号库")));
        DataGrid *grid = window()->DBGrid(1);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(stock()->currentRow(), gridColumnCaptioned(grid, QStringLiteral("实际数量"))));
        QTest::keyClick(grid, key);
        bool open = false;
        for (QLineEdit *editor : grid->viewport()->findChildren<QLineEdit *>())
            open = open || editor->isVisible();
        ASSERT_TRUE(open) << "no cell editor opened";
    }
};

// Three stores: A01 received twice into 一号库 at 5.00 and 5.60 and moved in part to 二号库, B01
// received at 2.50 and moved in part to 三号库. The count finds one A01 short in 一号库, half an A01
// over in 二号库 and half a B01 short in 三号库; the gain is posted at the average price, the losses
// at the layers they consume, oldest first.
TEST_F(CountScenario, ACountOverThreeStoresPostsEachDifferenceAtItsCost)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("A01"), QStringLiteral("5"), QStringLiteral("5.6"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    ASSERT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥98.00元"))) << recordTotals().toStdString();
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("6"), {}, QStringLiteral("二号库")},
                                     {QStringLiteral("B01"), QStringLiteral("3"), {}, QStringLiteral("三号库")}}));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|9", "A01|二号库|6", "B01|一号库|5", "B01|三号库|3"}));
    ASSERT_EQ(goodsTotals(), (QStringList{"A01|78|5.2", "B01|20|2.5"}));

    ASSERT_NO_FATAL_FAILURE(beginCount());
    ui.clear();
    ASSERT_EQ(stock()->recordCount(), 4);
    EXPECT_EQ(stockTotals(), QStringLiteral("盘库4项"));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|9|<null>|0|<null>", "B01|一号库|5|<null>|0|<null>",
                                        "A01|二号库|6|<null>|0|<null>", "B01|三号库|3|<null>|0|<null>"}));

    // Counted as the user types them; B01 in 一号库 is as booked and filled with F7.
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("8")));
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("二号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("6.5")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("三号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("2.50")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|9|8|0|<null>", "B01|一号库|5|5|0|<null>",
                                        "A01|二号库|6|6.5|0|<null>", "B01|三号库|3|2.5|0|<null>"}));

    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9001"));     // the gains' number
    ui.answerInput(QStringLiteral("9002"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.prompts, (QStringList{"请输入处理单号:", "请输入处理单号:"}));
    EXPECT_EQ(program->view.StockViewKind, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='CheckMode'")), QStringList{"0"});

    // The gain of half an A01 at the average 78 / 15 = 5.20 is 2.60 and makes a layer at that price;
    // the lost A01 comes off the oldest layer at 5.00; the half B01 costs 1.25.
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|9|8|1|5", "B01|一号库|5|5|0|<null>", "A01|二号库|6|6.5|1|2.6",
                                        "B01|三号库|3|2.5|1|1.25"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.处理单号, r.货位, r.数量, r.单价, r.价值 FROM 处理记录表 AS r "
                                  "INNER JOIN 货品信息表 AS g ON g.ID = r.ID ORDER BY r.M_ID")),
              (QStringList{"A01|9001|二号库|0.5|5.2|2.6", "A01|9002|一号库|1|5|5", "B01|9002|三号库|0.5|2.5|1.25"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|8", "A01|二号库|6.5", "B01|一号库|5", "B01|三号库|2.5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, SUM(l.数量), SUM(l.数量 * l.单价) FROM 库存序列表 AS l "
                                  "INNER JOIN 货品信息表 AS g ON g.ID = l.ID GROUP BY g.货品编码 ORDER BY g.货品编码")),
              (QStringList{"A01|14.5|75.6", "B01|7.5|18.75"}));
    // 75.60 / 14.5 = 5.213793…
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|75.6|5.2138", "B01|18.75|2.5"}));
    EXPECT_EQ(program->view.GoodDir, 3);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理3次 价值:￥8.85元"))) << recordTotals().toStdString();

    // The differences view: three lines, each done and worth what was posted.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    ASSERT_EQ(stock()->recordCount(), 3);
    EXPECT_EQ(column(stock(), QStringLiteral("盈亏数量")), (QStringList{"-1", "0.5", "-0.5"}));
    EXPECT_EQ(column(stock(), QStringLiteral("盈亏金额")), (QStringList{"5", "2.6", "1.25"}));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("盈亏3项 总计:￥8.85元"))) << stockTotals().toStdString();

    // 盘库记录管理 lists the kept check as the current one, dated by its start.
    const QDateTime started = fromDbDate(db().scalar(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表")));
    const QString label = started.toString(QStringLiteral("yyyy年MM月dd日HH时mm分"));
    QStringList listed;
    QString current;
    bool setCurrentOn = true;
    whenModal<frmCheckMan>([&](frmCheckMan &w) {
        for (int i = 0; i < w.lstChecks->count(); ++i)
            listed << w.lstChecks->item(i)->text();
        current = w.lblCurrent->text();
        if (w.lstChecks->count() > 0) {
            const QRect r = w.lstChecks->visualItemRect(w.lstChecks->item(0));
            QTest::mouseClick(w.lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
        }
        setCurrentOn = w.cmbButton[2]->isEnabled();
        QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_1")));
    EXPECT_EQ(listed, QStringList{label});
    EXPECT_EQ(current, label);
    EXPECT_FALSE(setCurrentOn) << "the check shown is the current one";
    EXPECT_EQ(rows(QStringLiteral("SELECT State FROM 盘库索引表")), QStringList{"1"});
}


// A02 is A01 registered a second time under another model. Both are counted in a check that is
// kept while one loss is left open (its number prompt answered with nothing); the administrator
// then merges A02 into A01. The check keeps a line for every stock row it counted, now of A01, and
// the open loss is posted afterwards from the differences view at A01's oldest layer.
TEST_F(CountScenario, DuplicatesMergedUnderAKeptCheckKeepItsLinesAndTheOpenLossPostsLater)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 默认货位, "
                             "ITrans_ID, OTrans_ID, MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) "
                             "VALUES ('A02', '五金', '螺栓', 'M8X', '个', 6, '一号库', 1, 1, 1, 1, 1, 2)"));
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("A02"), QStringLiteral("4"), QStringLiteral("6"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A02"), QStringLiteral("1"), {}, QStringLiteral("二号库")}}));
    ASSERT_EQ(stockRows(), (QStringList{"A01|一号库|10", "A02|一号库|3", "A02|二号库|1"}));

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(stock()->recordCount(), 3);
    ASSERT_TRUE(toLine(QStringLiteral("A02"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("2")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));   // 填充实际数量(全部)
    ui.answer(MsgAnswer::Yes);
    ui.answerInput(QString());   // no number for the losses: they stay open
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(checkLines(), (QStringList{"A01|一号库|10|10|0|<null>", "A02|一号库|3|2|0|<null>", "A02|二号库|1|1|0|<null>"}));
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringList{"0"});

    // 合并货品编码: A02 and A01 collected with the picker, A01 the target.
    const auto pickNext = [](const QString &code) {
        whenModal<frmTrack>([code](frmTrack &d) {
            QAbstractItemModel *m = d.dbgTrack->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->index(r, c).data().toString() == code)
                        d.dbgTrack->setCurrentIndex(m->index(r, 0));
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
        });
    };
    QStringList merged;
    whenModal<frmCheckMan>([&](frmCheckMan &w) {
        for (const char *code : {"A02", "A01"}) {
            pickNext(QString::fromUtf8(code));
            QTest::mouseClick(w.cmbButton[0], Qt::LeftButton);
        }
        const QRect r = w.lstChecks->visualItemRect(w.lstChecks->item(w.lstChecks->count() - 1));
        QTest::mouseClick(w.lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmbButton[2], Qt::LeftButton);
        for (int i = 0; i < w.lstChecks->count(); ++i)
            merged << w.lstChecks->item(i)->text();
        QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOperCombine_0")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!货品编码合并成功!"));
    EXPECT_EQ(merged, QStringList{"A01"});
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|13", "A01|二号库|1"}));
    // 50 + 24 over 14: 5.285714…
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|74|5.2857", "B01|0|0"}));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|10|0|<null>", "A01|一号库|3|2|0|<null>", "A01|二号库|1|1|0|<null>"}));

    // The check's lines and its one open difference, now of A01.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_2")));
    EXPECT_EQ(column(stock(), QStringLiteral("货品编码")), (QStringList{"A01", "A01", "A01"}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    ASSERT_EQ(stock()->recordCount(), 1);
    EXPECT_EQ(column(stock(), QStringLiteral("货品编码")), QStringList{"A01"});
    EXPECT_EQ(column(stock(), QStringLiteral("盈亏数量")), QStringList{"-1"});

    // Posted by hand: 修改盈亏记录, then 自动盈亏匹配(单项) with its number.
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    stock()->setCurrentRow(0);
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_6"))->isEnabled());
    ui.answerInput(QStringLiteral("9003"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_6")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.处理单号, r.货位, r.数量, r.价值 FROM 处理记录表 AS r "
                                  "INNER JOIN 货品信息表 AS g ON g.ID = r.ID")),
              QStringList{"A01|9003|一号库|1|5"});
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|10|0|<null>", "A01|一号库|3|2|1|5", "A01|二号库|1|1|0|<null>"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|12", "A01|二号库|1"}));
    // 69 over 13: 5.307692…
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|69|5.3077", "B01|0|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(数量), SUM(数量 * 单价) FROM 库存序列表")), QStringList{"13|69"});
}

// A count corrected in the check grid and left in its cell: 结束盘库登记 chosen from the menu while
// the cell is still being edited saves the typed count first, and the difference it makes is
// posted with the others; a count the cell refuses keeps the check running.
TEST_F(CountScenario, ACountStillInItsCellWhenTheCheckEndsIsSavedAndPosted)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));   // 填充实际数量(全部)
    ASSERT_EQ(checkLines(), (QStringList{"A01|一号库|10|10|0|<null>", "B01|一号库|8|8|0|<null>"}));

    // A letter is no count: it is refused as the cell is saved, and the check goes on running.
    ASSERT_NO_FATAL_FAILURE(typeWithoutLeaving(QStringLiteral("B01"), Qt::Key_X));
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning) << ui.lastMessage().toStdString();
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='CheckMode'")), QStringList{"6"});
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|10|0|<null>", "B01|一号库|8|8|0|<null>"}));

    // Seven A01 found after all: typed over the filled count.
    ASSERT_NO_FATAL_FAILURE(typeWithoutLeaving(QStringLiteral("A01"), Qt::Key_7));
    ui.clear();
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9002"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|7|1|15", "B01|一号库|8|8|0|<null>"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 价值 FROM 处理记录表")), QStringList{"9002|3|15"});
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|7", "B01|一号库|8"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|35|5", "B01|16|2"}));
}

// 填充实际数量(全部) chosen while a count is still being typed into its cell: the typed count is the
// line's, and only the lines nobody counted take their booked quantity.
TEST_F(CountScenario, FillingAllKeepsACountStillInItsCell)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    ASSERT_NO_FATAL_FAILURE(typeWithoutLeaving(QStringLiteral("A01"), Qt::Key_7));
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|7|0|<null>", "B01|一号库|8|8|0|<null>"}));
    EXPECT_EQ(column(stock(), QStringLiteral("实际数量")), (QStringList{"7", "8"}));
}

// The running check's lines printed with the stock report.
class CountReportScenario : public CountScenario
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerReportsWindows(ws); }
    // Sends the program's prints into that file of the test's folder.
};

// 打印盘库报表 chosen while a count is still being typed into its cell: the count is the line's, in
// the check and on the report, instead of vanishing with the cell when the report reads the lines
// again.
TEST_F(CountReportScenario, PrintingTheCheckKeepsACountStillInItsCell)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    ASSERT_NO_FATAL_FAILURE(typeWithoutLeaving(QStringLiteral("A01"), Qt::Key_7));
    const QString pdf = printInto(QStringLiteral("check.pdf"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'盘库记录细目表'吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|7|0|<null>", "B01|一号库|8|<null>|0|<null>"}));
    EXPECT_EQ(column(stock(), QStringLiteral("实际数量")), (QStringList{"7", ""}));
    const QStringList lines = pdfLines(pdf);
    EXPECT_TRUE(lines.contains(QStringLiteral("A01 五金 螺栓 M8 一号库 10.00 7.00 个"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("B01 五金 螺母 M8 一号库 8.00 个"))) << lines.join(u'\n').toStdString();
}

// A count its line refuses (a letter where a quantity goes) is shown as the grid shows it when the
// cell is left, and no report is printed over it.
TEST_F(CountReportScenario, ACountTheLineRefusesPrintsNothing)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_NO_FATAL_FAILURE(typeWithoutLeaving(QStringLiteral("A01"), Qt::Key_X));
    const QString pdf = printInto(QStringLiteral("check.pdf"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("数据类型不匹配: [实际数量]"));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|<null>|0|<null>"}));
}

// The stock list of three stores exported to a workbook from 导出当前数据 → Excel 97, its rows then
// deleted by hand in the stock grid, and the workbook imported back into 库存数量表 through the
// import window: every row comes back with its quantity, and nothing else changes.
TEST_F(CountScenario, TheStockListExportedAndImportedBackRestoresEveryRow)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("3.5"), {}, QStringLiteral("二号库")},
                                     {QStringLiteral("B01"), QStringLiteral("0.25"), {}, QStringLiteral("三号库")}}));
    const QStringList before{"A01|一号库|6.5", "A01|二号库|3.5", "B01|一号库|7.75", "B01|三号库|0.25"};
    ASSERT_EQ(stockRows(), before);
    ASSERT_EQ(program->view.StockViewKind, 0);

    const QString workbook = folder.filePath(QStringLiteral("stock.xlsx"));
    answerFileDialog(workbook);
    ui.clear();
    ui.answer(MsgAnswer::No);    // 导出'…'吗? the record view
    ui.answer(MsgAnswer::Yes);   // the stock view
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDBNExcel7")));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜您!数据导出操作成功!"));
    ASSERT_TRUE(QFileInfo::exists(workbook));

    // Every stock row deleted by hand: 修改库存记录, then 删除库存记录 on each.
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    while (stock()->recordCount() > 0) {
        stock()->setCurrentRow(0);
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_0")));
    }
    ASSERT_TRUE(stockRows().isEmpty());

    QStringList targetFields;
    QString source;
    whenModal<frmImports>([&](frmImports &w) {
        auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
        target->setCurrentIndex(target->findText(QStringLiteral("库存数量表")));
        answerFileDialog(workbook);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdCmd_0")), Qt::LeftButton);
        source = w.findChild<QComboBox *>(QStringLiteral("cboSource"))->currentText();
        auto *targets = w.findChild<QListWidget *>(QStringLiteral("lstTarget"));
        auto *sources = w.findChild<QListWidget *>(QStringLiteral("lstSource"));
        for (int i = 0; i < targets->count(); ++i) {
            targets->setCurrentRow(i);   // the source field of the same name becomes current
            targetFields << targets->item(i)->text();
            if (sources->currentItem() && sources->currentItem()->text() == targets->item(i)->text())
                QTest::keyClick(sources, Qt::Key_Space);
        }
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdCmd_3")), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdCmd_5")), Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileImport")));
    EXPECT_TRUE(source.startsWith(QStringLiteral("库存"))) << source.toStdString();
    EXPECT_EQ(targetFields, (QStringList{"货品编码", "数量", "货位"}));
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("恭喜!数据导入成功!\r\n新增记录:\t4"))) << ui.lastMessage().toStdString();
    QStringList after = stockRows();
    after.sort();
    QStringList expected = before;
    expected.sort();
    EXPECT_EQ(after, expected);
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|50|5", "B01|20|2.5"}));
}

// The kit K01 (two A01 at 5.00 and one B01 at 2.00) received three times at 13.00: the 3.00 over the
// configured prices goes to B01, the last component. One kit moved to 二号库 moves its components;
// the count finds the B01 of 二号库 missing, and the check has lines for the components only. The
// loss, and a kit issued afterwards, take B01 off its one layer at its price, so the last B01 keeps
// what is left of the layer's value.
TEST_F(CountScenario, KitsReceivedMovedCountedAndIssuedKeepTheirComponentsValue)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 默认货位, Complex, "
                             "ITrans_ID, OTrans_ID, MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) "
                             "VALUES ('K01', '五金', '螺栓套装', 'M8', '套', 12, '一号库', 1, 1, 1, 1, 1, 1, 2)"));
    db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, g.ID, 2, 5 FROM 货品信息表 k, 货品信息表 g "
                             "WHERE k.货品编码='K01' AND g.货品编码='A01'"));
    db().exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, g.ID, 1, 2 FROM 货品信息表 k, 货品信息表 g "
                             "WHERE k.货品编码='K01' AND g.货品编码='B01'"));
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("K01"), QStringLiteral("3"), QStringLiteral("13"), {}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.数量, r.单价, r.总额 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.rowid")),
              (QStringList{"A01|6|5|30", "B01|3|2|9", "K01|3|13|39"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|30|5", "B01|9|3", "K01|0|0"}));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("K01"), QStringLiteral("1"), {}, QStringLiteral("二号库")}}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|4", "A01|二号库|2", "B01|一号库|2", "B01|二号库|1"}));

    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    EXPECT_EQ(column(stock(), QStringLiteral("货品编码")), (QStringList{"A01", "A01", "B01", "B01"}));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("二号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|4|4|0|<null>", "B01|一号库|2|2|0|<null>", "A01|二号库|2|2|0|<null>",
                                        "B01|二号库|1|0|1|2"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|4", "A01|二号库|2", "B01|一号库|2"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|30|5", "B01|7|3.5", "K01|0|0"}));

    // One kit issued from 一号库: two A01 at 5.00 and one B01 at 2.00 off the layers.
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("K01"), QStringLiteral("1"), QStringLiteral("15"), {}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.数量, r.进货价 FROM 出库记录表 r JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.rowid")),
              (QStringList{"A01|2|10", "B01|1|2", "K01|1|12"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|2", "A01|二号库|2", "B01|一号库|1"}));
    EXPECT_EQ(goodsTotals(), (QStringList{"A01|20|5", "B01|5|5", "K01|0|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, SUM(l.数量), SUM(l.总额) FROM 库存序列表 l JOIN 货品信息表 g ON g.ID = l.ID "
                                  "GROUP BY g.货品编码 ORDER BY g.货品编码")),
              (QStringList{"A01|4|20", "B01|1|5"}));
}

} // namespace
} // namespace kv::test
