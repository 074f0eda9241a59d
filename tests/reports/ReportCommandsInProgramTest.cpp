// The print and summary commands of the main window in the running program, clicked in its menus:
// the period and stock reports, the bill, the template bill hand-off, the sales receipt, a summary,
// the brief and the stock lists, printed on the PDF printer and read back.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "core/SysValues.h"
#include "core/frmSearch.h"
#include "ReportProgramFixture.h"
#include "platform/Format.h"
#include "platform/ui/DataGrid.h"
#include "query/frmDataGrid.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "support/RefusedWrite.h"
#include "support/TextPrinting.h"
#include "workspace/Workspace.h"

#include <QEventLoop>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kv::test {
namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// March 2024 holds the stock-in document 4 (a kit with its two components) and the stock-out
// document 7; the record view opens on that month of stock-in records.
class ReportCommandsInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(0);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 警戒库存, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 5, 0), (2, 'K01', '套件', '工具箱', '', '套', 0, 1), "
                                "(3, 'A02', '五金', '锤子', 'M', '把', 1, 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司'), (2, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) VALUES "
                                "(2, 4, 1, 50, 50, '2024-03-07 10:00:00', '', 1, 1, 1), "
                                "(1, 4, 2, 10, 20, '2024-03-07 10:00:00', '', 1, 1, 1), "
                                "(3, 4, 1, 30, 30, '2024-03-07 10:00:00', '', 1, 1, 1)"));
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                "VALUES (1, 7, 1, 15, 15, '2024-03-10 09:00:00', '', 1, 2, 10, 0), "
                                "(3, 7, 2, 40, 80, '2024-03-10 09:00:00', '', 1, 2, 60, 0)"));
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '甲', 3), (3, '甲', 4)"));
        ASSERT_TRUE(SetSysValue(QStringLiteral("AutoReport"), QStringLiteral("True"), *db, ui));
        // The report columns the user keeps for the period reports: the record views show more
        // columns than an A4 page holds.
        db->exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = 0 WHERE ID IN (SELECT ID FROM 系统信息表 WHERE Type = 'Item' "
                                "AND Demo = 'Normal' AND Value IN ('InItem', 'OutItem')) AND 主题 NOT IN ('入库单号', "
                                "'出库单号', '货品编码', '名称', '数量', '单价', '总额', '时间')"));
    }
    // Starts the program with a standard-bill print that records the kind and number it is given.
    void startRecordingStandardBills(int &kind, QString &number)
    {
        start([&kind, &number](Workspace &ws) {
            ws.services().provide<PrintStandardBill>([&kind, &number](int k, const QString &n) {
                kind = k;
                number = n;
            });
        });
    }
    // The main window shown and active, and its record grid, where the user presses the keys.
    DataGrid *shownRecordGrid()
    {
        QWidget *main = program->mainWindow();
        main->show();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        return main->findChild<DataGrid *>(QStringLiteral("DBGrid_0"));
    }
    // A command refused: its message with the warning icon, and the pointer and the status line back
    // to normal.
    void expectRefusedWith(const QString &message)
    {
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last().text, message);
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_FALSE(ui.waitCursor);
        EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    }
    // The stock-out records replaced by these rows (values of ID, 出库单号, 数量, 单价, 总额, 时间, 货位,
    // 经办人ID, Cus_ID, 进货价, BID), and the stock-out view shown.
    void onlyStockOutRows(const QString &values)
    {
        Database &db = workspace->core.CurrentDB.get();
        db.exec(QStringLiteral("DELETE FROM 出库记录表"));
        db.exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) VALUES ")
                + values);
        click(QStringLiteral("mnuDir_1"));
        ASSERT_EQ(workspace->view.GoodDir, 1);
    }
    void start(const std::function<void(Workspace &)> &more = {})
    {
        startProgram([more](Workspace &ws) {
            registerReportsWindows(ws);
            if (more)
                more(ws);
        });
        printInto(QStringLiteral("report.pdf"));
    }
    QString pdfText() { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }
    QString pageSize() { return run(QStringLiteral("pdfinfo"), {pdf}).section(QStringLiteral("Page size:"), 1).section(QLatin1Char('\n'), 0, 0).simplified(); }
    // Answers the date dialog with a year and month.
    void answerDate(int year, int month)
    {
        whenModal<frmSearch>([year, month](frmSearch &d) {
            d.txtSearch[0]->setText(QString::number(year));
            d.txtSearch[1]->setText(QString::number(month));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
    }
    // Reads the next result window's caption and rows, then closes it.
    void readResult(QString &caption, int &rows)
    {
        whenModal<frmDataGrid>([&caption, &rows](frmDataGrid &w) {
            caption = w.windowTitle();
            rows = w.grid()->model()->rowCount();
            w.close();
        });
    }
    // The stored report width of a column, as stored.
    QVariant storedPrintWidth(const QString &item, const QString &column)
    {
        return workspace->core.CurrentDB.get().scalar(
            QStringLiteral("SELECT 项目信息表.PrnWidth FROM 项目信息表 INNER JOIN 系统信息表 ON 系统信息表.ID = 项目信息表.ID "
                           "WHERE 系统信息表.Type = 'Item' AND 系统信息表.Demo = 'Normal' AND 系统信息表.Value = ? "
                           "AND 项目信息表.主题 = ?"),
            {item, column});
    }
    qint64 printWidth(const QString &item, const QString &column) { return storedPrintWidth(item, column).toLongLong(); }
    // The stored report width of a column, as the number it is.
    double exactPrintWidth(const QString &item, const QString &column) { return storedPrintWidth(item, column).toDouble(); }
};

TEST_F(ReportCommandsInProgram, MonthReportPrintsTheViewWithTitleSubtitleTotalsAndKeepsTheWidths)
{
    start();
    const qint64 before = printWidth(QStringLiteral("InItem"), QStringLiteral("名称"));
    // Only the current period kind's entry is on.
    EXPECT_FALSE(action(QStringLiteral("mnuSubPrint_0"))->isEnabled());
    ASSERT_TRUE(action(QStringLiteral("mnuSubPrint_1"))->isEnabled());
    answerDate(2024, 3);
    click(QStringLiteral("mnuSubPrint_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("入库登记月报表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2024年3月"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第1页"))) << text.toStdString();
    // The view shows a kit by its components.
    EXPECT_TRUE(text.contains(QStringLiteral("扳手")) && text.contains(QStringLiteral("锤子"))) << text.toStdString();
    const QString totals = program->mainWindow()->statusPanel(3)->text();
    ASSERT_FALSE(totals.isEmpty());
    EXPECT_TRUE(text.simplified().remove(QLatin1Char(' ')).contains(QString(totals).remove(QLatin1Char(' '))))
        << text.toStdString() << totals.toStdString();
    EXPECT_NE(printWidth(QStringLiteral("InItem"), QStringLiteral("名称")), before);
}

TEST_F(ReportCommandsInProgram, ChoosingAnotherMonthMovesTheViewThere)
{
    start();
    answerDate(2024, 2);
    click(QStringLiteral("mnuSubPrint_1"));
    EXPECT_EQ(workspace->view.ViewDates.start, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    // February has no lines: the report printer says so and prints nothing.
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!没有可供打印的数据!"));
    EXPECT_FALSE(QFile::exists(pdf));
}

// February holds more lines than the grid's first screen, so the reloaded view is counted after
// it shows; the report's closing line is still February's count and sum, not March's.
TEST_F(ReportCommandsInProgram, AReportOfALongerMonthClosesWithThatMonthsTotals)
{
    start();
    Database &db = workspace->core.CurrentDB.get();
    for (int i = 0; i < 300; ++i)
        db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                               "VALUES (1, ?, 1, 1.01, 1.01, ?, '', 1, 1, 0)"),
                {100 + i, QDateTime(QDate(2024, 2, 1 + i % 29), QTime(8, 0)).addSecs(i).toString(
                              QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    const auto *panel = program->mainWindow()->statusPanel(3);
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->text() == QStringLiteral("入库2次 总额:￥50.00元"); }, 5000));
    answerDate(2024, 2);
    // Clicked from the running event loop, as the user's click is.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        click(QStringLiteral("mnuSubPrint_1"));
        loop.quit();
    });
    loop.exec();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 20000)) << ui.lastMessage().toStdString();
    const QString text = pdfText().remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("2024年2月"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("入库300次总额:￥303.00元"))) << text.right(400).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("入库2次"))) << text.right(400).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([panel] { return panel->text() == QStringLiteral("入库300次 总额:￥303.00元"); }, 5000))
        << panel->text().toStdString();
}

TEST_F(ReportCommandsInProgram, RangeReportAsksTwoDatesAndATitleAndHasNoSubtitle)
{
    setSetting(QStringLiteral("TimeStep"), QStringLiteral("4"));
    setSetting(QStringLiteral("EndDate"), QStringLiteral("2024-04-01 00:00:00"));
    start();
    ASSERT_TRUE(action(QStringLiteral("mnuSubPrint_4"))->isEnabled());
    const auto answerRange = [this] {
        whenModal<frmSearch>([this](frmSearch &first) {
            EXPECT_EQ(first.famSearch->title(), QStringLiteral("请输入要打印资料的起始日期"));
            first.txtSearch[0]->setText(QStringLiteral("2024"));
            first.txtSearch[1]->setText(QStringLiteral("3"));
            first.txtSearch[2]->setText(QStringLiteral("1"));
            whenModal<frmSearch>([](frmSearch &second) {
                EXPECT_EQ(second.famSearch->title(), QStringLiteral("请输入要打印资料的终止日期"));
                second.txtSearch[0]->setText(QStringLiteral("2024"));
                second.txtSearch[1]->setText(QStringLiteral("3"));
                second.txtSearch[2]->setText(QStringLiteral("31"));
                QTest::mouseClick(second.cmdOK, Qt::LeftButton);
            });
            QTest::mouseClick(first.cmdOK, Qt::LeftButton);
        });
    };
    // An empty title prints nothing.
    answerRange();
    ui.answerInput(QString());
    click(QStringLiteral("mnuSubPrint_4"));
    EXPECT_EQ(ui.prompts.value(0), QStringLiteral("请输入打印报表的标题:"));
    EXPECT_FALSE(QFile::exists(pdf));

    answerRange();
    ui.answerInput(QStringLiteral("三月进货表"));
    click(QStringLiteral("mnuSubPrint_4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("三月进货表"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2024年"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("锤子"))) << text.toStdString();
}

// A range given end first, as the main window's own range command takes it: the two dates are
// taken the right way round, and the view and the report hold the lines between them.
TEST_F(ReportCommandsInProgram, ARangeReportGivenItsEndFirstPrintsTheLinesBetweenTheTwoDates)
{
    setSetting(QStringLiteral("TimeStep"), QStringLiteral("4"));
    setSetting(QStringLiteral("EndDate"), QStringLiteral("2024-04-01 00:00:00"));
    start();
    const auto date = [](frmSearch &d, const char *day) {
        d.txtSearch[0]->setText(QStringLiteral("2024"));
        d.txtSearch[1]->setText(QStringLiteral("3"));
        d.txtSearch[2]->setText(QString::fromLatin1(day));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    };
    whenModal<frmSearch>([&date](frmSearch &first) {
        whenModal<frmSearch>([&date](frmSearch &second) { date(second, "1"); });
        date(first, "31");
    });
    ui.answerInput(QStringLiteral("三月进货表"));
    click(QStringLiteral("mnuSubPrint_4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(workspace->view.ViewDates.start, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(workspace->view.ViewDates.end, QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    const QString text = pdfText().remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("三月进货表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("锤子")) && text.contains(QStringLiteral("扳手"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("入库2次总额:￥50.00元"))) << text.toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Summed by category, both views print their grouped column sets under the summary's titles, and
// the month report closes with the totals the summary view shows.
TEST_F(ReportCommandsInProgram, ReportsOfASummaryViewPrintTheGroupedColumnSets)
{
    start();
    click(QStringLiteral("mnuSubSum_0"));
    ASSERT_EQ(workspace->view.SummaryMode, 1);
    answerDate(2024, 3);
    click(QStringLiteral("mnuSubPrint_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    QString text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("入库登记月类别汇总表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("五金"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("扳手"))) << text.toStdString();
    const QString totals = program->mainWindow()->statusPanel(3)->text();
    EXPECT_TRUE(text.simplified().remove(QLatin1Char(' ')).contains(QString(totals).remove(QLatin1Char(' '))))
        << text.toStdString() << totals.toStdString();

    QFile::remove(pdf);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuPrintStore"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("库存数量类别汇总表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("五金"))) << text.toStdString();
}

// On weeks (Monday to Sunday) a date inside a week prints that week, named by its first and last
// day, and the supplier summary then covers the same week.
TEST_F(ReportCommandsInProgram, WeekReportAndSummaryCoverTheWeekOfTheChosenDate)
{
    setSetting(QStringLiteral("TimeStep"), QStringLiteral("2"));
    start();
    ASSERT_TRUE(action(QStringLiteral("mnuSubPrint_2"))->isEnabled());
    whenModal<frmSearch>([](frmSearch &d) {
        d.txtSearch[0]->setText(QStringLiteral("2024"));
        d.txtSearch[1]->setText(QStringLiteral("3"));
        d.txtSearch[2]->setText(QStringLiteral("7"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    click(QStringLiteral("mnuSubPrint_2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    const QString text = pdfText().remove(QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("入库登记周报表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2024年3月4日至2024年3月10日"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("锤子"))) << text.toStdString();
    EXPECT_EQ(workspace->view.ViewDates.start, QDateTime(QDate(2024, 3, 4), QTime(0, 0)));

    QString caption;
    int rows = -1;
    ui.answer(MsgAnswer::Yes);
    readResult(caption, rows);
    click(QStringLiteral("mnuSubTotal_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000));
    EXPECT_EQ(caption, QStringLiteral("入库登记周供货单位汇总"));
    EXPECT_EQ(rows, 3);   // the kit and its components of the 7th
    EXPECT_EQ(workspace->view.ViewDates.end, QDateTime(QDate(2024, 3, 11), QTime(0, 0)));
}

TEST_F(ReportCommandsInProgram, AnEmptyRecordViewGivesEachCommandsMessageAndPrintsNothing)
{
    setSetting(QStringLiteral("StartDate"), QStringLiteral("2024-02-01 00:00:00"));
    setSetting(QStringLiteral("GoodDir"), QStringLiteral("1"));
    start();
    const struct
    {
        const char *command;
        const char *message;
    } cases[] = {
        {"mnuToolTabSum", "对不起!数据表为空,无可用记录!"},
        {"mnuSubPrnTiny", "对不起!无可用数据!"},
        {"mnuSubPrnBill", "对不起!无可用数据!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        ui.clear();
        ASSERT_TRUE(action(QString::fromUtf8(c.command))->isEnabled());
        click(QString::fromUtf8(c.command));
        EXPECT_EQ(ui.lastMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(ui.messages.size(), 1);
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

// The shortcut keys of the commands reach them from the record grid, where the user works: F4 the
// document brief, F6 the sales receipt, each with its own message over an empty record view.
TEST_F(ReportCommandsInProgram, TheShortcutKeysRunTheirCommandsFromTheRecordGrid)
{
    setSetting(QStringLiteral("StartDate"), QStringLiteral("2024-02-01 00:00:00"));
    setSetting(QStringLiteral("GoodDir"), QStringLiteral("1"));
    start();
    const struct
    {
        Qt::Key key;
        const char *message;
    } cases[] = {
        {Qt::Key_F4, "对不起!数据表为空,无可用记录!"},
        {Qt::Key_F6, "对不起!无可用数据!"},
    };
    DataGrid *grid = shownRecordGrid();
    ASSERT_TRUE(grid);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        ui.clear();
        grid->setFocus();
        QTest::keyClick(grid, c.key);
        EXPECT_EQ(ui.lastMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(ui.messages.size(), 1);
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

// F2 on the record grid hands the current document to the template bill print; it is the command's
// key there, not the grid's key for editing a cell.
TEST_F(ReportCommandsInProgram, F2OnTheRecordGridPrintsTheStandardBill)
{
    int kind = -1;
    QString number;
    startRecordingStandardBills(kind, number);
    DataGrid *grid = shownRecordGrid();
    ASSERT_TRUE(grid);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(number, QStringLiteral("4"));
    EXPECT_EQ(QApplication::focusWidget(), grid) << "no cell was opened for editing";
}

TEST_F(ReportCommandsInProgram, StockReportAsksFirstAndPrintsTheStockView)
{
    start();
    ASSERT_TRUE(action(QStringLiteral("mnuPrintStore"))->isEnabled());
    ui.answer(MsgAnswer::No);
    click(QStringLiteral("mnuPrintStore"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实想打印当前的'库存数量细目表'吗?"));
    EXPECT_FALSE(QFile::exists(pdf));
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuPrintStore"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("库存数量细目表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("扳手"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("年"))) << text.toStdString();   // the date and time as subtitle
}

// A new account set's report columns keep the widths the set came with: without automatic widths
// (the default) the stock report and the month report print on A4 with the widths the set came with.
TEST_F(ReportCommandsInProgram, ReportsPrintWithTheWidthsANewSetCameWith)
{
    start();
    workspace->settings.AutoReport = false;
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuPrintStore"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(pdfText().contains(QStringLiteral("扳手")));
    EXPECT_EQ(printWidth(QStringLiteral("StoreItem"), QStringLiteral("名称")), 18) << "the width it came with, kept";

    QFile::remove(pdf);
    answerDate(2024, 3);
    click(QStringLiteral("mnuSubPrint_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(pdfText().contains(QStringLiteral("入库登记月报表")));
    EXPECT_EQ(pageSize().section(QLatin1Char(' '), 0, 2), QStringLiteral("595 x 842")) << "portrait A4";
}

// The report widths the user keeps, with tenths and hundredths of a millimetre, come back from a
// print without automatic widths exactly as they were stored: the print writes the widths it used,
// and those are the stored ones, not their nearest single-precision neighbours (33.3 is not
// 33.29999923706055, which the column settings dialog would then show).
TEST_F(ReportCommandsInProgram, KeptWidthsComeBackFromAPrintExactlyAsStored)
{
    start();
    workspace->settings.AutoReport = false;
    Database &db = workspace->core.CurrentDB.get();
    const struct
    {
        const char *column;
        double width;
    } kept[] = {{"入库单号", 20.1}, {"货品编码", 18.7}, {"名称", 33.3},  {"数量", 15.35},
                {"单价", 19.9},    {"总额", 22.45},    {"时间", 40.05}};
    for (const auto &k : kept)
        db.exec(QStringLiteral("UPDATE 项目信息表 SET PrnWidth = ? WHERE 主题 = ? AND ID = (SELECT ID FROM 系统信息表 "
                               "WHERE Type = 'Item' AND Demo = 'Normal' AND Value = 'InItem')"),
                {k.width, QString::fromUtf8(k.column)});
    answerDate(2024, 3);
    click(QStringLiteral("mnuSubPrint_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(pdfText().contains(QStringLiteral("扳手")));
    for (const auto &k : kept)
        EXPECT_EQ(exactPrintWidth(QStringLiteral("InItem"), QString::fromUtf8(k.column)), k.width) << k.column;
}

// The fitted widths cannot be stored (the disk refuses the third column's row): the user is told
// why with the warning icon, every width is as it was before the print, none half-written; the same
// print once the disk takes writes again stores the widths a print that met no refusal stores.
TEST_F(ReportCommandsInProgram, FittedWidthsRefusedHalfwayLeaveEveryWidthAndTheNextPrintStoresThem)
{
    start();
    Database &db = workspace->core.CurrentDB.get();
    const QStringList columns = {QStringLiteral("入库单号"), QStringLiteral("货品编码"), QStringLiteral("名称"),
                                 QStringLiteral("数量"),     QStringLiteral("单价"),     QStringLiteral("总额"),
                                 QStringLiteral("时间")};
    const auto widths = [&] {
        QList<double> all;
        for (const QString &c : columns)
            all << exactPrintWidth(QStringLiteral("InItem"), c);
        return all;
    };
    const QList<double> before = widths();
    const auto printMarch = [&] {
        QFile::remove(pdf);
        answerDate(2024, 3);
        click(QStringLiteral("mnuSubPrint_1"));
    };

    // What a print that meets no refusal stores; then the widths are put back as they were.
    printMarch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    const QList<double> fitted = widths();
    ASSERT_NE(fitted, before);
    for (int i = 0; i < columns.size(); ++i)
        db.exec(QStringLiteral("UPDATE 项目信息表 SET PrnWidth = ? WHERE 主题 = ? AND ID = (SELECT ID FROM 系统信息表 "
                               "WHERE Type = 'Item' AND Demo = 'Normal' AND Value = 'InItem')"),
                {before[i], columns[i]});
    ASSERT_EQ(widths(), before);

    {
        RefusedWrite refused(db, QStringLiteral("项目信息表"), RefusedWrite::Write::Update,
                             QStringLiteral("NEW.主题 = '名称'"));
        ui.clear();
        printMarch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }, 10000));
        EXPECT_TRUE(ui.messages.last().text.contains(QStringLiteral("disk full"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_FALSE(ui.waitCursor);
        EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
        EXPECT_EQ(widths(), before);
    }

    ui.clear();
    printMarch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(widths(), fitted);
}

// Stock written meanwhile (another workstation) is read again before the stock report prints, and
// the report closes with the count of what it printed, though that view is counted after its first
// screen.
TEST_F(ReportCommandsInProgram, StockReportClosesWithTheCountOfTheStockItPrinted)
{
    start();
    const auto *panel = program->mainWindow()->statusPanel(4);
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->text() == QStringLiteral("库存2项 估价:￥0.00元"); }, 5000))
        << panel->text().toStdString();
    Database &db = workspace->core.CurrentDB.get();
    for (int i = 0; i < 300; ++i)
        db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, ?, 1)"), {QStringLiteral("位%1").arg(i, 3, 10, QLatin1Char('0'))});
    ui.answer(MsgAnswer::Yes);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        click(QStringLiteral("mnuPrintStore"));
        loop.quit();
    });
    loop.exec();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 20000)) << ui.lastMessage().toStdString();
    const QString text = pdfText().remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("位299"))) << text.right(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("库存302项估价:￥0.00元"))) << text.right(400).toStdString();
}

TEST_F(ReportCommandsInProgram, BillOfAKitDocumentPrintsTheComponentsAndTheTotal)
{
    start();
    ASSERT_TRUE(action(QStringLiteral("mnuSubPrnBill"))->isEnabled());
    click(QStringLiteral("mnuSubPrnBill"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("入库单据"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("单号:0000004"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("扳手")) && text.contains(QStringLiteral("锤子"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("工具箱"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("记录数:2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("总额共计:") + FormatValue(50, QStringLiteral("Currency")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("库房监督签字:"))) << text.toStdString();
    EXPECT_GT(printWidth(QStringLiteral("ITabItem"), QStringLiteral("名称")), 0);
}

TEST_F(ReportCommandsInProgram, StandardBillNeedsTheTemplatePrint)
{
    start();
    EXPECT_FALSE(action(QStringLiteral("mnuSubPrnBills"))->isEnabled());
    closeProgram(program.get());
    program.reset();
    workspace.reset();
    int kind = -1;
    QString number;
    startRecordingStandardBills(kind, number);
    ASSERT_TRUE(action(QStringLiteral("mnuSubPrnBills"))->isEnabled());
    click(QStringLiteral("mnuSubPrnBills"));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(number, QStringLiteral("4"));
}

TEST_F(ReportCommandsInProgram, ReceiptOnItsOwnSheetThenTheNextReportOnA4)
{
    start();
    click(QStringLiteral("mnuDir_1"));
    ASSERT_EQ(workspace->view.GoodDir, 1);
    ASSERT_TRUE(action(QStringLiteral("mnuSubPrnTiny"))->isEnabled());
    click(QStringLiteral("mnuSubPrnTiny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    const QString size = pageSize();
    // 100 x 60 mm in points.
    EXPECT_TRUE(size.startsWith(QStringLiteral("283")) && size.contains(QStringLiteral("x 170"))) << size.toStdString();
    const QString text = pdfText();
    EXPECT_EQ(text.count(QStringLiteral("销售凭据")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("锤子")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("合计:")), 2) << text.toStdString();

    QFile::remove(pdf);
    answerDate(2024, 3);
    click(QStringLiteral("mnuSubPrint_1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    EXPECT_TRUE(pageSize().startsWith(QStringLiteral("595"))) << pageSize().toStdString();   // A4, 595 x 842 points
    EXPECT_TRUE(pdfText().contains(QStringLiteral("出库登记月报表")));
}

// A printer the user turned to landscape in the page setup: the receipt's sheet still lies 100 mm
// wide and 60 mm high, so both copies are on it.
TEST_F(ReportCommandsInProgram, ReceiptFromAPrinterTurnedToLandscapeCarriesBothCopies)
{
    start();
    workspace->services().get<CurrentPrinter>()().current.orientation = kLandscape;
    click(QStringLiteral("mnuDir_1"));
    ASSERT_EQ(workspace->view.GoodDir, 1);
    click(QStringLiteral("mnuSubPrnTiny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    const QString size = pageSize();
    EXPECT_TRUE(size.startsWith(QStringLiteral("283")) && size.contains(QStringLiteral("x 170"))) << size.toStdString();
    const QString text = pdfText();
    for (const char *each : {"销售凭据", "锤子", "扳手", "合计:", "惠顾"})
        EXPECT_EQ(text.count(QString::fromUtf8(each)), 2) << each << "\n" << text.toStdString();
    // The printer keeps the orientation the user chose.
    EXPECT_EQ(workspace->services().get<CurrentPrinter>()().current.orientation, kLandscape);
}

// A sale of one 工具箱 for 99.99 is stored as the kit's own line and its two component lines, each
// carrying its share: the receipt lists what the view shows (the components) and totals the sale
// once, not twice.
TEST_F(ReportCommandsInProgram, ReceiptOfAKitSaleTotalsTheSaleOnce)
{
    start();
    ASSERT_NO_FATAL_FAILURE(onlyStockOutRows(QStringLiteral("(2, 9, 1, 99.99, 99.99, '2024-03-12 09:00:00', '', 1, 2, 50, 1), "
                                                            "(1, 9, 2, 20, 40, '2024-03-12 09:00:00', '', 1, 2, 20, 1), "
                                                            "(3, 9, 1, 59.99, 59.99, '2024-03-12 09:00:00', '', 1, 2, 30, 1)")));
    click(QStringLiteral("mnuSubPrnTiny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    const QString text = pdfText().remove(QLatin1Char(' '));
    EXPECT_EQ(text.count(QStringLiteral("合计:") + FormatValue(99.99, QStringLiteral("Currency"))), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("扳手")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("锤子")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("工具箱")), 0) << text.toStdString();
}

// Goods that another tool marked with the words False and True: the bill and the receipt still
// list the components and leave the kit's own line out.
TEST_F(ReportCommandsInProgram, BillAndReceiptReadTheKitMarkStoredAsAWord)
{
    start();
    Database &db = workspace->core.CurrentDB.get();
    db.exec(QStringLiteral("UPDATE 货品信息表 SET Complex = 'False' WHERE ID <> 2"));
    db.exec(QStringLiteral("UPDATE 货品信息表 SET Complex = 'True' WHERE ID = 2"));
    click(QStringLiteral("mnuSubPrnBill"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    QString text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("扳手")) && text.contains(QStringLiteral("锤子"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("工具箱"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("记录数:2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("总额共计:") + FormatValue(50, QStringLiteral("Currency")))) << text.toStdString();

    // The receipt of a kit sale whose 扳手 is marked 0 and whose 锤子 is marked False.
    QFile::remove(pdf);
    db.exec(QStringLiteral("UPDATE 货品信息表 SET Complex = 0 WHERE ID = 1"));
    ASSERT_NO_FATAL_FAILURE(onlyStockOutRows(QStringLiteral("(2, 9, 1, 99.99, 99.99, '2024-03-12 09:00:00', '', 1, 2, 50, 1), "
                                                            "(1, 9, 2, 20, 40, '2024-03-12 09:00:00', '', 1, 2, 20, 1), "
                                                            "(3, 9, 1, 59.99, 59.99, '2024-03-12 09:00:00', '', 1, 2, 30, 1)")));
    click(QStringLiteral("mnuSubPrnTiny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    text = pdfText().remove(QLatin1Char(' '));
    EXPECT_EQ(text.count(QStringLiteral("合计:") + FormatValue(99.99, QStringLiteral("Currency"))), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("扳手")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("锤子")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("工具箱")), 0) << text.toStdString();
}

// Goods that another tool marked 否 and 是: the bill reads the marks as the posting does, lists the
// components and leaves the kit's own line out (the words failed the bill as a type mismatch).
TEST_F(ReportCommandsInProgram, BillReadsTheKitMarkStoredAsYesOrNo)
{
    start();
    Database &db = workspace->core.CurrentDB.get();
    db.exec(QStringLiteral("UPDATE 货品信息表 SET Complex = '否' WHERE ID <> 2"));
    db.exec(QStringLiteral("UPDATE 货品信息表 SET Complex = '是' WHERE ID = 2"));
    click(QStringLiteral("mnuSubPrnBill"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("扳手")) && text.contains(QStringLiteral("锤子"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("工具箱"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("记录数:2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("总额共计:") + FormatValue(50, QStringLiteral("Currency")))) << text.toStdString();
}

// Goods whose kit mark was left empty (Null), as another tool or an older set may leave it, are plain
// goods: the record view lists their lines, so the bill and the receipt print them and count their
// amounts, as they do for goods marked 0.
TEST_F(ReportCommandsInProgram, BillAndReceiptPrintGoodsWhoseKitMarkIsEmpty)
{
    start();
    Database &db = workspace->core.CurrentDB.get();
    db.exec(QStringLiteral("UPDATE 货品信息表 SET Complex = NULL WHERE ID <> 2"));
    ASSERT_NO_FATAL_FAILURE(onlyStockOutRows(QStringLiteral("(1, 9, 2, 20, 40, '2024-03-12 09:00:00', '', 1, 2, 20, 0), "
                                                            "(3, 9, 1, 59.99, 59.99, '2024-03-12 09:00:00', '', 1, 2, 30, 0)")));
    // The view lists both lines and totals them.
    const auto *panel = program->mainWindow()->statusPanel(3);
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->text() == QStringLiteral("出库2次 总额:￥99.99元"); }, 5000))
        << panel->text().toStdString();
    ui.clear();
    click(QStringLiteral("mnuSubPrnBill"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    QString text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("扳手")) && text.contains(QStringLiteral("锤子"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("记录数:2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("总额共计:") + FormatValue(99.99, QStringLiteral("Currency")))) << text.toStdString();

    QFile::remove(pdf);
    click(QStringLiteral("mnuSubPrnTiny"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    text = pdfText().remove(QLatin1Char(' '));
    EXPECT_EQ(text.count(QStringLiteral("合计:") + FormatValue(99.99, QStringLiteral("Currency"))), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("扳手")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("锤子")), 2) << text.toStdString();
}

// The PDF file chosen as the printer lies in a folder that is not there: each command says why in its
// own style (the receipt adds the error number, the report printer puts "发生错误: " before the
// text), with the warning icon, the pointer and the status line back to normal and no part file
// left behind; once the folder is there the same command prints.
TEST_F(ReportCommandsInProgram, APrintIntoAFileThatCannotBeWrittenSaysWhyAndTheNextPrintWorks)
{
    start();
    const QString missing = folder.filePath(QStringLiteral("missing"));
    const QString target = QDir(missing).filePath(QStringLiteral("printed.pdf"));
    workspace->services().get<CurrentPrinter>()().current.outputFile = target;
    const QString cannot = QStringLiteral("路径/文件访问错误: ") + target;
    const struct
    {
        const char *view;
        const char *command;
        bool asks;
        QString message;
    } cases[] = {
        {"mnuDir_1", "mnuSubPrnTiny", false, cannot + QStringLiteral("\r\n\r\n错误:[75]")},
        {"mnuDir_1", "mnuSubPrnBill", false, QStringLiteral("发生错误: ") + cannot},
        {"mnuDir_0", "mnuPrintStore", true, QStringLiteral("发生错误: ") + cannot},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        QDir(missing).removeRecursively();
        click(QString::fromUtf8(c.view));
        ui.clear();
        if (c.asks)
            ui.answer(MsgAnswer::Yes);
        click(QString::fromUtf8(c.command));
        ASSERT_NO_FATAL_FAILURE(expectRefusedWith(c.message));
        EXPECT_FALSE(QFileInfo::exists(missing));

        ASSERT_TRUE(QDir().mkpath(missing));
        ui.clear();
        if (c.asks)
            ui.answer(MsgAnswer::Yes);
        click(QString::fromUtf8(c.command));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 10000)) << ui.lastMessage().toStdString();
        EXPECT_EQ(QDir(missing).entryList(QDir::Files), QStringList{QStringLiteral("printed.pdf")});
    }
}

// The PDF printer's file named as the open account set, by its own path or by another way to it:
// each print is refused as a file in use is, before anything is written, and the account set is the
// same file with its records; the next print into a file of its own works.
TEST_F(ReportCommandsInProgram, APrintIntoTheOpenAccountSetIsRefusedAndTheSetStaysWhole)
{
    start();
    Database &db = workspace->core.CurrentDB.get();
    const QString set = db.path();
    const QFileInfo before(set);
    const QByteArray head = [&set] {
        QFile f(set);
        return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
    }();
    ASSERT_TRUE(head.startsWith("SQLite format 3"));
    ASSERT_TRUE(QFile::link(before.absolutePath(), folder.filePath(QStringLiteral("data"))));
    const QString ways[] = {set, QDir(folder.filePath(QStringLiteral("data"))).filePath(before.fileName()),
                            before.absolutePath() + QStringLiteral("/./") + before.fileName()};
    const struct
    {
        const char *view;
        const char *command;
        bool asks;
        bool receipt;
    } cases[] = {
        {"mnuDir_1", "mnuSubPrnTiny", false, true},
        {"mnuDir_1", "mnuSubPrnBill", false, false},
        {"mnuDir_0", "mnuPrintStore", true, false},
    };
    PrinterState &printers = workspace->services().get<CurrentPrinter>()();
    for (const auto &c : cases) {
        for (const QString &way : ways) {
            SCOPED_TRACE(std::string(c.command) + " " + way.toStdString());
            printers.current.outputFile = way;
            click(QString::fromUtf8(c.view));
            ui.clear();
            if (c.asks)
                ui.answer(MsgAnswer::Yes);
            click(QString::fromUtf8(c.command));
            const QString cannot = QStringLiteral("路径/文件访问错误: ") + way;
            ASSERT_NO_FATAL_FAILURE(expectRefusedWith(c.receipt ? cannot + QStringLiteral("\r\n\r\n错误:[75]")
                                                                : QStringLiteral("发生错误: ") + cannot));
            // The question the stock report asks first, then the refusal alone.
            EXPECT_EQ(ui.messages.size(), c.asks ? 2 : 1);
            QFile f(set);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.read(16), head);
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")).toLongLong(), 2);
            EXPECT_TRUE(QDir(before.absolutePath()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
        }
        printers.current.outputFile = pdf;
        QFile::remove(pdf);
        ui.clear();
        if (c.asks)
            ui.answer(MsgAnswer::Yes);
        click(QString::fromUtf8(c.command));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    }
}

// A column set whose columns are all marked not printed, or that is missing altogether, ends each
// print command with the engine's message and prints nothing; the set put right, the next print works.
TEST_F(ReportCommandsInProgram, AColumnSetWithNothingToPrintOrNoneAtAllEndsEachPrintWithItsMessage)
{
    start();
    Database &db = workspace->core.CurrentDB.get();
    const struct
    {
        const char *command, *item;
        bool asks, date;
    } cases[] = {
        {"mnuSubPrint_1", "InItem", false, true},
        {"mnuPrintStore", "StoreItem", true, false},
        {"mnuSubPrnBill", "ITabItem", false, false},
    };
    const QString setOf = QStringLiteral("(SELECT ID FROM 系统信息表 WHERE Type = 'Item' AND Demo = 'Normal' AND Value = ?)");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        const QString item = QString::fromUtf8(c.item);
        const QString shown = db.scalar(QStringLiteral("SELECT group_concat(rowid) FROM 项目信息表 WHERE PrnVisible <> 0 AND ID = ")
                                            + setOf, {item}).toString();
        const auto run = [&] {
            ui.clear();
            if (c.asks)
                ui.answer(MsgAnswer::Yes);
            if (c.date)
                answerDate(2024, 3);
            click(QString::fromUtf8(c.command));
        };
        db.exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = 0 WHERE ID = ") + setOf, {item});
        run();
        ASSERT_NO_FATAL_FAILURE(expectRefusedWith(QStringLiteral("无当前记录。")));
        EXPECT_FALSE(QFile::exists(pdf));

        db.exec(QStringLiteral("UPDATE 系统信息表 SET Value = Value || '-' WHERE Type = 'Item' AND Demo = 'Normal' AND Value = ?"), {item});
        run();
        ASSERT_NO_FATAL_FAILURE(expectRefusedWith(QStringLiteral("无当前记录。")));
        EXPECT_FALSE(QFile::exists(pdf));

        db.exec(QStringLiteral("UPDATE 系统信息表 SET Value = ? WHERE Type = 'Item' AND Demo = 'Normal' AND Value = ?"),
                {item, item + QLatin1Char('-')});
        db.exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = 1 WHERE rowid IN (%1)").arg(shown));
        run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
        QFile::remove(pdf);
    }
}

// A stock-out document of two lines of 500 000 000 000 000 each: their total lies beyond the largest
// amount there is (922 337 203 685 477.5807). The bill, the receipt and the brief each say so in their
// own style, print nothing and leave the program running; the view still counts the document.
TEST_F(ReportCommandsInProgram, ADocumentWhoseTotalOverflowsIsRefusedByEachCommandInItsOwnStyle)
{
    start();
    ASSERT_NO_FATAL_FAILURE(onlyStockOutRows(QStringLiteral("(1, 8, 1, 500000000000000, 500000000000000, '2024-03-12 09:00:00', '', 1, 2, 1, 0), "
                                                            "(3, 8, 1, 500000000000000, 500000000000000, '2024-03-12 09:00:00', '', 1, 2, 1, 0)")));
    const struct
    {
        const char *command;
        QString message;
    } cases[] = {
        {"mnuSubPrnBill", QStringLiteral("溢出")},
        {"mnuSubPrnTiny", QStringLiteral("溢出\r\n\r\n错误:[6]")},
        {"mnuToolTabSum", QStringLiteral("溢出")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        ui.clear();
        click(QString::fromUtf8(c.command));
        ASSERT_NO_FATAL_FAILURE(expectRefusedWith(c.message));
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// A month without stock-in lines still shows the supplier summary, as an empty grid; the employee
// summary has nothing to show on the transfer view and neither asks nor opens a window there.
TEST_F(ReportCommandsInProgram, SummariesOfAnEmptyMonthAndOfTheTransferView)
{
    start();
    workspace->core.CurrentDB.get().exec(QStringLiteral("DELETE FROM 入库记录表"));
    QString caption;
    int rows = -2;
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    readResult(caption, rows);
    click(QStringLiteral("mnuSubTotal_0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000));
    EXPECT_EQ(caption, QStringLiteral("入库登记月供货单位汇总"));
    EXPECT_EQ(rows, 0);

    click(QStringLiteral("mnuDir_2"));
    ASSERT_EQ(workspace->view.GoodDir, 2);
    ui.clear();
    bool opened = false;
    whenModal<frmDataGrid>([&opened](frmDataGrid &w) {
        opened = true;
        w.close();
    });
    click(QStringLiteral("mnuSubTotal_2"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(workspace->view.GoodDir, 2);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

TEST_F(ReportCommandsInProgram, SupplierSummaryAndStockListsShowResultWindows)
{
    start();
    const struct
    {
        const char *command;
        const char *caption;
        int rows;
    } cases[] = {
        {"mnuSubTotal_0", "入库登记月供货单位汇总", 3},   // the kit and its components
        {"mnuToolWarns", "库存数量低于警戒库存数量货品", 1},
        {"mnuToolZeros", "库存量为零货品清单", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(action(QString::fromUtf8(c.command))->isEnabled());
        QString caption;
        int rows = -2;
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        readResult(caption, rows);
        click(QString::fromUtf8(c.command));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        if (c.rows >= 0) {
            EXPECT_EQ(rows, c.rows);
        }
    }
    // The temporary views are gone after the summary.
    EXPECT_EQ(workspace->core.CurrentDB.get().scalar(
                  QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'qdfTmp%'")).toInt(), 0);
}

// A list whose statement fails (here 零库存清单, gone from an older account set) shows the one error
// message and leaves the main window's status line idle, "待命..", not blank.
TEST_F(ReportCommandsInProgram, AFailedListLeavesTheStatusLineIdle)
{
    start();
    workspace->core.CurrentDB.get().exec(QStringLiteral("DROP VIEW 零库存清单"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    click(QStringLiteral("mnuToolZeros"));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("发生错误:\r\n\r\n"))) << ui.lastMessage().toStdString();
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

TEST_F(ReportCommandsInProgram, BriefCountsTheDocumentAndShowsItsLinesOnRequest)
{
    start();
    ASSERT_TRUE(action(QStringLiteral("mnuToolTabSum"))->isEnabled());
    ui.answer(MsgAnswer::Yes);
    QString caption;
    int rows = -1;
    readResult(caption, rows);
    click(QStringLiteral("mnuToolTabSum"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000));
    EXPECT_EQ(caption, QStringLiteral("单据细目"));
    EXPECT_EQ(rows, 3);   // the kit line with its components
    ASSERT_FALSE(ui.messages.isEmpty());
    bool seen = false;
    for (const auto &m : ui.messages)
        if (m.text.startsWith(QStringLiteral("入库单号:0000004\r\n\r\n记录数量:3"))) {
            seen = true;
            // The kit's line is counted; its amount, which its components carry again, is not.
            EXPECT_TRUE(m.text.contains(QStringLiteral("金额共计:") + FormatValue(50, QStringLiteral("Currency"))))
                << m.text.toStdString();
            EXPECT_TRUE(m.text.endsWith(QStringLiteral("-------------------\r\n您想查看单据细目吗?")));
        }
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace kv::test
