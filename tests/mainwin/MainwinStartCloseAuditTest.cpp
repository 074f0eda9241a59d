// The program's start and close seen from the outside: a stock cell still being edited when the
// program closes is written, the splitter position survives a stretch with one grid and a narrow
// window, and the splitter handle looks and sits as the window's design gives it.
#include "mainwin/ui/MainProgram.h"

#include "core/RegistrySettings.h"
#include "core/SystemPasswords.h"
#include "MenuDriver.h"
#include "mainwin/MainLayout.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataGrid.h"
#include "users/frmLogin.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinStartCloseAudit : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        hideDayTip();
    }
    // Starts the program and logs in as the senior administrator.
    std::unique_ptr<MainProgram> start()
    {
        auto p = std::make_unique<MainProgram>(ui, folder.path());
        answerLogin();
        EXPECT_EQ(p->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
        return p;
    }
    QString accountSetPath() const { return QDir(folder.path()).filePath(QStringLiteral("storage.dat")); }

};

TEST_F(MainwinStartCloseAudit, AStockCellStillBeingEditedIsWrittenAtClose)
{
    auto p = start();
    frmMain *w = p->mainWindow();
    ASSERT_NE(w, nullptr);
    Database &db = p->core.CurrentDB.get();
    db.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) "
                           "VALUES (1, 'A01', '五金', '螺丝', 'M3', '个', 1.5)"));
    db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '仓一', 100)"));
    p->view.StockEditMode = true;
    w->views().LoadStockView(p->view.SortColumn[1]);
    w->ApplyEditModes();
    QApplication::processEvents();

    DataGrid *grid = w->DBGrid(1);
    int quantity = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnCaption(c) == QStringLiteral("数量"))
            quantity = c;
    ASSERT_GE(quantity, 0);
    w->activateWindow();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, quantity));
    QTest::keyClick(grid, Qt::Key_7);
    QLineEdit *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("7"));
    // No Enter: the edit is still open when the user closes the program.
    ui.answer(MsgAnswer::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(p->core.CurrentDB.isOpen());

    OpenOptions options;
    options.password = AccountSetPassword();
    auto reopened = Database::open(accountSetPath(), options);
    EXPECT_EQ(reopened->scalar(QStringLiteral("SELECT 数量 FROM 当前库存表 WHERE ID = 1")).toDouble(), 77.0);
}

TEST_F(MainwinStartCloseAudit, SplitterSurvivesOneGridAndANarrowWindow)
{
    {
        auto p = start();
        frmMain *w = p->mainWindow();
        w->showNormal();
        w->setGeometry(60, 60, 1000, 600);
        QApplication::processEvents();
        p->SizeControls(6000);
        EXPECT_DOUBLE_EQ(p->view.MainSplitter, 6000);

        // With one grid the layout still clamps its own copy, but the handle keeps its place.
        p->mnuViewTab_Click(0);
        w->resize(p->toPixels(6000), w->height());
        QApplication::processEvents();
        p->SizeControls(p->view.MainSplitter);
        EXPECT_DOUBLE_EQ(p->view.MainSplitter, 6000);
        EXPECT_EQ(w->DBGrid(0)->x(), 0);

        ui.answer(MsgAnswer::Yes);
        EXPECT_TRUE(w->close());
        EXPECT_EQ(RegistrySettings().setting(QStringLiteral("MainSplitter")), QStringLiteral("6000"));
        EXPECT_EQ(RegistrySettings().setting(QStringLiteral("ViewTab")), QStringLiteral("0"));
    }
    // Back to both grids in a window wide enough: the left grid is as wide as before.
    RegistrySettings s;
    s.setSetting(QStringLiteral("ViewTab"), QStringLiteral("2"));
    s.setSetting(QStringLiteral("FormMain"), QStringLiteral("900;900;18000;9000;Normal"));
    s.sync();
    ui.clear();
    auto p = start();
    frmMain *w = p->mainWindow();
    QApplication::processEvents();
    p->SizeControls(p->view.MainSplitter);
    EXPECT_DOUBLE_EQ(p->view.MainSplitter, 6000);
    EXPECT_EQ(w->DBGrid(0)->width(), p->toPixels(6000));
    ui.answer(MsgAnswer::Yes);
    w->close();
}

TEST_F(MainwinStartCloseAudit, TheStoredSplitterIsWhereTheNextStartPlacesIt)
{
    // Positions an earlier run left for a window wider than the one the program builds before it
    // places it: the start shows them as stored and the close keeps them.
    const struct { const char *placement; int splitter; } cases[] = {
        {"900;900;24000;9000;Normal", 15000},
        {"1000;1000;8000;5000;Max", 9000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.placement);
        {
            RegistrySettings s;
            s.setSetting(QStringLiteral("FormMain"), QString::fromLatin1(c.placement));
            s.setSetting(QStringLiteral("MainSplitter"), QString::number(c.splitter));
            s.sync();
        }
        ui.clear();
        auto p = start();
        frmMain *w = p->mainWindow();
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        ASSERT_GT(p->toTwips(w->frameGeometry().width()) - 1500, c.splitter);
        EXPECT_DOUBLE_EQ(p->view.MainSplitter, c.splitter);
        EXPECT_EQ(w->imgSplitter()->x(), p->toPixels(c.splitter));
        EXPECT_EQ(w->DBGrid(0)->width(), p->toPixels(c.splitter));
        ui.answer(MsgAnswer::Yes);
        EXPECT_TRUE(w->close());
        EXPECT_EQ(RegistrySettings().setting(QStringLiteral("MainSplitter")), QString::number(c.splitter));
    }
}

TEST_F(MainwinStartCloseAudit, WhatTheUserChoseFromTheMenusIsWhatTheNextStartShows)
{
    // The menu entries the user clicks, in order, and the entries checked at the next start.
    const QStringList clicks{QStringLiteral("mnuTimeRange_1"), QStringLiteral("mnuSubSearch_0"),
                             QStringLiteral("mnuSubSearch_0"), QStringLiteral("mnuMap_1"),
                             QStringLiteral("mnuBatchMode_1"), QStringLiteral("mnuDir_1"),
                             QStringLiteral("mnuViewTab_1")};
    const QStringList checked{QStringLiteral("mnuTimeRange_1"), QStringLiteral("mnuMap_1"),
                              QStringLiteral("mnuBatchMode_1"), QStringLiteral("mnuDir_1"),
                              QStringLiteral("mnuViewTab_1")};
    // The program with the view commands of its menus, as it runs for the user.
    const auto startWithCommands = [this] {
        auto p = std::make_unique<MainProgram>(ui, folder.path());
        new MainCommands(*p, ui);   // owned by the program
        answerLogin();
        EXPECT_EQ(p->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
        return p;
    };
    QString title;
    QDateTime periodStart;
    {
        auto p = startWithCommands();
        frmMain *w = p->mainWindow();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        for (const QString &entry : clicks) {
            ASSERT_TRUE(clickMenuEntry(w, p->menus()->action(entry))) << entry.toStdString();
            QApplication::processEvents();
        }
        title = w->lblTitle(0)->text();
        periodStart = p->view.ViewDates.start;
        ASSERT_TRUE(title.startsWith(periodStart.toString(QStringLiteral("yyyy年M月")))) << title.toStdString();
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(w->close());
    }
    ui.clear();
    auto p = startWithCommands();
    frmMain *w = p->mainWindow();
    QApplication::processEvents();
    EXPECT_EQ(p->view.ViewDates.start, periodStart);
    EXPECT_EQ(w->lblTitle(0)->text(), title);
    for (const QString &entry : checked)
        EXPECT_TRUE(p->menus()->action(entry)->isChecked()) << entry.toStdString();
    for (const char *entry : {"mnuTimeRange_3", "mnuMap_0", "mnuBatchMode_0", "mnuDir_0", "mnuViewTab_2"})
        EXPECT_FALSE(p->menus()->action(QString::fromLatin1(entry))->isChecked()) << entry;
    EXPECT_FALSE(w->DBGrid(0)->isVisible());
    EXPECT_TRUE(w->DBGrid(1)->isVisible());
    ui.answer(MsgAnswer::Yes);
    w->close();
}

TEST_F(MainwinStartCloseAudit, SplitterHandleAndDragBarFollowTheDesign)
{
    auto p = start();
    frmMain *w = p->mainWindow();
    w->showNormal();
    w->setGeometry(60, 60, 1000, 600);
    QApplication::processEvents();
    p->SizeControls(4000);
    QFrame *handle = w->imgSplitter();
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(handle->width(), p->toPixels(MainLayoutConst::kSplitterWidth));
    EXPECT_EQ(handle->x(), p->toPixels(4000));
    // The grids lie over the handle: the right grid starts 40 twips after the splitter.
    EXPECT_EQ(w->DBGrid(1)->x(), p->toPixels(4040));

    // Pressing the handle shows the grey bar, half the handle's width; releasing lays out there.
    auto *bar = w->findChild<QWidget *>(QStringLiteral("picSplitter"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    const QPoint inGap(p->toPixels(20), handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, inGap);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), handle->width() / 2);
    EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, inGap);
    EXPECT_FALSE(bar->isVisible());

    ui.answer(MsgAnswer::Yes);
    w->close();
}

TEST_F(MainwinStartCloseAudit, ToolbarAndStatusBarEntriesToggleFromTheMenu)
{
    auto p = start();
    frmMain *w = p->mainWindow();
    w->showNormal();
    w->setGeometry(60, 60, 1000, 600);
    QApplication::processEvents();
    const struct { const char *entry; QWidget *bar; } cases[] = {
        {"mnuViewToolbar", p->menus()->toolBar()},
        {"mnuViewStatusBar", w->statusBar()},
    };
    for (const auto &c : cases) {
        QAction *a = p->menus()->action(QString::fromLatin1(c.entry));
        ASSERT_TRUE(a->isChecked()) << c.entry;
        ASSERT_TRUE(c.bar->isVisible()) << c.entry;
        a->trigger();   // as a click: the mark flips before the command runs
        EXPECT_FALSE(c.bar->isVisible()) << c.entry;
        EXPECT_FALSE(a->isChecked()) << c.entry;
        a->trigger();
        EXPECT_TRUE(c.bar->isVisible()) << c.entry;
        EXPECT_TRUE(a->isChecked()) << c.entry;
    }
    ui.answer(MsgAnswer::Yes);
    w->close();
}

TEST_F(MainwinStartCloseAudit, HelpWithoutAHelpFileSaysSoUnderTheWindowsCaption)
{
    auto p = start();
    frmMain *w = p->mainWindow();
    for (const char *entry : {"mnuHelpContents", "mnuHelpSearch"}) {
        ui.clear();
        p->menus()->action(QString::fromLatin1(entry))->trigger();
        ASSERT_EQ(ui.messages.size(), 1) << entry;
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("无法显示帮助目录,找不到相关联的帮助。"));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        EXPECT_EQ(ui.messages[0].title, w->windowTitle());
    }
    ui.answer(MsgAnswer::Yes);
    w->close();
}

} // namespace
