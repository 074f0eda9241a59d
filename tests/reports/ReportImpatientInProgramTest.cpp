// The impatient user at the print and summary keys of the main window: a shortcut pressed again
// while the first press is still at work (the print lets the window's events run between its steps,
// so the second press arrives in the middle of the first). The work is done once.
#include "ReportProgramFixture.h"
#include "core/SysValues.h"
#include "core/frmSearch.h"
#include "platform/ui/DataGrid.h"
#include "query/frmDataGrid.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "support/PdfText.h"
#include "support/Rows.h"
#include "support/ui/Typing.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace kv::test {
namespace {

// March 2024 holds the stock-in document 4 and the stock-out document 7 (two lines, 15 + 80).
class ReportImpatient : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(1);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 0), (3, 'A02', '五金', '锤子', 'M', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司'), (2, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) VALUES "
                                "(1, 4, 2, 10, 20, '2024-03-07 10:00:00', '', 1, 1, 0)"));
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                "VALUES (1, 7, 1, 15, 15, '2024-03-10 09:00:00', '', 1, 2, 10, 0), "
                                "(3, 7, 2, 40, 80, '2024-03-10 09:00:00', '', 1, 2, 60, 0)"));
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '甲', 3), (3, '甲', 4)"));
        db.reset();
    }
    // The program started with the report commands (and what more gives), printing into a PDF file.
    void start(const std::function<void(Workspace &)> &more = {}, const QString &file = QStringLiteral("report.pdf"))
    {
        startProgram([more](Workspace &ws) {
            registerReportsWindows(ws);
            if (more)
                more(ws);
        });
        printInto(file);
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
    // Presses the key on the grid, with the same key pressed again as soon as the window's events
    // next run; whether that second press came while the first was still at work.
    bool pressTwice(DataGrid *grid, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        bool nested = false;
        QTimer::singleShot(0, pendingModalAnswers(), [this, grid, key, modifiers, &nested] {
            nested = workspace->commands().running() > 0;
            QTest::keyClick(grid, key, modifiers);
        });
        grid->setFocus();
        QTest::keyClick(grid, key, modifiers);
        QTest::qWait(50);
        return nested;
    }
    QStringList rows(const QString &sql)
    {
        QSqlQuery q = workspace->core.CurrentDB->exec(sql);
        return rowTexts(q);
    }
    // The key pressed and held on the grid: three repeats, the window running its events between
    // them, then released.
    static void holdKey(DataGrid *grid, Qt::Key key)
    {
        grid->setFocus();
        QTest::simulateEvent(grid, true, key, Qt::NoModifier, QString(), false);
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(30);
            QTest::simulateEvent(grid, true, key, Qt::NoModifier, QString(), true);
        }
        QTest::simulateEvent(grid, false, key, Qt::NoModifier, QString(), false);
    }
    int shown(const QString &text) const
    {
        int count = 0;
        for (const ScriptedUserService::Shown &m : ui.messages)
            count += m.text == text ? 1 : 0;
        return count;
    }
};

struct DoubledKey
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *caption;   // the result window's caption
};

class ReportImpatientSummaries : public ReportImpatient, public testing::WithParamInterface<DoubledKey>
{
};

// A summary key pressed twice: one question "执行查询吗?", one result window, and the temporary
// queries gone afterwards.
TEST_P(ReportImpatientSummaries, ASummaryKeyPressedTwiceShowsItsResultOnce)
{
    const DoubledKey &c = GetParam();
    start();
    DataGrid *grid = shownRecordGrid();
    ASSERT_TRUE(grid);
    QStringList captions;
    const auto readAll = [&captions] {
        whenModal<frmDataGrid>([&captions](frmDataGrid &w) {
            captions << w.windowTitle();
            w.close();
        });
    };
    readAll();
    readAll();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(pressTwice(grid, c.key, c.modifiers)) << "the second press came after the first had ended";
    QTest::qWait(200);
    EXPECT_EQ(captions, QStringList{QString::fromUtf8(c.caption)});
    EXPECT_EQ(shown(QStringLiteral("执行查询吗?")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'qdfTmp%'")), QStringList{"0"});
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_TRUE(program->mainWindow()->Timer1()->isActive());
}

INSTANTIATE_TEST_SUITE_P(Keys, ReportImpatientSummaries,
                         testing::Values(DoubledKey{"Supplier", Qt::Key_P, Qt::ControlModifier, "入库登记月供货单位汇总"},
                                         DoubledKey{"Party", Qt::Key_T, Qt::ControlModifier, "出库登记月领料单位汇总"}),
                         [](const testing::TestParamInfo<DoubledKey> &i) { return std::string(i.param.name); });

// F6 pressed twice on a stock-out line prints one receipt.
TEST_F(ReportImpatient, TheReceiptKeyPressedTwicePrintsOneReceipt)
{
    start();
    DataGrid *grid = shownRecordGrid();
    ASSERT_TRUE(grid);
    ui.clear();
    ASSERT_TRUE(pressTwice(grid, Qt::Key_F6, Qt::NoModifier)) << "the second press came after the first had ended";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    EXPECT_EQ(ui.statusHistory.filter(QRegularExpression(QStringLiteral("^正在准备打印数据,"))).size(), 1)
        << ui.statusHistory.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_FALSE(ui.waitCursor);
}

// F2 pressed twice on a stock-out line hands the document to the designed bill once; that print
// runs its template and plays its spool, letting the window's events run meanwhile.
TEST_F(ReportImpatient, TheStandardBillKeyPressedTwicePrintsOneBill)
{
    int bills = 0;
    QString number;
    start([&bills, &number](Workspace &ws) {
        registerTemplateServices(ws);
        const auto print = ws.services().get<PrintStandardBill>();
        ws.services().provide<PrintStandardBill>([print, &bills, &number](int kind, const QString &n) {
            ++bills;
            number = n;
            print(kind, n);
        });
    }, QStringLiteral("bill.pdf"));
    DataGrid *grid = shownRecordGrid();
    ASSERT_TRUE(grid);
    ui.clear();
    ASSERT_TRUE(pressTwice(grid, Qt::Key_F2, Qt::NoModifier)) << "the second press came after the first had ended";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(bills, 1);
    EXPECT_EQ(number, QStringLiteral("7"));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("扳手"))) << pdfText(pdf).toStdString();
    EXPECT_FALSE(ui.waitCursor);
}

// F6 held down on a stock-out line: the key repeats while it is held, each repeat arriving after the
// window has run its events again. One receipt comes out.
TEST_F(ReportImpatient, TheReceiptKeyHeldDownPrintsOneReceipt)
{
    start();
    DataGrid *grid = shownRecordGrid();
    ASSERT_TRUE(grid);
    ui.clear();
    holdKey(grid, Qt::Key_F6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(ui.statusHistory.filter(QRegularExpression(QStringLiteral("^正在准备打印数据,"))).size(), 1)
        << ui.statusHistory.join(QLatin1Char('|')).toStdString();
}

// F2 held down likewise hands the document to the designed bill once.
TEST_F(ReportImpatient, TheStandardBillKeyHeldDownPrintsOneBill)
{
    int bills = 0;
    start([&bills](Workspace &ws) {
        registerTemplateServices(ws);
        const auto print = ws.services().get<PrintStandardBill>();
        ws.services().provide<PrintStandardBill>([print, &bills](int kind, const QString &n) {
            ++bills;
            print(kind, n);
        });
    }, QStringLiteral("bill.pdf"));
    DataGrid *grid = shownRecordGrid();
    ASSERT_TRUE(grid);
    holdKey(grid, Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    QTest::qWait(50);
    EXPECT_EQ(bills, 1);
}

struct ClickedAgain
{
    const char *name;
    const char *command;
    bool asksDate;   // the month is asked first
};

class ReportImpatientPrints : public ReportImpatient, public testing::WithParamInterface<ClickedAgain>
{
};

// A print command clicked again in the menu while its print is being prepared: the report is
// prepared and printed once, and the question before it (the stock report's) is asked once.
TEST_P(ReportImpatientPrints, APrintClickedAgainWhileItPrintsPrintsOnce)
{
    const ClickedAgain &c = GetParam();
    const QString command = QString::fromUtf8(c.command);
    start();
    ASSERT_TRUE(action(command)->isEnabled());
    if (c.asksDate) {
        for (int i = 0; i < 2; ++i)
            whenModal<frmSearch>([](frmSearch &d) {
                retypeBox(d.txtSearch[0], QStringLiteral("2024"));
                retypeBox(d.txtSearch[1], QStringLiteral("3"));
                QTest::mouseClick(d.cmdOK, Qt::LeftButton);
            });
    }
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    bool again = false;
    auto *timer = new QTimer(pendingModalAnswers());
    QObject::connect(timer, &QTimer::timeout, [this, timer, command, &again] {
        if (!ui.statusText.startsWith(QStringLiteral("正在")))
            return;
        timer->stop();
        timer->deleteLater();
        again = true;
        click(command);
    });
    timer->start(0);
    click(command);
    ASSERT_TRUE(again) << "the print ended before it let the window's events run";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.statusHistory.filter(QRegularExpression(QStringLiteral("^正在准备打印数据,"))).size(), 1)
        << ui.statusHistory.join(QLatin1Char('|')).toStdString();
    EXPECT_LE(ui.messages.size(), 1);
    for (const ScriptedUserService::Shown &m : ui.messages)
        EXPECT_EQ(m.icon, MsgIcon::Question) << m.text.toStdString();
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(workspace->commands().running(), 0);
    // The command works as before afterwards.
    QFile::remove(pdf);
    ui.answer(MsgAnswer::Yes);
    if (c.asksDate)
        whenModal<frmSearch>([](frmSearch &d) {
            retypeBox(d.txtSearch[0], QStringLiteral("2024"));
            retypeBox(d.txtSearch[1], QStringLiteral("3"));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
    click(command);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, ReportImpatientPrints,
                         testing::Values(ClickedAgain{"StockReport", "mnuPrintStore", false},
                                         ClickedAgain{"Bill", "mnuSubPrnBill", false},
                                         ClickedAgain{"Receipt", "mnuSubPrnTiny", false},
                                         ClickedAgain{"MonthReport", "mnuSubPrint_1", true}),
                         [](const testing::TestParamInfo<ClickedAgain> &i) { return std::string(i.param.name); });

} // namespace
} // namespace kv::test
