// A month of a small store worked by hand: two deliveries at two prices, an issue that takes from
// both cost layers, a move to the second store; then every figure the user reads of it, in the
// panels, the printed month and stock reports, the summaries and the document brief, is the one
// worked out below to the cent.
#include "ScenarioFixture.h"

#include "core/RegistrySettings.h"
#include "core/SystemPasswords.h"
#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "options/BillNoStyle.h"
#include "options/Options.h"
#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "platform/ScriptedUserService.h"
#include "platform/print/PrinterState.h"
#include "query/frmDataGrid.h"
#include "reports/ReportPrinter.h"
#include "reports/frmAdvantage.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "stockcheck/CheckRecords.h"
#include "support/PdfText.h"
#include "support/ui/ShownRows.h"
#include "support/ui/Typing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QFile>
#include <QPlainTextEdit>
#include <algorithm>

namespace kv::test {
namespace {

class ReportsScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override { registerReportsWindows(ws); }

    // The printed text without its blanks and line ends (pdftotext spaces columns as it likes).
    static QString printedRun(const QString &pdf)
    {
        QString text = pdfText(pdf);
        text.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
        return text;
    }
    // 打印月报表 for this month, the date typed into the date window.
    bool printMonthReport(const QString &pdf)
    {
        const QDate today = QDate::currentDate();
        whenModal<frmSearch>([today](frmSearch &d) {
            d.txtSearch[0]->setText(QString::number(today.year()));
            d.txtSearch[1]->setText(QString::number(today.month()));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuSubPrint_1")))
            return false;
        return QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000);
    }
    // A summary of the tools menu: 执行查询吗? answered, the result window's caption, headings and
    // rows read (the rows sorted), the window closed.
    QStringList summary(const QString &command, QString &caption)
    {
        QStringList rows;
        caption.clear();
        ui.answer(MsgAnswer::Yes);
        whenModal<frmDataGrid>([&caption, &rows](frmDataGrid &w) {
            caption = w.windowTitle();
            rows = headingsAndSortedRows(*w.grid()->model());
            w.close();
        });
        if (!clickEntry(command) || !QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000))
            return {QStringLiteral("no result: ") + ui.lastMessage()};
        return rows;
    }
};

// The month, worked by hand (first in, first out; the issue priced at its cost):
//
//   stock-in 1   A01 螺栓 10 × 5.10 = 51.00     B01 螺母 7 × 2.35 = 16.45     document 67.45
//   stock-in 2   A01 螺栓 10 × 5.30 = 53.00                                  document 53.00
//   stock-out    A01 15: layer 1 whole (51.00) and 5 of layer 2 (26.50): cost 77.50,
//                unit price 77.50 / 15 = 5.1667 to four decimals, 总额 77.50
//   transfer     B01 3 from 一号库 to 二号库
//
// Left: A01 5 in 一号库 at 5.30 (26.50); B01 4 in 一号库 and 3 in 二号库 at 2.35 (9.40 and
// 7.05): three stock rows worth 42.95.
TEST_F(ReportsScenario, AMonthOfDeliveriesAnIssueAndAMoveReadsTheSameInEveryReport)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.10"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("7"), QStringLiteral("2.35"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.30")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("15"), QString()));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("B01"), QStringLiteral("3"), {}, QStringLiteral("二号库")}}));
    ASSERT_EQ(documentNumbers.size(), 4);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表")), QStringList{"15|5.1667|77.5|77.5"});

    // The stock-out view: its panel and the brief of its document.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥77.50元"))) << recordTotals().toStdString();
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    EXPECT_EQ(documentBrief(), QStringLiteral("出库单号:") + documentNumbers.at(2)
                               + QStringLiteral("\r\n\r\n记录数量:1\r\n\r\n金额共计:￥77.50")
                               + QStringLiteral("\r\n-------------------\r\n您想查看单据细目吗?"));

    // The profit view: the issue at its cost earns nothing.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出货1次 毛利:￥0.00元"))) << recordTotals().toStdString();

    // The stock-in view of the month and its printed report: every line, and the panel's totals
    // as the closing line.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥120.45元"))) << recordTotals().toStdString();
    QString pdf = printInto(QStringLiteral("month.pdf"));
    ASSERT_TRUE(printMonthReport(pdf)) << ui.lastMessage().toStdString();
    QString printed = printedRun(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("入库登记月报表"))) << printed.toStdString();
    for (const char *line : {"A01螺栓M8个10.005.1051.00", "B01螺母M8个7.002.3516.45", "A01螺栓M8个10.005.3053.00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(line))) << line << "\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("入库3次总额:￥120.45元"))) << printed.toStdString();

    // The summaries of the stock-in view's month.
    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_0"), caption),
              (QStringList{QStringLiteral("供货单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("华东五金 小计:￥120.45|五金|螺栓|M8|20.00|个|￥104.00"),
                           QStringLiteral("华东五金 小计:￥120.45|五金|螺母|M8|7.00|个|￥16.45")}));
    EXPECT_EQ(caption, QStringLiteral("入库登记月供货单位汇总"));
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_2"), caption),
              (QStringList{QStringLiteral("姓名|进货总额"), QStringLiteral("张三|￥120.45")}));
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (QStringList{QStringLiteral("入库单号|笔数|小计金额"), documentNumbers.at(0) + QStringLiteral("|2|￥67.45"),
                           documentNumbers.at(1) + QStringLiteral("|1|￥53.00")}));
    EXPECT_EQ(caption, QStringLiteral("入库登记月单据汇总"));

    // The stock view and its printed report.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥42.95元"))) << stockTotals().toStdString();
    pdf = printInto(QStringLiteral("stock.pdf"));
    ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'库存数量细目表'吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    printed = printedRun(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("库存数量细目表"))) << printed.toStdString();
    for (const char *line : {"A01五金螺栓M8个一号库5.005.3026.50", "B01五金螺母M8个一号库4.002.359.40",
                             "B01五金螺母M8个二号库3.002.357.05"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(line))) << line << "\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("库存3项估价:￥42.95元"))) << printed.toStdString();

    // The issue corrected afterwards to 12: layer 1 whole (51.00) and 2 of layer 2 (10.60), cost
    // 61.60 at 61.60 / 12 = 5.1333. A01 keeps 8 at 5.30 (42.40); the stock is worth 58.85.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ASSERT_NO_FATAL_FAILURE(correctCurrentLine({{1, QStringLiteral("12")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表")), QStringList{"12|5.1333|61.6|61.6"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥61.60元"))) << recordTotals().toStdString();
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_1"), caption),
              (QStringList{QStringLiteral("领料单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("城西工地 小计:￥61.60|五金|螺栓|M8|12.00|个|￥61.60")}));
    pdf = printInto(QStringLiteral("issues.pdf"));
    ASSERT_TRUE(printMonthReport(pdf)) << ui.lastMessage().toStdString();
    printed = printedRun(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("出库登记月报表"))) << printed.toStdString();
    // The unit price prints with the two decimals of its column's format.
    EXPECT_TRUE(printed.contains(QStringLiteral("12.00个5.1361.6061.60"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("出库1次总额:￥61.60元"))) << printed.toStdString();

    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存3项 估价:￥58.85元"))) << stockTotals().toStdString();
    pdf = printInto(QStringLiteral("stock-after.pdf"));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    printed = printedRun(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("A01五金螺栓M8个一号库8.005.3042.40"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("库存3项估价:￥58.85元"))) << printed.toStdString();

    // The cost layers left: 8 of the second delivery and the whole of B01's.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_1")));
    ASSERT_EQ(program->view.StockViewKind, 1);
    pdf = printInto(QStringLiteral("layers.pdf"));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    printed = printedRun(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("入库序列细目表第1页货品编"))) << "no subtitle\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("A01五金螺栓M88.00个5.30"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("B01五金螺母M87.00个2.35"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("42.40B01"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("16.45入库序列2项总额:￥58.85元"))) << printed.toStdString();

    // The move: its view, its brief, its document summary and its bill count it without an amount.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_2")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("调拨1次"))) << recordTotals().toStdString();
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='B01'")));
    EXPECT_EQ(documentBrief(), QStringLiteral("调拨单号:") + documentNumbers.at(3)
                               + QStringLiteral("\r\n\r\n记录数量:1\r\n\r\n-------------------\r\n您想查看单据细目吗?"));
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (QStringList{QStringLiteral("调拨单号|笔数"), documentNumbers.at(3) + QStringLiteral("|1")}));
    EXPECT_EQ(caption, QStringLiteral("调拨登记月单据汇总"));
    pdf = printInto(QStringLiteral("move.pdf"));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='B01'")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubPrnBill")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    printed = printedRun(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("调拨单据"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("B01螺母M8个3.00一号库二号库"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("记录数:1经办人:张三"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("共计"))) << printed.toStdString();
}

// A delivery cancelled after an issue that took from the delivery before it: its line, its layer and
// its value leave every report, and the issue keeps its cost.
//
//   stock-in 1   A01 10 × 5.10 = 51.00
//   stock-in 2   A01 10 × 5.30 = 53.00   (cancelled at the end)
//   stock-out    A01 4 from layer 1: cost 20.40 at 5.10
//
// Left: A01 6 at 5.10, 30.60; the month's deliveries: one line, 51.00.
TEST_F(ReportsScenario, ADeliveryCancelledAfterALaterIssueLeavesEveryReport)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.10")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.30")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QString()));
    ASSERT_EQ(documentNumbers.size(), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表")), QStringList{"4|5.1|20.4|20.4"});

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=5.3")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 总额 FROM 入库记录表")), QStringList{QString::number(documentNumbers.at(0).toInt()) + QStringLiteral("|51")});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥51.00元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥30.60元"))) << stockTotals().toStdString();

    const QString pdf = printInto(QStringLiteral("month.pdf"));
    ASSERT_TRUE(printMonthReport(pdf)) << ui.lastMessage().toStdString();
    const QString printed = printedRun(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("A01螺栓M8个10.005.1051.00"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("5.30"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("入库1次总额:￥51.00元"))) << printed.toStdString();

    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_0"), caption),
              (QStringList{QStringLiteral("供货单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("华东五金 小计:￥51.00|五金|螺栓|M8|10.00|个|￥51.00")}));
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (QStringList{QStringLiteral("入库单号|笔数|小计金额"), documentNumbers.at(0) + QStringLiteral("|1|￥51.00")}));
}

// A count taken line by line down the stock grid, its report printed halfway to see how far it got:
// the grid still stands on the line the counter left, so the next line down takes the next count.
TEST_F(ReportsScenario, ACountPrintedHalfwayGoesOnFromTheLineItStoodOn)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("4"), {}, QStringLiteral("二号库")},
                                     {QStringLiteral("B01"), QStringLiteral("3"), {}, QStringLiteral("三号库")}}));
    ASSERT_NO_FATAL_FAILURE(beginCount());
    const QStringList codes = column(stock(), QStringLiteral("货品编码"));
    const QStringList stores = column(stock(), QStringLiteral("货位"));
    ASSERT_EQ(codes.size(), 4);

    // The first two lines counted, the grid left on the second.
    DataGrid *grid = window()->DBGrid(1);
    const int counted = gridColumnCaptioned(grid, QStringLiteral("实际数量"));
    ASSERT_NO_FATAL_FAILURE(typeIntoGridCell(grid, 0, counted, QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(typeIntoGridCell(grid, 1, counted, QStringLiteral("2")));
    grid->setCurrentCell(1, counted);
    ASSERT_EQ(stock()->currentRow(), 1);

    const QString pdf = printInto(QStringLiteral("halfway.pdf"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'盘库记录细目表'吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(column(stock(), QStringLiteral("实际数量")), (QStringList{"1", "2", "", ""}));
    EXPECT_EQ(stock()->currentRow(), 1) << "the grid stays on the line it stood on";
    EXPECT_EQ(grid->currentColumn(), counted) << "and in the column the counts are typed into";

    // Down to the third line, and its count typed there.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("3")));
    EXPECT_EQ(column(stock(), QStringLiteral("实际数量")), (QStringList{"1", "2", "3", ""}));
    EXPECT_EQ(column(stock(), QStringLiteral("货品编码")), codes);
    EXPECT_EQ(column(stock(), QStringLiteral("货位")), stores);
}

// A price corrected by a statement run in the query window beside the main window: the month report
// prints the line as it stands now, and its closing line totals what it printed, not the month the
// main window counted before.
//
//   stock-in 1   A01 10 × 5.10 = 51.00
//   stock-in 2   A01 10 × 5.30 = 53.00, corrected to 10 × 5.20 = 52.00: the month 103.00
TEST_F(ReportsScenario, AMonthReportAfterACorrectionInTheQueryWindowTotalsWhatItPrints)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.10")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.30")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥104.00元"))) << recordTotals().toStdString();

    QPointer<frmQuery> query = openQueryWindow();
    ASSERT_TRUE(query);
    auto *direct = query->findChild<QCheckBox *>(QStringLiteral("chkSQLMode"));
    if (!direct->isChecked())
        QTest::mouseClick(direct, Qt::LeftButton, {}, QPoint(4, direct->height() / 2));
    ASSERT_TRUE(direct->isChecked());
    auto *statement = query->findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria"));
    statement->setFocus();
    QTest::keyClick(statement, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(statement, Qt::Key_Delete);
    typeText(statement, QStringLiteral("UPDATE 入库记录表 SET 单价 = 5.2, 总额 = 52 WHERE 单价 = 5.3"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
    ASSERT_EQ(rows(QStringLiteral("SELECT 总额 FROM 入库记录表 ORDER BY 总额")), (QStringList{"51", "52"}))
        << ui.lastMessage().toStdString();

    const QString pdf = printInto(QStringLiteral("month.pdf"));
    ASSERT_TRUE(printMonthReport(pdf)) << ui.lastMessage().toStdString();
    const QString printed = printedRun(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("A01螺栓M8个10.005.2052.00"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("入库2次总额:￥103.00元"))) << printed.toStdString();
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥103.00元"))) << recordTotals().toStdString();
    query->close();
}

// In 高级配置 (options → the column-title page), the chosen line clicked again with Ctrl held is no
// longer chosen: the editors stand idle, a width typed changes no column and 删除 deletes nothing; a
// click chooses the line again.
class ReportsColumnSettingsScenario : public ReportsScenario
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        ReportsScenario::registerMoreWindows(ws);
        registerOptionsWindows(ws);
    }
};

TEST_F(ReportsColumnSettingsScenario, AColumnLineUnchosenWithCtrlIsLeftAlone)
{
    const auto stored = [this] { return rows(QStringLiteral("SELECT rowid, ID, 主题, 宽度 FROM 项目信息表 ORDER BY rowid")); };
    const QStringList before = stored();
    ASSERT_FALSE(before.isEmpty());
    QString firstCaption;
    QStringList listed, listedAfter;
    bool idle = false, editorsBack = false;
    QString widthChosen, widthShown;
    bool optionsShown = false, settingsShown = false;
    whenModal<frmOptions>([&](frmOptions &o) {
        optionsShown = true;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
        auto *tabs = o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        ASSERT_EQ(tabs->currentIndex(), 2);
        whenModal<frmAdvantage>([&](frmAdvantage &d) {
            settingsShown = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            ASSERT_GT(d.lstField->count(), 1);
            for (int i = 0; i < d.lstField->count(); ++i)
                listed << d.lstField->item(i)->text();
            firstCaption = listed.first();
            const QPoint first = d.lstField->visualItemRect(d.lstField->item(0)).center();
            QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, {}, first);
            ASSERT_TRUE(d.lstField->item(0)->isSelected());
            widthChosen = d.txtWidth->text();
            QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
            ASSERT_TRUE(d.lstField->selectedItems().isEmpty());
            idle = !d.txtWidth->isEnabled() && !d.fraAlign->isEnabled() && d.txtWidth->text() == QStringLiteral("0");
            d.txtWidth->setFocus();
            QTest::keyClicks(d.txtWidth, QStringLiteral("77"));
            ui.clear();
            QTest::mouseClick(d.cmdDelete, Qt::LeftButton);
            for (int i = 0; i < d.lstField->count(); ++i)
                listedAfter << d.lstField->item(i)->text();
            QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, {}, first);
            editorsBack = d.txtWidth->isEnabled();
            widthShown = d.txtWidth->text();
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdTitle_8")), Qt::LeftButton);
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    ASSERT_TRUE(optionsShown);
    ASSERT_TRUE(settingsShown);
    EXPECT_TRUE(idle) << "the editors still served the line no longer chosen";
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(listedAfter, listed);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(editorsBack);
    EXPECT_EQ(widthShown, widthChosen) << "the width typed while no line was chosen went to " << firstCaption.toStdString();
}

// A column deleted in 高级配置 is gone at once, as its question says: it leaves the page's shown list,
// and the page's 保存 that follows does not add its row again.
TEST_F(ReportsColumnSettingsScenario, AColumnDeletedInTheSettingsStaysDeletedThroughSave)
{
    const QStringList storedBefore = rows(QStringLiteral("SELECT 主题 FROM 项目信息表"));
    QString deleted;
    QStringList shownAfter, offeredAfter;
    bool optionsShown = false, settingsShown = false;
    whenModal<frmOptions>([&](frmOptions &o) {
        optionsShown = true;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
        auto *tabs = o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        auto *shown = o.findChild<QListWidget *>(QStringLiteral("lstSelected"));
        auto *offered = o.findChild<QListWidget *>(QStringLiteral("lstAll"));
        ASSERT_TRUE(shown && offered && shown->count() > 1);
        deleted = shown->item(1)->text();
        whenModal<frmAdvantage>([&](frmAdvantage &d) {
            settingsShown = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            const QList<QListWidgetItem *> line = d.lstField->findItems(deleted, Qt::MatchExactly);
            ASSERT_EQ(line.size(), 1);
            QTest::mouseClick(d.lstField->viewport(), Qt::LeftButton, {}, d.lstField->visualItemRect(line.first()).center());
            ui.answer(MsgAnswer::Yes);   // 您确实要删除关于列[…]的设置信息吗？
            QTest::mouseClick(d.cmdDelete, Qt::LeftButton);
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdTitle_8")), Qt::LeftButton);
        for (int i = 0; i < shown->count(); ++i)
            shownAfter << shown->item(i)->text();
        for (int i = 0; i < offered->count(); ++i)
            offeredAfter << offered->item(i)->text();
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdTitle_6")), Qt::LeftButton);
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    ASSERT_TRUE(optionsShown);
    ASSERT_TRUE(settingsShown);
    EXPECT_FALSE(shownAfter.contains(deleted)) << deleted.toStdString();
    EXPECT_TRUE(offeredAfter.contains(deleted)) << "offered again, to be shown only when chosen";
    EXPECT_EQ(rows(QStringLiteral("SELECT 主题 FROM 项目信息表")).count(deleted), storedBefore.count(deleted) - 1)
        << "保存 added the deleted column again";
}

// Three stores counted, the gains and losses posted, then every report of them, and the same again
// after the set was closed and opened anew. By hand, first in first out:
//
//   stock-in     A01 10 × 5.00 = 50.00, A01 5 × 5.60 = 28.00, B01 8 × 2.50 = 20.00
//   transfer     A01 6 to 二号库, B01 3 to 三号库
//   count        A01 一号库 8 (one short), A01 二号库 6.5 (half over), B01 三号库 2.5 (half short)
//   gains 9001   A01 0.5 at the average 78 / 15 = 5.20: 2.60
//   losses 9002  A01 1 from the oldest layer at 5.00: 5.00; B01 0.5 at 2.50: 1.25; document 6.25
//
// Left: A01 layers 9 × 5.00 + 5 × 5.60 + 0.5 × 5.20 = 75.60 over 14.5, average 5.2138; B01 7.5 at
// 2.50 = 18.75. The stock rows: A01 一号库 8 × 5.2138 = 41.7104, 二号库 6.5 × 5.2138 = 33.8897,
// B01 一号库 12.50 and 三号库 6.25: 94.3501, shown as 94.35, the layers' 94.35.
TEST_F(ReportsScenario, ACountsGainsAndLossesReadTheSameInEveryReportBeforeAndAfterTheSetIsOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("A01"), QStringLiteral("5"), QStringLiteral("5.6"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(2, {{QStringLiteral("A01"), QStringLiteral("6"), {}, QStringLiteral("二号库")},
                                     {QStringLiteral("B01"), QStringLiteral("3"), {}, QStringLiteral("三号库")}}));
    ASSERT_NO_FATAL_FAILURE(beginCount());
    for (const auto &[code, store, counted] : {std::tuple{"A01", "一号库", "8"}, std::tuple{"A01", "二号库", "6.5"},
                                               std::tuple{"B01", "三号库", "2.50"}}) {
        ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='%1' AND 货位='%2'")
                                           .arg(QString::fromUtf8(code), QString::fromUtf8(store))));
        ASSERT_NO_FATAL_FAILURE(typeCount(QString::fromUtf8(counted)));
    }
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='B01' AND 货位='一号库'")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));   // 填充实际数量(单项)
    ui.clear();
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9001"));     // the gains' number
    ui.answerInput(QStringLiteral("9002"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.GoodDir, 3);
    ASSERT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 单价, 价值 FROM 处理记录表 ORDER BY M_ID")),
              (QStringList{"9001|0.5|5.2|2.6", "9002|1|5|5", "9002|0.5|2.5|1.25"}));

    const QString path = db().path();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as posted" : "opened again");
        if (pass == 1) {
            ASSERT_NO_FATAL_FAILURE(openSet(path));
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_3")));
        }
        ASSERT_NO_FATAL_FAILURE(showThisMonth());
        // The processing view, its month report, the losses' bill and brief, and its summaries.
        EXPECT_TRUE(totalsShow(3, QStringLiteral("处理3次 价值:￥8.85元"))) << recordTotals().toStdString();
        QString pdf = printInto(QStringLiteral("processing-%1.pdf").arg(pass));
        ASSERT_TRUE(printMonthReport(pdf)) << ui.lastMessage().toStdString();
        QString printed = printedRun(pdf);
        EXPECT_TRUE(printed.contains(QStringLiteral("处理登记月报表"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("处理3次价值:￥8.85元"))) << printed.toStdString();

        ASSERT_TRUE(records()->findFirst(QStringLiteral("处理单号=9002")));
        pdf = printInto(QStringLiteral("losses-%1.pdf").arg(pass));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubPrnBill")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
        printed = printedRun(pdf);
        EXPECT_TRUE(printed.contains(QStringLiteral("处理单据"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("单号:0009002"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("记录数:2价值共计:￥6.25"))) << printed.toStdString();

        ASSERT_TRUE(records()->findFirst(QStringLiteral("处理单号=9002")));
        EXPECT_EQ(documentBrief(),
                  QStringLiteral("处理单号:0009002\r\n\r\n记录数量:2\r\n\r\n价值共计:￥6.25\r\n\r\n待抵/消抵价值:￥0.00"
                                 "\r\n-------------------\r\n您想查看单据细目吗?"));

        QString caption;
        EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
                  (QStringList{QStringLiteral("处理单号|笔数|价值小计"), QStringLiteral("0009001|1|￥2.60"),
                               QStringLiteral("0009002|2|￥6.25")}));
        EXPECT_EQ(caption, QStringLiteral("处理登记月单据汇总"));

        // The stock, its printed report and the layers left.
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
        EXPECT_TRUE(totalsShow(4, QStringLiteral("库存4项 估价:￥94.35元"))) << stockTotals().toStdString();
        pdf = printInto(QStringLiteral("stock-%1.pdf").arg(pass));
        ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'库存数量细目表'吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
        printed = printedRun(pdf);
        for (const char *line : {"A01五金螺栓M8个一号库8.005.2141.71", "A01五金螺栓M8个二号库6.505.2133.89",
                                 "B01五金螺母M8个一号库5.002.5012.50", "B01五金螺母M8个三号库2.502.506.25",
                                 "库存4项估价:￥94.35元"})
            EXPECT_TRUE(printed.contains(QString::fromUtf8(line))) << line << "\n" << printed.toStdString();

        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_1")));
        pdf = printInto(QStringLiteral("layers-%1.pdf").arg(pass));
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
        printed = printedRun(pdf);
        EXPECT_TRUE(printed.contains(QStringLiteral("入库序列4项总额:￥94.35元"))) << printed.toStdString();
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    }
}

// The same deliveries in a set that costs last in, first out, then an evening count that finds one
// A01 short, printed while it runs and after its difference was posted.
class ReportsLifoScenario : public ReportsScenario
{
protected:
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='CostMode'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('CostMode', 0, '1')"));
    }
    bool toLine(const QString &code, const QString &store)
    {
        return stock()->findFirst(QStringLiteral("货品编码='%1' AND 货位='%2'").arg(code, store));
    }
    QString printStock(const QString &fileName)
    {
        const QString pdf = printInto(fileName);
        ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'…'吗?
        if (!clickEntry(QStringLiteral("mnuPrintStore")) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("not printed: ") + ui.lastMessage();
        return printedRun(pdf);
    }
};

// By hand, last in first out:
//
//   stock-in     A01 10 × 5.10 = 51.00, B01 7 × 2.35 = 16.45; then A01 10 × 5.30 = 53.00
//   stock-out    A01 15: layer 2 whole (53.00) and 5 of layer 1 (25.50): cost 78.50 at
//                78.50 / 15 = 5.2333; A01 keeps 5 at 5.10 (25.50)
//   count        A01 in 一号库 4 (one short): the loss takes the newest layer left, 5.10
//
// After the count A01 holds 4 at 5.10 (20.40) and B01 7 at 2.35 (16.45): 36.85.
TEST_F(ReportsLifoScenario, ACountAfterAnIssueFromBothLayersPrintsItsLinesAndItsLossAtCost)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.10"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("7"), QStringLiteral("2.35"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.30")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("15"), QString()));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表")), QStringList{"15|5.2333|78.5|78.5"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库1次 总额:￥78.50元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥41.95元"))) << stockTotals().toStdString();

    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("4")));
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));   // 填充实际数量(单项)
    ui.clear();

    // The running count prints its lines as counted so far, dated by the check.
    QString printed = printStock(QStringLiteral("count.pdf"));
    EXPECT_TRUE(printed.contains(QStringLiteral("盘库记录细目表"))) << printed.toStdString();
    const QDateTime checked = QDateTime::fromString(rows(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表")).value(0),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(checked.isValid());
    EXPECT_TRUE(printed.contains(checked.toString(QStringLiteral("yyyy年MM月dd日HH时mm分")))) << printed.toStdString();
    for (const char *line : {"A01五金螺栓M8一号库5.004.00个", "B01五金螺母M8一号库7.007.00个"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(line))) << line << "\n" << printed.toStdString();

    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9002"));     // the loss's number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.GoodDir, 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 单价, 价值 FROM 处理记录表")), QStringList{"9002|1|5.1|5.1"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理1次 价值:￥5.10元"))) << recordTotals().toStdString();

    // The differences and their printed report.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("盈亏1项 总计:￥5.10元"))) << stockTotals().toStdString();
    printed = printStock(QStringLiteral("differences.pdf"));
    EXPECT_TRUE(printed.contains(QStringLiteral("盘库盈亏细目表"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("A01五金螺栓M8一号库-1.00个"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("5.10盈亏1项总计:￥5.10元"))) << printed.toStdString();

    // The processing view's document summary, and the stock left.
    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (QStringList{QStringLiteral("处理单号|笔数|价值小计"), QStringLiteral("0009002|1|￥5.10")}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥36.85元"))) << stockTotals().toStdString();
    printed = printStock(QStringLiteral("stock.pdf"));
    EXPECT_TRUE(printed.contains(QStringLiteral("A01五金螺栓M8个一号库4.005.1020.40"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("库存2项估价:￥36.85元"))) << printed.toStdString();
}

// A store that sells: the price of a stock-out is typed, its cost comes from the layers, and the
// takers are 提货 parties.
class ReportsSalesScenario : public ReportsScenario
{
protected:
    void prepare(Database &db) override
    {
        sellFromTheSet(db);
    }
    void registerMoreWindows(Workspace &ws) override
    {
        ReportsScenario::registerMoreWindows(ws);
        registerTemplateServices(ws);
    }
    // Runs a print command and reads what it printed, blanks and line ends left out.
    QString printed(const QString &command, const QString &fileName)
    {
        const QString pdf = printInto(fileName);
        if (!clickEntry(command) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return QStringLiteral("not printed: ") + ui.lastMessage();
        return printedRun(pdf);
    }
};

// By hand, first in first out:
//
//   stock-in   A01 10 × 5.10 = 51.00, B01 7 × 2.35 = 16.45; A01 10 × 5.30 = 53.00
//   sale       A01 12 × 7.99 = 95.88, cost 10 × 5.10 + 2 × 5.30 = 61.60
//              B01  3 × 3.33 =  9.99, cost  3 × 2.35 = 7.05
//              document 105.87, cost 68.65, margin 37.22
TEST_F(ReportsSalesScenario, ASaleOfTwoLinesPrintsItsReceiptAndBillAndSumsItsMarginToTheCent)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.10"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("7"), QStringLiteral("2.35"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.30")));
    ASSERT_NO_FATAL_FAILURE(post(1, {{QStringLiteral("A01"), QStringLiteral("12"), QStringLiteral("7.99"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("3"), QStringLiteral("3.33"), {}}}));
    ASSERT_EQ(documentNumbers.size(), 3);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表 ORDER BY 总额")),
              (QStringList{"3|3.33|9.99|7.05", "12|7.99|95.88|61.6"}));
    ASSERT_EQ(program->view.GoodDir, 1);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库2次 总额:￥105.87元"))) << recordTotals().toStdString();

    // The receipt: both copies list both lines and the total.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    QString text = printed(QStringLiteral("mnuSubPrnTiny"), QStringLiteral("receipt.pdf"));
    for (const char *part : {"销售凭据", "螺栓", "螺母", "￥7.99", "12.00", "￥95.88", "￥3.33", "3.00", "￥9.99",
                             "合计:￥105.87", "谢谢惠顾!"})
        EXPECT_EQ(text.count(QString::fromUtf8(part)), 2) << part << "\n" << text.toStdString();

    // The bill of the document: its lines, the total and the taker's columns.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    text = printed(QStringLiteral("mnuSubPrnBill"), QStringLiteral("bill.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("出库单据"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("单号:") + documentNumbers.at(2))) << text.toStdString();
    for (const char *line : {"螺栓M8个12.007.9995.88", "螺母M8个3.003.339.99", "记录数:2总额共计:￥105.87",
                             "提货人:张三提货单位:城西工地库房监督签字:接收人签字:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();

    // The summaries of the sale's month: by taker, by handler and by document.
    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_1"), caption),
              (QStringList{QStringLiteral("提货单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("城西工地 小计:￥105.87|五金|螺栓|M8|12.00|个|￥95.88"),
                           QStringLiteral("城西工地 小计:￥105.87|五金|螺母|M8|3.00|个|￥9.99")}));
    EXPECT_TRUE(caption.endsWith(QStringLiteral("提货单位汇总"))) << caption.toStdString();
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_2"), caption),
              (QStringList{QStringLiteral("姓名|提货总额"), QStringLiteral("张三|￥105.87")}));
    EXPECT_EQ(caption, QStringLiteral("提货业绩汇总"));

    // The profit view: the margin of the sale, per document too.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出货2次 毛利:￥37.22元"))) << recordTotals().toStdString();
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
              (QStringList{QStringLiteral("出库单号|笔数|毛利小计"), documentNumbers.at(2) + QStringLiteral("|2|￥37.22")}));
}

// Another workstation turns the document numbers into text while this one keeps the account set
// open with numbers as whole numbers: the sale's bill, receipt, brief and designed bill still find its
// lines by the number the record view now shows. Looked for as the whole number 1 among texts, the
// bill, the receipt and the brief found none.
TEST_F(ReportsSalesScenario, ASaleWhoseNumberAnotherWorkstationMadeTextStillPrints)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.10")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("7.99")));
    ASSERT_EQ(documentNumbers.size(), 2);
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> other = Database::open(db().path(), options);
        ScriptedUserService otherUi;
        otherUi.answer(MsgAnswer::Yes);   // 修改单据单号的样式,系统需要转换单号的数据存储格式…继续吗?
        WorkingSettings otherSettings;
        RegistrySettings otherStore;
        ASSERT_TRUE(ConvertBillNoStyle(OptionsContext{*other, otherUi, otherSettings, otherStore, nullptr, {}}, true));
        ASSERT_TRUE(otherSettings.AlphaNo);
    }
    ASSERT_FALSE(workspace->settings.AlphaNo);
    const QString number = rows(QStringLiteral("SELECT 出库单号 FROM 出库记录表")).value(0);
    ASSERT_EQ(number, QStringLiteral("0000001"));

    ASSERT_EQ(program->view.GoodDir, 1);
    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ASSERT_EQ(records()->value(QStringLiteral("出库单号")).toString(), number);
    ui.clear();
    QString text = printed(QStringLiteral("mnuSubPrnBill"), QStringLiteral("bill.pdf"));
    for (const char *part : {"出库单据", "单号:0000001", "螺栓M8个4.007.9931.96", "记录数:1总额共计:￥31.96"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    text = printed(QStringLiteral("mnuSubPrnTiny"), QStringLiteral("receipt.pdf"));
    EXPECT_EQ(text.count(QStringLiteral("合计:￥31.96")), 2) << text.toStdString();
    text = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("standard.pdf"));
    for (const char *part : {"螺栓", "31.96"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();

    EXPECT_EQ(documentBrief(), QStringLiteral("出库单号:0000001\r\n\r\n记录数量:1\r\n\r\n金额共计:￥31.96")
                               + QStringLiteral("\r\n-------------------\r\n您想查看单据细目吗?"));
}

// Another workstation turns the application mode back to material consumption while this one
// keeps the account set open as a store that sells: the stock-out register now names its columns
// 领料人 and 领料单位, and the bill and the summaries of the sale take them by those names. With the
// word this workstation read at opening, the bill found no column 提货人 and the receiving-party
// summary no field 提货单位.
TEST_F(ReportsSalesScenario, ASaleStillPrintsAfterAnotherWorkstationChangedTheApplicationMode)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5.10")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("4"), QStringLiteral("7.99")));
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> other = Database::open(db().path(), options);
        ScriptedUserService otherUi;
        WorkingSettings otherSettings;
        LoadAccountSettings(*other, otherUi, otherSettings);
        RegistrySettings otherStore;
        const OptionsContext context{*other, otherUi, otherSettings, otherStore, nullptr, {}};
        OptionsForm form = LoadOptionsForm(context);
        ASSERT_EQ(form.operMode, 1);
        form.operMode = 0;
        ASSERT_EQ(SaveOptions(context, form), 0) << otherUi.lastMessage().toStdString();
    }
    ASSERT_EQ(workspace->settings.OperModeWord, QStringLiteral("提货"));

    ASSERT_EQ(program->view.GoodDir, 1);
    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ui.clear();
    const QString text = printed(QStringLiteral("mnuSubPrnBill"), QStringLiteral("bill.pdf"));
    for (const char *part : {"螺栓M8个4.007.9931.96", "记录数:1总额共计:￥31.96", "领料人:张三领料单位:城西工地"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();

    QString caption;
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_1"), caption),
              (QStringList{QStringLiteral("领料单位(小计)|类别|名称|型号|数量|单位|总金额"),
                           QStringLiteral("城西工地 小计:￥31.96|五金|螺栓|M8|4.00|个|￥31.96")}));
    EXPECT_TRUE(caption.endsWith(QStringLiteral("领料单位汇总"))) << caption.toStdString();
    EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_2"), caption),
              (QStringList{QStringLiteral("姓名|领料总额"), QStringLiteral("张三|￥31.96")}));
    EXPECT_EQ(caption, QStringLiteral("领料业绩汇总"));
}

// A set that fits its report columns to their data, with goods of a name too long for one column.
class ReportsFittedScenario : public ReportsScenario
{
protected:
    void prepare(Database &db) override
    {
        ASSERT_TRUE(SetSysValue(QStringLiteral("AutoReport"), QStringLiteral("True"), db, ui));
        db.exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = '加长型不锈钢内六角圆柱头螺栓' WHERE 货品编码 = 'A01'"));
        db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '一号库', 5 FROM 货品信息表"));
    }
    // 打印库存报表 onto a PDF file; the widths the report printer fitted, as stored in the column set.
    QStringList printStockWidths(const QString &fileName)
    {
        const QString pdf = printInto(fileName);
        ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'库存数量细目表'吗?
        if (!clickEntry(QStringLiteral("mnuPrintStore")) || !QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return {QStringLiteral("not printed: ") + ui.lastMessage()};
        return rows(QStringLiteral("SELECT 项目信息表.主题, 项目信息表.PrnWidth FROM 项目信息表 INNER JOIN 系统信息表 ON "
                                   "系统信息表.ID = 项目信息表.ID WHERE 系统信息表.Type = 'Item' AND 系统信息表.Demo = 'Normal' "
                                   "AND 系统信息表.Value = 'StoreItem' AND 项目信息表.PrnVisible <> 0 ORDER BY 项目信息表.PrnOrder"));
    }
};

// The widest column before it wraps is a whole number of millimetres however another version or
// tool wrote it: "30.0" or " 30 " are the 30 that the options dialog shows. Read as no number, it
// was a wrap width of 0, and every column of the report came out the same width.
TEST_F(ReportsFittedScenario, TheWrapWidthReadsAsTheNumberItsTextHolds)
{
    Database &d = db();
    ASSERT_TRUE(SetSysValue(QStringLiteral("WrapWidth"), QStringLiteral("30"), d, ui));
    const QStringList fitted = printStockWidths(QStringLiteral("whole.pdf"));
    ASSERT_GT(fitted.size(), 2) << fitted.join(QLatin1Char('\n')).toStdString();
    QStringList widths;
    for (const QString &row : fitted)
        widths << row.section(QLatin1Char('|'), 1);
    widths.removeDuplicates();
    ASSERT_GT(widths.size(), 1) << "every column alike: " << fitted.join(QLatin1Char(' ')).toStdString();

    for (const char *stored : {"30.0", " 30 ", "3E1", "30.4"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(SetSysValue(QStringLiteral("WrapWidth"), QString::fromUtf8(stored), d, ui));
        EXPECT_EQ(printStockWidths(QStringLiteral("stored.pdf")), fitted);
    }
}

// A month imported from a spreadsheet: stock-in document 0 of one line (A01 2 × 5.00), and a line of
// B01 (3 × 2.00) whose number cell was empty and came in as Null.
class ReportsUnnumberedScenario : public ReportsScenario
{
protected:
    void prepare(Database &db) override
    {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:00:00"));
        const auto in = [&](const char *code, const QVariant &number, int quantity, int price) {
            db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                   "SELECT ID, ?, ?, ?, ?, ?, '一号库', 1, 1, 0 FROM 货品信息表 WHERE 货品编码 = ?"),
                   {number, quantity, price, quantity * price, today, QString::fromUtf8(code)});
        };
        in("A01", 0, 2, 5);
        in("B01", QVariant(), 3, 2);
    }
};

// The line without a number belongs to no document: its brief and its bill say so, where they were
// the brief and the bill of document 0, which is not its document.
TEST_F(ReportsUnnumberedScenario, ALineWithoutANumberIsNoOtherDocumentsLine)
{
    ASSERT_EQ(program->view.GoodDir, 0);
    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='B01'")));
    ASSERT_TRUE(records()->value(QStringLiteral("入库单号")).isNull());

    EXPECT_EQ(documentBrief(), QStringLiteral("无当前记录。"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);

    ui.clear();
    const QString pdf = printInto(QStringLiteral("bill.pdf"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubPrnBill")));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("指定的单据号至少需要有一条记录。"));
    EXPECT_FALSE(QFile::exists(pdf)) << printedRun(pdf).toStdString();

    // Document 0 itself is briefed as before.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    EXPECT_EQ(documentBrief(), QStringLiteral("入库单号:0000000\r\n\r\n记录数量:1\r\n\r\n金额共计:￥10.00")
                               + QStringLiteral("\r\n-------------------\r\n您想查看单据细目吗?"));
}

// Two counts kept in the account set: the first of February 2024 at 9:30 (A01 booked 5) and the
// first of March at 10:00 (A01 booked 7); the February count is current when the program starts.
class ReportsTwoChecksScenario : public ReportsScenario
{
protected:
    void prepare(Database &db) override
    {
        const auto check = [&db](int id, const QString &date, int booked) {
            db.exec(QStringLiteral("INSERT INTO 盘库索引表 (ID, 盘库日期, State) VALUES (?, ?, 0)"), {id, date});
            db.exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量, 实际数量, 处理完毕, 盈亏金额) "
                                   "SELECT ?, ID, '一号库', ?, ?, 0, 0 FROM 货品信息表 WHERE 货品编码 = 'A01'"),
                    {id, booked, booked});
        };
        check(1, QStringLiteral("2024-02-01 09:30:00"), 5);
        check(2, QStringLiteral("2024-03-01 10:00:00"), 7);
        WorkingSettings settings;
        ASSERT_EQ(SetCurrentCheck(db, ui, settings, 1).result, CheckChange::Done);
    }
};

// Another workstation makes the March count current while this one shows the February count: the
// report reads the stock view again and prints the March lines, dated by the March count. It was
// dated by the count this workstation had shown, the lines of one check under the date of another.
TEST_F(ReportsTwoChecksScenario, TheCheckRecordsReportIsDatedByTheCheckItPrints)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_2")));
    ASSERT_EQ(program->view.StockViewKind, 2);
    ASSERT_EQ(workspace->settings.CheckID, 1);
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> other = Database::open(db().path(), options);
        ScriptedUserService otherUi;
        WorkingSettings otherSettings;
        ASSERT_EQ(SetCurrentCheck(*other, otherUi, otherSettings, 2).result, CheckChange::Done);
    }
    const QString pdf = printInto(QStringLiteral("check.pdf"));
    ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'盘库记录细目表'吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    const QString printed = printedRun(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("盘库记录细目表"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("7.00"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("5.00"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年03月01日10时00分"))) << printed.toStdString();
}

// Weeks of a store that sells, lived through its windows: deliveries at two prices, a sale corrected
// and another cancelled, a move between stores, a backup, a sale undone by the restore, a count that
// finds one short, and the month purged. After every step each goods item's stock rows add up to
// its cost layers and its stock value to theirs, and every place that shows a sale or the stock
// (receipt, bill, brief, summary, panels, printed reports) shows the same figures to the cent.
class ReportsSeasonScenario : public ReportsSalesScenario
{
protected:
    bool viewsFollowWindows() const override { return true; }

    // Per goods code: the quantity of its stock rows, of its cost layers, its stock value and the
    // value of its layers.
    QStringList ledger()
    {
        return rows(QStringLiteral(
            "SELECT g.货品编码, (SELECT TOTAL(s.数量) FROM 当前库存表 s WHERE s.ID = g.ID), "
            "(SELECT TOTAL(l.数量) FROM 库存序列表 l WHERE l.ID = g.ID), g.库存总额, "
            "(SELECT TOTAL(l.总额) FROM 库存序列表 l WHERE l.ID = g.ID) FROM 货品信息表 g ORDER BY g.货品编码"));
    }
    // The stock view's panel, and its printed report listing those lines and closing with that panel.
    void expectStock(const QString &panel, const QStringList &lines, const QString &fileName)
    {
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_0")));
        EXPECT_TRUE(totalsShow(4, panel)) << stockTotals().toStdString();
        ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'库存数量细目表'吗?
        const QString text = printed(QStringLiteral("mnuPrintStore"), fileName);
        for (const QString &line : lines)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QString(panel).remove(QLatin1Char(' ')))) << text.toStdString();
    }
    // A sale wherever it is read: its receipt, its bill, its brief, the summary by document and the
    // stock-out view's panel.
    void expectSale(const QString &number, int lines, const QString &total, const QString &panel,
                    const QString &fileName)
    {
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
        ASSERT_NO_FATAL_FAILURE(showThisMonth());
        EXPECT_TRUE(totalsShow(3, panel)) << recordTotals().toStdString();
        ASSERT_TRUE(records()->findFirst(QStringLiteral("出库单号=%1").arg(number.toInt())));
        ui.clear();
        QString text = printed(QStringLiteral("mnuSubPrnTiny"), fileName + QStringLiteral("-receipt.pdf"));
        EXPECT_EQ(text.count(QStringLiteral("合计:") + total), 2) << text.toStdString();
        ASSERT_TRUE(records()->findFirst(QStringLiteral("出库单号=%1").arg(number.toInt())));
        text = printed(QStringLiteral("mnuSubPrnBill"), fileName + QStringLiteral("-bill.pdf"));
        EXPECT_TRUE(text.contains(QStringLiteral("单号:") + number)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("记录数:%1总额共计:").arg(lines) + total)) << text.toStdString();
        ASSERT_TRUE(records()->findFirst(QStringLiteral("出库单号=%1").arg(number.toInt())));
        EXPECT_EQ(documentBrief(), QStringLiteral("出库单号:%1\r\n\r\n记录数量:%2\r\n\r\n金额共计:").arg(number).arg(lines)
                                       + total + QStringLiteral("\r\n-------------------\r\n您想查看单据细目吗?"));
        QString caption;
        EXPECT_EQ(summary(QStringLiteral("mnuSubTotal_3"), caption),
                  (QStringList{QStringLiteral("出库单号|笔数|小计金额"), QStringLiteral("%1|%2|").arg(number).arg(lines) + total}));
        EXPECT_TRUE(ui.messages.isEmpty() || ui.messages.last().icon != MsgIcon::Warning) << ui.lastMessage().toStdString();
    }
};

// By hand, first in first out (every figure to the cent):
//
//   delivery 1   A01 10 × 5.10 = 51.00, B01 8 × 2.35 = 18.80
//   delivery 2   A01 10 × 5.30 = 53.00
//   sale 1       A01 12 × 7.99 = 95.88 (cost 51.00 + 2 × 5.30 = 61.60), B01 3 × 3.33 = 9.99
//                corrected to B01 4 × 3.33 = 13.32: the sale is 109.20
//   move         B01 2 from 一号库 to 二号库
//   sale 2       A01 3 × 8.00, cancelled
//   backup; sale 3 B01 1 × 3.33; restore: sale 3 is gone
//   count        A01 7 of 8: the loss takes one at 5.30
//
// Left: A01 7 at 5.30 (37.10), B01 2 and 2 at 2.35 (4.70 each): 46.50.
TEST_F(ReportsSeasonScenario, WeeksOfDeliveriesSalesACountAndARestoreAgreeInEveryReportAfterEveryStep)
{
    const QString a01 = QStringLiteral("A01");
    const QString b01 = QStringLiteral("B01");
    ASSERT_NO_FATAL_FAILURE(post(0, {{a01, QStringLiteral("10"), QStringLiteral("5.10"), {}},
                                     {b01, QStringLiteral("8"), QStringLiteral("2.35"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(0, a01, QStringLiteral("10"), QStringLiteral("5.30")));
    EXPECT_EQ(ledger(), (QStringList{"A01|20|20|104|104", "B01|8|8|18.8|18.8"}));
    ASSERT_NO_FATAL_FAILURE(expectStock(QStringLiteral("库存2项 估价:￥122.80元"),
                                        {QStringLiteral("A01五金螺栓M8个一号库20.005.20104.00")}, QStringLiteral("stock-1.pdf")));

    // The first sale, then its B01 line corrected to four.
    ASSERT_NO_FATAL_FAILURE(post(1, {{a01, QStringLiteral("12"), QStringLiteral("7.99"), {}},
                                     {b01, QStringLiteral("3"), QStringLiteral("3.33"), {}}}));
    ASSERT_EQ(documentNumbers.size(), 3);
    const QString sale = documentNumbers.at(2);
    EXPECT_EQ(ledger(), (QStringList{"A01|8|8|42.4|42.4", "B01|5|5|11.75|11.75"}));
    ASSERT_NO_FATAL_FAILURE(expectSale(sale, 2, QStringLiteral("￥105.87"), QStringLiteral("出库2次 总额:￥105.87元"),
                                       QStringLiteral("sale-1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='B01'")));
    ASSERT_NO_FATAL_FAILURE(correctCurrentLine({{1, QStringLiteral("4")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 单价, 总额, 进货价 FROM 出库记录表 ORDER BY 总额")),
              (QStringList{QStringLiteral("%1|4|3.33|13.32|9.4").arg(sale.toInt()),
                           QStringLiteral("%1|12|7.99|95.88|61.6").arg(sale.toInt())}));
    EXPECT_EQ(ledger(), (QStringList{"A01|8|8|42.4|42.4", "B01|4|4|9.4|9.4"}));
    ASSERT_NO_FATAL_FAILURE(expectSale(sale, 2, QStringLiteral("￥109.20"), QStringLiteral("出库2次 总额:￥109.20元"),
                                       QStringLiteral("sale-2")));

    // The move to the second store.
    ASSERT_NO_FATAL_FAILURE(post(2, {{b01, QStringLiteral("2"), {}, QStringLiteral("二号库")}}));
    EXPECT_EQ(ledger(), (QStringList{"A01|8|8|42.4|42.4", "B01|4|4|9.4|9.4"}));
    ASSERT_NO_FATAL_FAILURE(expectStock(QStringLiteral("库存3项 估价:￥51.80元"),
                                        {QStringLiteral("A01五金螺栓M8个一号库8.005.3042.40"),
                                         QStringLiteral("B01五金螺母M8个一号库2.002.354.70"),
                                         QStringLiteral("B01五金螺母M8个二号库2.002.354.70")},
                                        QStringLiteral("stock-2.pdf")));

    // A second sale, cancelled: nothing of it is left anywhere.
    ASSERT_NO_FATAL_FAILURE(post(1, a01, QStringLiteral("3"), QStringLiteral("8")));
    EXPECT_EQ(ledger(), (QStringList{"A01|5|5|26.5|26.5", "B01|4|4|9.4|9.4"}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    ASSERT_TRUE(records()->findFirst(QStringLiteral("总额=24")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ledger(), (QStringList{"A01|8|8|42.4|42.4", "B01|4|4|9.4|9.4"}));
    ASSERT_NO_FATAL_FAILURE(expectSale(sale, 2, QStringLiteral("￥109.20"), QStringLiteral("出库2次 总额:￥109.20元"),
                                       QStringLiteral("sale-3")));

    // A backup, a third sale, and the backup restored over it.
    const QString volume = folder.filePath(QStringLiteral("week"));
    ASSERT_NO_FATAL_FAILURE(backupToVolume(volume));
    ASSERT_NO_FATAL_FAILURE(post(1, b01, QStringLiteral("1"), QStringLiteral("3.33")));
    EXPECT_EQ(ledger(), (QStringList{"A01|8|8|42.4|42.4", "B01|3|3|7.05|7.05"}));
    ASSERT_NO_FATAL_FAILURE(restoreFromVolume(volume));
    EXPECT_EQ(ledger(), (QStringList{"A01|8|8|42.4|42.4", "B01|4|4|9.4|9.4"}));
    ASSERT_NO_FATAL_FAILURE(expectSale(sale, 2, QStringLiteral("￥109.20"), QStringLiteral("出库2次 总额:￥109.20元"),
                                       QStringLiteral("sale-4")));
    ASSERT_NO_FATAL_FAILURE(expectStock(QStringLiteral("库存3项 估价:￥51.80元"),
                                        {QStringLiteral("A01五金螺栓M8个一号库8.005.3042.40")}, QStringLiteral("stock-3.pdf")));

    // The count: one A01 short, the rest as booked.
    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_TRUE(toLine(a01, QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("7")));
    for (const QString &store : {QStringLiteral("一号库"), QStringLiteral("二号库")}) {
        ASSERT_TRUE(toLine(b01, store));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));   // 填充实际数量(单项)
    }
    ui.clear();
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9002"));     // the loss's number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.GoodDir, 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 单价, 价值 FROM 处理记录表")), QStringList{"9002|1|5.3|5.3"});
    EXPECT_EQ(ledger(), (QStringList{"A01|7|7|37.1|37.1", "B01|4|4|9.4|9.4"}));
    ASSERT_NO_FATAL_FAILURE(showThisMonth());
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理1次 价值:￥5.30元"))) << recordTotals().toStdString();
    ASSERT_TRUE(records()->findFirst(QStringLiteral("处理单号=9002")));
    QString text = printed(QStringLiteral("mnuSubPrnBill"), QStringLiteral("loss.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("记录数:1价值共计:￥5.30"))) << text.toStdString();
    ASSERT_TRUE(records()->findFirst(QStringLiteral("处理单号=9002")));
    EXPECT_EQ(documentBrief(), QStringLiteral("处理单号:0009002\r\n\r\n记录数量:1\r\n\r\n价值共计:￥5.30\r\n\r\n待抵/消抵价值:￥0.00"
                                              "\r\n-------------------\r\n您想查看单据细目吗?"));
    ASSERT_NO_FATAL_FAILURE(expectSale(sale, 2, QStringLiteral("￥109.20"), QStringLiteral("出库2次 总额:￥109.20元"),
                                       QStringLiteral("sale-5")));
    ASSERT_NO_FATAL_FAILURE(expectStock(QStringLiteral("库存3项 估价:￥46.50元"),
                                        {QStringLiteral("A01五金螺栓M8个一号库7.005.3037.10"),
                                         QStringLiteral("B01五金螺母M8个一号库2.002.354.70"),
                                         QStringLiteral("B01五金螺母M8个二号库2.002.354.70")},
                                        QStringLiteral("stock-4.pdf")));

    // The month purged up to the end of today: the records go, the stock and its value stay.
    const QDate today = QDate::currentDate();
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(purgeUpTo(today));
    EXPECT_EQ(ledger(), (QStringList{"A01|7|7|37.1|37.1", "B01|4|4|9.4|9.4"}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("出库0次 总额:￥0.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(documentBrief(), QStringLiteral("对不起!数据表为空,无可用记录!"));
    ASSERT_NO_FATAL_FAILURE(expectStock(QStringLiteral("库存3项 估价:￥46.50元"),
                                        {QStringLiteral("A01五金螺栓M8个一号库7.005.3037.10")}, QStringLiteral("stock-5.pdf")));
}

} // namespace
} // namespace kv::test
