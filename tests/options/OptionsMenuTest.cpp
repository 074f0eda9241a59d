// 系统选项 in the running program: the main window's command opens the options dialog, and what
// the dialog saves is what the main window works with afterwards.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "core/SysValues.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/ColumnSets.h"
#include "mainwin/MainViews.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace kv::test {
namespace {

class OptionsMenu : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerOptionsWindows(ws); }));
    }
    static void tick(QAbstractButton *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
};

TEST_F(OptionsMenu, SystemOptionsOpensTheDialogAndItsSaveTakesEffect)
{
    QAction *option = program->menus()->action(QStringLiteral("mnuOption"));
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->isEnabled());
    bool shown = false;
    whenModal<frmOptions>([&shown](frmOptions &d) {
        shown = true;
        tick(d.findChild<QRadioButton *>(QStringLiteral("optAppliance_1")));
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuOption"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    EXPECT_EQ(workspace->settings.OperMode, 1);
    EXPECT_EQ(GetSysValue(QStringLiteral("OperMode"), QString(), workspace->core.CurrentDB, ui), "1");
    // The out-party summary is named with the new word.
    EXPECT_TRUE(program->menus()->action(QStringLiteral("mnuSubTotal_1"))->text().startsWith(QStringLiteral("提货")));
}

TEST_F(OptionsMenu, ColumnTitlesSavedOnTheirPageAreTheColumnsTheRecordViewBuilds)
{
    QString dropped;
    whenModal<frmOptions>([&dropped](frmOptions &d) {
        auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        auto *selected = d.findChild<QListWidget *>(QStringLiteral("lstSelected"));
        QListWidgetItem *first = selected->item(0);
        dropped = first->text();
        QTest::mouseClick(selected->viewport(), Qt::LeftButton, {}, selected->visualItemRect(first).center());
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdTitle_2")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdTitle_6")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuOption"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dropped.isEmpty(); }));
    // The columns the main window builds for the record view of stock-ins.
    QStringList captions;
    for (const ViewColumn &c : ReadColumnSet(workspace->core.CurrentDB.get(), QStringLiteral("Normal"), QStringLiteral("InItem")))
        if (c.visible)
            captions << c.caption;
    EXPECT_FALSE(captions.isEmpty());
    EXPECT_FALSE(captions.contains(dropped)) << dropped.toStdString();
}

// The options dialog opens in the middle of the screen with a fixed border, even when the main
// window stands in a corner: it is not placed over its opener, and the user cannot stretch it.
TEST_F(OptionsMenu, TheDialogOpensFixedInTheMiddleOfTheScreen)
{
    QWidget *main = program->mainWindow();
    main->showNormal();
    main->setGeometry(0, 0, 320, 240);
    QRect placed;
    QSize inner;
    QSize smallest, largest;
    QRect screen;
    whenModal<frmOptions>([&](frmOptions &d) {
        placed = d.frameGeometry();
        inner = d.size();
        smallest = d.minimumSize();
        largest = d.maximumSize();
        screen = d.screen()->geometry();
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuOption"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return placed.isValid(); }));
    EXPECT_EQ(smallest, largest);
    EXPECT_EQ(inner, largest);
    EXPECT_LE((placed.center() - screen.center()).manhattanLength(), 6)   // give or take the frame
        << placed.center().x() << "," << placed.center().y();
}

} // namespace
} // namespace kv::test
