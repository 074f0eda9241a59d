// A user who belongs to a group logs in through 更换当前用户: the main window's views, menus and
// toolbar follow the rights the user and the group hold together, a session row is opened for the
// user, and logging in again as the senior administrator brings every command back.
#include "entry/ui/EntryWindows.h"
#include "mainwin/ProgramFixture.h"
#include "core/SchemaSeed.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/StatusPanel.h"
#include "mainwin/MenuTree.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"
#include "workspace/WindowServices.h"

#include <QAction>

namespace kv::test {

namespace {


class MainwinUserRights : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        // Lin may see the 出库 records and the stock quantities, and enter stock-out documents.
        // The group adds the 调拨 records and documents, the own password and the stock query.
        // Neither grants 入库 or 处理, nor the rights administration.
        const RightsDigits own{granted(0, {1, 5}), granted(1, {1}), granted(2, {}), granted(3, {})};
        const RightsDigits group{granted(0, {2, 9}), granted(1, {2, 11}), granted(2, {5}), granted(3, {2})};
        lin = addRow(*db, QStringLiteral("Operator"), 0, QStringLiteral("Lin"), QStringLiteral("lin7"));
        const int store = addRow(*db, QStringLiteral("Group"), 0, QStringLiteral("仓管"), QString());
        addRow(*db, QStringLiteral("UPrivate"), lin, QVariant(), packRights(own));
        addRow(*db, QStringLiteral("GPrivate"), store, QVariant(), packRights(group));
        addRow(*db, QStringLiteral("GRelation"), lin, QString::number(store), QVariant());
        // Wu sees records only, none of the four stock views.
        wu = addRow(*db, QStringLiteral("Operator"), 0, QStringLiteral("Wu"), QString());
        const RightsDigits records{granted(0, {0, 1}), granted(1, {0}), granted(2, {}), granted(3, {})};
        addRow(*db, QStringLiteral("UPrivate"), wu, QVariant(), packRights(records));
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerEntryWindows(ws); }));
        ui.clear();
    }

    int addRow(Database &db, const QString &type, int no, const QVariant &value, const QVariant &demo)
    {
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, ?, ?, ?)"),
                {type, no, value, demo});
        return int(db.lastInsertRowId());
    }

    // 更换当前用户 from its menu, the login dialog answered with the name and password.
    void switchTo(const QString &name, const QString &password)
    {
        whenModal<frmLogin>([name, password](frmLogin &d) {
            d.txtUserName->setText(name);
            d.txtPassword->setText(password);
            d.cmdOK->click();
        });
        click(QStringLiteral("mnuChangeUser"));
    }

    int sessionRows(int userId)
    {
        return program->core.CurrentDB.get()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 WHERE 用户ID=?"), {userId})
            .toInt();
    }
    bool on(const char *name) { return action(QString::fromLatin1(name))->isEnabled(); }
    bool button(const char *key) { return program->menus()->toolButton(QString::fromLatin1(key))->isEnabled(); }

    int lin = 0;
    int wu = 0;
};

} // namespace

TEST_F(MainwinUserRights, CommandsFollowTheRightsOfTheUserAndItsGroupTogether)
{
    ASSERT_TRUE(on("mnuPrvMan"));
    ASSERT_TRUE(on("mnuDir_0"));
    ASSERT_EQ(program->view.GoodDir, 0);

    switchTo(QStringLiteral("Lin"), QStringLiteral("lin7"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("更换当前用户操作成功!"));
    ASSERT_TRUE(workspace->currentUser());
    EXPECT_EQ(workspace->currentUser()->ID(), lin);
    EXPECT_EQ(sessionRows(lin), 1);
    EXPECT_EQ(program->mainWindow()->statusPanel(2)->text(), QStringLiteral("操作:Lin"));

    // The record view moves off 入库, which neither may see, to the first kind the user may see.
    EXPECT_EQ(program->view.GoodDir, 1);
    const bool dirs[5] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(action(menuArrayName(QStringLiteral("mnuDir"), i))->isEnabled(), dirs[i]);
        EXPECT_EQ(action(menuArrayName(QStringLiteral("mnuDir"), i))->isChecked(), i == 1);
    }
    EXPECT_EQ(program->view.StockViewKind, 0);
    EXPECT_TRUE(on("mnuCheck_0"));
    for (const char *c : {"mnuCheck_1", "mnuCheck_2", "mnuCheck_3"})
        EXPECT_FALSE(on(c)) << c;

    // A right of the user's own, of the group's, and of neither; menu and toolbar alike.
    const struct
    {
        const char *menu;
        const char *key;   // its toolbar button, if any
        bool enabled;
    } commands[] = {
        {"mnuSubOperate_0", "In", false}, {"mnuSubOperate_1", "Out", true}, {"mnuSubOperate_2", "Move", true},
        {"mnuSubOperate_3", "Dump", false}, {"mnuSubQuery", "Find", true},  {"mnuChangePass", nullptr, true},
        {"mnuPrvMan", nullptr, false},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.menu);
        EXPECT_EQ(on(c.menu), c.enabled);
        if (c.key) {
            EXPECT_EQ(button(c.key), c.enabled);
        }
    }
    EXPECT_TRUE(on("mnuChangeUser"));

    // Back to the senior administrator: every command returns, with a session row of its own.
    const int adminRows = sessionRows(13);
    switchTo(kSeniorAdminName, QStringLiteral("Qorup"));
    ASSERT_EQ(workspace->currentUser()->ID(), 13);
    EXPECT_EQ(sessionRows(13), adminRows + 1);
    EXPECT_EQ(program->view.GoodDir, 1) << "a kind the administrator may see stays";
    for (const char *c : {"mnuDir_0", "mnuDir_4", "mnuCheck_3", "mnuSubOperate_0", "mnuSubOperate_3", "mnuPrvMan"})
        EXPECT_TRUE(on(c)) << c;
    EXPECT_TRUE(button("In"));
    EXPECT_TRUE(button("Dump"));
}

TEST_F(MainwinUserRights, AUserWithoutAStockViewSeesTheRecordGridAlone)
{
    ASSERT_EQ(program->view.ViewTab, 2);
    program->view.StockViewKind = 3;
    switchTo(QStringLiteral("Wu"), QString());
    ASSERT_EQ(workspace->currentUser()->ID(), wu);
    EXPECT_EQ(program->view.ViewTab, 0);
    EXPECT_EQ(program->view.StockViewKind, 0);
    EXPECT_TRUE(program->mainWindow()->DBGrid(0)->isVisible());
    EXPECT_FALSE(program->mainWindow()->DBGrid(1)->isVisible());
    EXPECT_TRUE(on("mnuViewTab_0"));
    EXPECT_TRUE(action("mnuViewTab_0")->isChecked());
    EXPECT_FALSE(on("mnuViewTab_1"));
    EXPECT_FALSE(on("mnuViewTab_2"));
    for (const char *c : {"mnuCheck_0", "mnuCheck_1", "mnuCheck_2", "mnuCheck_3"})
        EXPECT_FALSE(on(c)) << c;

    // The administrator gets the layouts back; the window keeps the record grid alone until asked.
    switchTo(kSeniorAdminName, QStringLiteral("Qorup"));
    EXPECT_EQ(program->view.ViewTab, 0);
    EXPECT_TRUE(on("mnuViewTab_1"));
    EXPECT_TRUE(on("mnuViewTab_2"));
    click(QStringLiteral("mnuViewTab_2"));
    EXPECT_EQ(program->view.ViewTab, 2);
    EXPECT_TRUE(program->mainWindow()->DBGrid(1)->isVisible());
}

TEST_F(MainwinUserRights, ARefusedLoginLeavesTheSessionAsItWas)
{
    const int adminRows = sessionRows(13);
    // A wrong password, then Cancel: the administrator stays, with every command.
    int shown = 0;
    whenModal<frmLogin>([&shown](frmLogin &d) {
        ++shown;
        d.txtUserName->setText(QStringLiteral("Lin"));
        d.txtPassword->setText(QStringLiteral("LIN7"));
        d.cmdOK->click();
        EXPECT_TRUE(d.isVisible());
        d.cmdCancel->click();
    });
    click(QStringLiteral("mnuChangeUser"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("无效的密码,请重试!(密码需区分大小写)"));
    ASSERT_TRUE(workspace->currentUser());
    EXPECT_EQ(workspace->currentUser()->ID(), 13);
    EXPECT_EQ(sessionRows(13), adminRows);
    EXPECT_EQ(sessionRows(lin), 0);
    EXPECT_TRUE(on("mnuPrvMan"));
    EXPECT_TRUE(on("mnuDir_0"));
}

TEST_F(MainwinUserRights, TheHeartbeatOpensNoSessionWhileAnotherSetAsksForALogin)
{
    // Another account set whose senior administrator has another password: the user of this one is
    // not taken over, the login dialog asks.
    const QString other = folder.filePath(QStringLiteral("other.dat"));
    {
        std::unique_ptr<Database> db = CreateAccountSet(other, AccountSetPassword());
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("UPDATE 系统信息表 SET Demo=? WHERE ID=13"), {QStringLiteral("zhu9")});
    }
    int shown = 0;
    whenModal<frmLogin>([this, &shown](frmLogin &d) {
        ++shown;
        // A heartbeat while the dialog waits: nobody has logged in to this set yet.
        program->Timer1_Timer();
        d.txtPassword->setText(QStringLiteral("zhu9"));
        d.cmdOK->click();
    });
    // The totals the start left for the event loop are still due when the set is left: the login's
    // event loop must not count the views of the set left behind.
    ASSERT_NE(program->mainWindow()->views().deferredTotals(), 0);
    QString path = other;
    const auto reopen = workspace->services().get<ReopenAccountSet>();
    ASSERT_TRUE(reopen);
    ASSERT_TRUE(reopen(path));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(program->core.CurrentDB.get().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表")).toInt(), 1)
        << "one session row, opened once the user was confirmed";
    EXPECT_EQ(sessionRows(13), 1);
    // The heartbeat goes on with that row.
    program->Timer1_Timer();
    EXPECT_EQ(sessionRows(13), 1);
}

} // namespace kv::test
