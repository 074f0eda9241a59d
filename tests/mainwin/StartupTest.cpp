// The whole start: a new account set made in the program folder, the login answered, the main window
// with its menus, toolbar, both views and the status bar; the close saving placement, view state and
// column widths that the next start restores; the tip of the day; a screenshot of the main window.
#include "mainwin/ui/MainProgram.h"

#include "core/RegistrySettings.h"
#include "core/frmDayTip.h"
#include "mainwin/MenuTree.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainMenus.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataGrid.h"
#include "users/UsersState.h"
#include "users/frmLogin.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <signal.h>

using namespace kv;
using namespace kv::test;

namespace {

// Runs the whole program in each test, on a temporary folder and settings store. start() builds a
// MainProgram, arranges the answers to the login and the tip, and calls Main(), which returns when
// the main window is up or the start has ended. Dialogs block inside Main(), and close() asks its
// question while it runs, so answers must be queued before either call. A test therefore sets
// ShowTip to 0 or has start() answer the tip. Folder and settings outlive a MainProgram, so a
// second start in one test finds what the first one saved.
class MainwinStartup : public ProgramFixture
{
protected:
    // Starts the program; the login is answered with the senior administrator's initial password.
    std::unique_ptr<MainProgram> start(bool answerTip = false)
    {
        auto p = std::make_unique<MainProgram>(ui, folder.path());
        // Reset on each start, so that a test that starts twice does not read the name proposed
        // the time before.
        loginProposed.clear();
        answerLogin([this](frmLogin &d) { loginProposed = d.txtUserName->text(); });
        tipShown = false;
        if (answerTip)
            whenModal<frmDayTip>([this](frmDayTip &d) {
                tipShown = true;
                d.accept();
            });
        // Kept in a member because the program itself is returned. Check it before using
        // mainWindow(), which is null when the start ended at the login.
        result = p->Main();
        return p;
    }
    // Finds a widget by object name and type together; findChild gives null when either does not
    // match.
    template<typename T> T *child(MainProgram &p, const QString &name)
    {
        return p.mainWindow()->findChild<T *>(name);
    }

    // Begins as Failed, so that the value cannot be taken for a shown window before Main() has
    // run.
    MainProgram::StartResult result = MainProgram::StartResult::Failed;
    QString loginProposed;
    bool tipShown = false;
};

// The folder is empty, so Main() has to create the account set itself. That is also why the
// initial password given by answerLogin() fits.
TEST_F(MainwinStartup, NewAccountSetLoginAndBothViews)
{
    setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    auto p = start();
    ASSERT_EQ(result, MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("storage.dat"))));
    EXPECT_EQ(loginProposed, QStringLiteral("系统管理员"));
    EXPECT_EQ(p->users->CurrentUser->ID(), 13);
    EXPECT_TRUE(p->users->CurrentUser->Combined());

    frmMain *w = p->mainWindow();
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());   // the default placement "1000;1000;8000;5000;Max"
    EXPECT_EQ(child<QLabel>(*p, QStringLiteral("lblTitle_0"))->text(), QStringLiteral("今天入库登记记录"));
    EXPECT_EQ(child<QLabel>(*p, QStringLiteral("lblTitle_1"))->text(), QStringLiteral("库存数量细目表"));
    EXPECT_TRUE(w->DBGrid(0)->isVisible());
    EXPECT_TRUE(w->DBGrid(1)->isVisible());
    EXPECT_GT(w->DBGrid(0)->columnCount(), 3);
    EXPECT_TRUE(w->Timer1()->isActive());
    // In milliseconds, so the timer fires every half minute.
    EXPECT_EQ(w->Timer1()->interval(), 30000);

    // The session row and the status bar.
    EXPECT_GT(p->users->CurrentUser->LogID, 0);
    EXPECT_EQ(w->statusPanel(2)->text(), QStringLiteral("操作:系统管理员"));
    EXPECT_FALSE(w->statusPanel(5)->text().isEmpty());

    // Menus and toolbar as the tree gives them; the About entry named after the program.
    EXPECT_EQ(w->menuBar()->actions().size(), 6);
    EXPECT_EQ(p->menus()->action(QStringLiteral("mnuHelpAbout"))->text(), QStringLiteral("关于Varnolt(&A).."));
    EXPECT_FALSE(p->menus()->action(QStringLiteral("mnuToolAddIn_0"))->isVisible());
    EXPECT_NE(w->findChild<QToolBar *>(QStringLiteral("tbToolBar")), nullptr);
    EXPECT_TRUE(p->menus()->action(QStringLiteral("mnuFileClose"))->isEnabled());
    EXPECT_TRUE(p->menus()->action(QStringLiteral("mnuChangeUser"))->isEnabled());
    EXPECT_TRUE(p->menus()->action(QStringLiteral("mnuSubSearch_0"))->isEnabled());
    EXPECT_FALSE(p->menus()->action(QStringLiteral("mnuFileNew"))->isEnabled());   // its window comes later

    // The whole main window, for a look by eye.
    QApplication::processEvents();
    const QPixmap shot = w->grab();
    EXPECT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral("/tmp/kv"));
    shot.save(QStringLiteral("/tmp/kv/mainwindow.png"));

    // Queued before close(), which returns true only when the question is answered with yes.
    ui.answer(MsgAnswer::Yes);
    EXPECT_TRUE(w->close());
}

// Main() returns with the views filled but the counting put off. The counts are made once the
// event loop runs, which qWaitFor does while it waits.
TEST_F(MainwinStartup, TheTotalsPanelsAreCountedOnceTheWindowIsUp)
{
    setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    auto p = start();
    ASSERT_EQ(result, MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    frmMain *w = p->mainWindow();
    // The start ends with both views filled and their counts still to come.
    EXPECT_TRUE(w->isVisible());
    // Nothing that runs the event loop may come between start() and these checks, or the counts
    // might already be done.
    EXPECT_EQ(w->views().deferredTotals(), 3);
    EXPECT_TRUE(w->statusPanel(3)->text().isEmpty());
    EXPECT_TRUE(w->statusPanel(4)->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->views().deferredTotals() == 0; }, 5000));
    // The account set is new and holds no records, so both counts and both sums are zero.
    EXPECT_EQ(w->statusPanel(3)->text(), QStringLiteral("入库0次 总额:￥0.00元"));
    EXPECT_EQ(w->statusPanel(4)->text(), QStringLiteral("库存0项 估价:￥0.00元"));
    ui.answer(MsgAnswer::Yes);
    EXPECT_TRUE(w->close());
}

// Two starts on the same folder and settings: the first changes the layout, refuses one close and
// confirms the next, and the second must come up with that layout.
TEST_F(MainwinStartup, CloseSavesAndNextStartRestores)
{
    setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    {
        // Lives in an inner block, so that the first program is destroyed before a second one
        // opens the same account set.
        auto p = start();
        ASSERT_EQ(result, MainProgram::StartResult::Shown);
        frmMain *w = p->mainWindow();
        // The first start comes up maximized. The window has to leave that state before it gets a
        // geometry, and the saved placement must then end in Normal.
        w->showNormal();
        w->setGeometry(100, 80, 900, 600);
        // Lets the new size take effect before the splitter is placed in it.
        QApplication::processEvents();
        p->SizeControls(3300);
        p->mnuViewTab_Click(1);
        // Grid 0 is not the one that ViewTab 1 shows, yet its column widths must survive the
        // restart too.
        w->DBGrid(0)->setColumnWidthTwips(0, 2345);
        const QString caption = w->DBGrid(0)->columnCaption(0);
        // No: the window, the account set and the settings stay as they were.
        ui.answer(MsgAnswer::No);
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(p->core.CurrentDB.isOpen());
        // Still empty after the refused close: the placement must not be written before the user
        // has agreed.
        EXPECT_TRUE(setting(QStringLiteral("FormMain")).isEmpty());

        ui.answer(MsgAnswer::Yes);
        EXPECT_TRUE(w->close());
        EXPECT_EQ(ui.messages.last().text, QStringLiteral("您确实想退出本系统吗?"));
        EXPECT_FALSE(p->core.CurrentDB.isOpen());
        EXPECT_TRUE(setting(QStringLiteral("FormMain")).endsWith(QStringLiteral(";Normal")));
        EXPECT_EQ(setting(QStringLiteral("ViewTab")), QStringLiteral("1"));
        EXPECT_EQ(setting(QStringLiteral("MainSplitter")), QStringLiteral("3300"));
        ASSERT_FALSE(caption.isEmpty());
    }
    ui.clear();
    auto p = start();
    ASSERT_EQ(result, MainProgram::StartResult::Shown);
    frmMain *w = p->mainWindow();
    EXPECT_FALSE(w->isMaximized());
    // The stored placement is the outer frame in twips: within the frame's few pixels.
    EXPECT_NEAR(w->width(), 900, 8);
    EXPECT_NEAR(w->height(), 600, 8);
    EXPECT_EQ(p->view.ViewTab, 1);
    EXPECT_DOUBLE_EQ(p->view.MainSplitter, 3300);
    EXPECT_FALSE(w->DBGrid(0)->isVisible());
    EXPECT_TRUE(w->DBGrid(1)->isVisible());
    EXPECT_EQ(w->DBGrid(0)->columnWidthTwips(0), 2345);
    ui.answer(MsgAnswer::Yes);
    w->close();
}

// ShowTip is left unset, which counts as on. start(true) arranges the answer to the tip, as Main()
// would otherwise wait in that dialog.
TEST_F(MainwinStartup, TipOfTheDayWhenShowTipIsMissing)
{
    auto p = start(true);
    ASSERT_EQ(result, MainProgram::StartResult::Shown);
    EXPECT_TRUE(tipShown);
    ui.answer(MsgAnswer::Yes);
    p->mainWindow()->close();
}

TEST_F(MainwinStartup, CancelledLoginEndsTheStart)
{
    setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    // Built directly, because start() would answer the login with the right password.
    MainProgram p(ui, folder.path());
    whenModal<frmLogin>([](frmLogin &d) { d.cmdCancel->click(); });
    // The opening offers another file or quitting; No quits.
    ui.answer(MsgAnswer::No);
    // A cancelled login followed by No is an ordinary end, reported as EndProgram and not as
    // Failed, and no main window is left.
    EXPECT_EQ(p.Main(), MainProgram::StartResult::EndProgram);
    EXPECT_EQ(p.mainWindow(), nullptr);
}

TEST_F(MainwinStartup, ClosingWithAutoBackupWithoutABackupSaysSo)
{
    setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    auto p = start();
    ASSERT_EQ(result, MainProgram::StartResult::Shown);
    p->settings.AutoBackup = true;
    QString backedUp;
    // Takes the place of the backup step, so the test sees which file the close wants copied and
    // decides the outcome. Returning 0 must lead to a warning to the user.
    p->backupDataFile = [&](const QString &path) {
        backedUp = path;
        return 0;   // failed
    };
    ui.answer(MsgAnswer::Yes);
    p->mainWindow()->close();
    EXPECT_EQ(backedUp, QDir(folder.path()).filePath(QStringLiteral("storage.dat")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!退出时内部备份数据库未能完成!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
}

TEST_F(MainwinStartup, ToolbarStatusBarAndSplitterLayout)
{
    setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    auto p = start();
    ASSERT_EQ(result, MainProgram::StartResult::Shown);
    frmMain *w = p->mainWindow();
    w->showNormal();
    w->setGeometry(50, 50, 1000, 700);
    QApplication::processEvents();
    // Below the smallest allowed position: 200 is raised to 1500 twips, and the grid gets the
    // raised value, 100 pixels at 96 dpi.
    p->SizeControls(200);
    EXPECT_DOUBLE_EQ(p->view.MainSplitter, 1500);
    EXPECT_EQ(w->DBGrid(0)->width(), p->toPixels(1500));
    const int h = w->DBGrid(0)->height();
    p->mnuViewStatusBar_Click();
    QApplication::processEvents();
    // Passes the unchanged splitter position only to have the layout computed again without the
    // status bar; the grid must gain height from that.
    p->SizeControls(p->view.MainSplitter);
    EXPECT_GT(w->DBGrid(0)->height(), h);
    EXPECT_FALSE(p->menus()->action(QStringLiteral("mnuViewStatusBar"))->isChecked());
    // The double click moves the splitter away from its minimum; where exactly it lands is left
    // open here.
    p->imgSplitter_DblClick();
    EXPECT_GT(p->view.MainSplitter, 1500);
    ui.answer(MsgAnswer::Yes);
    w->close();
}

// Two processes run the same script, one started by the test as the user's own and one by the menu
// command, which keeps its process id in CalcTaskID. Both have the same program name, so only the
// id can tell the close which one to end.
TEST_F(MainwinStartup, ExitClosesOnlyTheCalculatorItStarted)
{
    setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    const QString script = QDir(folder.path()).filePath(QStringLiteral("calc.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // exec replaces the shell by sleep under the same process id. Without it, ending the shell
        // would leave sleep running as a separate process.
        f.write("#!/bin/sh\nexec sleep 60\n");
        // Closed before it is run, since the system may refuse to execute a file that is still
        // open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    setSetting(QStringLiteral("Calculator"), script);
    QProcess usersOwn;   // a calculator the user started himself
    usersOwn.start(script, {});
    ASSERT_TRUE(usersOwn.waitForStarted());

    auto p = start();
    ASSERT_EQ(result, MainProgram::StartResult::Shown);
    EXPECT_TRUE(p->menus()->action(QStringLiteral("mnuCalculator"))->isEnabled());
    p->menus()->action(QStringLiteral("mnuCalculator"))->trigger();
    const qint64 started = p->CalcTaskID;
    ASSERT_NE(started, 0);
    p->menus()->action(QStringLiteral("mnuCalculator"))->trigger();   // no second one
    EXPECT_EQ(p->CalcTaskID, started);

    ui.answer(MsgAnswer::No);
    p->mainWindow()->close();
    EXPECT_EQ(p->CalcTaskID, started);    // still running after No
    // Signal 0 sends nothing; kill() only reports whether the process exists, with 0 for yes and
    // -1 for no.
    EXPECT_EQ(::kill(pid_t(started), 0), 0);

    ui.answer(MsgAnswer::Yes);
    p->mainWindow()->close();
    EXPECT_EQ(p->CalcTaskID, 0);
    // A process that has ended but has not been reaped would still give 0, so it must be
    // completely gone by the time close() returns.
    EXPECT_NE(::kill(pid_t(started), 0), 0);
    EXPECT_EQ(usersOwn.state(), QProcess::Running);
    // The program must not touch this process, so the test ends it and waits, leaving nothing
    // running from the folder about to be removed.
    usersOwn.kill();
    usersOwn.waitForFinished();
}

// A calculator that is not installed is reported as missing; one that cannot be run, with the reason.
TEST_F(MainwinStartup, CalculatorThatCannotStartIsReported)
{
    setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    // Gets no execute permission, unlike the script in the test above, so it is found and still
    // cannot be started.
    const QString notRunnable = QDir(folder.path()).filePath(QStringLiteral("calc.txt"));
    {
        QFile f(notRunnable);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1+1\n");
    }
    struct Case
    {
        QString program;
        QString message;   // empty: any text
        MsgIcon icon;
    };
    const Case cases[] = {
        {QDir(folder.path()).filePath(QStringLiteral("no-such-calculator")),
         QStringLiteral("对不起!找不到您计算机中的计算器(CALC.EXE)."), MsgIcon::Information},
        {notRunnable, QString(), MsgIcon::Warning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        setSetting(QStringLiteral("Calculator"), c.program);
        // Each case is a full start and close. The first creates the account set and the second
        // opens it again.
        auto p = start();
        ASSERT_EQ(result, MainProgram::StartResult::Shown);
        // Drops what the start itself may have reported, so that exactly the command's one message
        // is counted.
        ui.clear();
        p->menus()->action(QStringLiteral("mnuCalculator"))->trigger();
        ASSERT_EQ(ui.messages.size(), 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.messages[0].text, c.message);
        } else {
            // The reason is not fixed here, so its wording is left open; it must only be present
            // and differ from the text for a missing calculator.
            EXPECT_FALSE(ui.messages[0].text.isEmpty());
            EXPECT_NE(ui.messages[0].text, QStringLiteral("对不起!找不到您计算机中的计算器(CALC.EXE)."));
        }
        EXPECT_EQ(ui.messages[0].icon, c.icon);
        // A failed start leaves no process id behind, so the close has no calculator to end.
        EXPECT_EQ(p->CalcTaskID, 0);
        ui.answer(MsgAnswer::Yes);
        p->mainWindow()->close();
    }
}

} // namespace
