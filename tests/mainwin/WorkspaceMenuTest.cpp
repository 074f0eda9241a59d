// Commands a subsystem registers in the workspace reach the main window's menus: the entry is bound
// and enabled while the registry allows the command, clicking it runs the handler, and an entry
// whose command's rule says no stays disabled.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace kv::test {

namespace {

class WorkspaceMenu : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
        // What a subsystem's registration function does.
        ASSERT_NO_FATAL_FAILURE(startProgram([this](Workspace &ws) {
            ws.commands().add(QStringLiteral("mnuFileNew"), [this] { ran << QStringLiteral("new"); });
            ws.commands()
                .add(QStringLiteral("mnuInfoMan_4"), [this] { ran << QStringLiteral("tables"); })
                .enabledWhen([this] { return tablesOpen; });
            ws.services().provide<ShowGoodMan>([this](int id) {
                ran << QStringLiteral("goods %1").arg(id);
                return 1;
            });
        }));
    }

    QStringList ran;
    bool tablesOpen = false;
};

} // namespace

TEST_F(WorkspaceMenu, RegisteredCommandsAreEnabledAndRunFromTheirMenu)
{
    ASSERT_TRUE(action("mnuFileNew")->isEnabled());
    click("mnuFileNew");
    EXPECT_EQ(ran, QStringList({"new"}));
    // The goods window is a service: the main window's own command opens it.
    ASSERT_TRUE(action("mnuInfoMan_0")->isEnabled());
    click("mnuInfoMan_0");
    EXPECT_EQ(ran, QStringList({"new", "goods 0"}));
}

TEST_F(WorkspaceMenu, ACommandFollowsItsRuleAtEachRightsPass)
{
    EXPECT_FALSE(action("mnuInfoMan_4")->isEnabled());
    program->menus()->run("mnuInfoMan_4");
    EXPECT_TRUE(ran.isEmpty());
    tablesOpen = true;
    commands->PrivateControl(false);
    ASSERT_TRUE(action("mnuInfoMan_4")->isEnabled());
    click("mnuInfoMan_4");
    EXPECT_EQ(ran, QStringList({"tables"}));
}

TEST_F(WorkspaceMenu, ACommandRegisteredLaterIsBoundAndOneItsRuleRefusesStaysOff)
{
    EXPECT_FALSE(action("mnuToolVerify_0")->isEnabled());
    workspace->commands().add(QStringLiteral("mnuToolVerify_0"), [this] { ran << QStringLiteral("verify"); });
    // A registration replaces the main window's own handler, and its rule holds over the rights.
    workspace->commands().add(QStringLiteral("mnuHelpUnion"), [this] { ran << QStringLiteral("union"); }).enabledWhen([] {
        return false;
    });
    commands->PrivateControl(false);
    EXPECT_TRUE(action("mnuToolVerify_0")->isEnabled());
    EXPECT_FALSE(action("mnuHelpUnion")->isEnabled());
    program->menus()->run("mnuHelpUnion");
    click("mnuToolVerify_0");
    EXPECT_EQ(ran, QStringList({"verify"}));
}

} // namespace kv::test
