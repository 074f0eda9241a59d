// Accounts kept from the running program: the administrator opens 用户权限管理 from the menu, makes
// and renames accounts there, and the login, the session rows, the status line and the menus follow
// when the users change through 更换当前用户 and 更改用户密码.
#include "entry/ui/EntryWindows.h"
#include "mainwin/ProgramFixture.h"
#include "core/SchemaSeed.h"
#include "core/SystemPasswords.h"
#include "workspace/WindowServices.h"
#include "platform/Values.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/StatusPanel.h"
#include "mainwin/MenuTree.h"
#include "users/frmPassChange.h"
#include "users/frmPrivate.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"

#include <QAction>
#include <QComboBox>
#include <initializer_list>
#include <QListWidget>
#include <QTreeWidget>

namespace kv::test {

namespace {

class MainwinAccountsScenario : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerEntryWindows(ws); }));
        ui.clear();
    }

    Database &data() { return program->core.CurrentDB.get(); }
    int sessionRows(int userId)
    {
        return data().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 WHERE 用户ID=?"), {userId}).toInt();
    }
    QString statusUser() { return program->mainWindow()->statusPanel(2)->text(); }
    bool on(const char *name) { return action(QString::fromLatin1(name))->isEnabled(); }

    // 用户权限管理 from its menu; act works in the window, which is closed with 关闭 afterwards.
    void administer(const std::function<void(frmPrivate &)> &act)
    {
        bool shown = false;
        whenModal<frmPrivate>([&shown, act](frmPrivate &w) {
            shown = true;
            act(w);
            QTest::mouseClick(w.cmdCTL[4], Qt::LeftButton);
        });
        click(QStringLiteral("mnuPrvMan"));
        EXPECT_TRUE(shown);
    }
    static void clickEntry(frmPrivate &w, int id)
    {
        for (int i = 0; i < w.lvwPrivate->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = w.lvwPrivate->topLevelItem(i);
            if (item->text(0).toInt() == id) {
                w.lvwPrivate->scrollToItem(item);
                QTest::mouseClick(w.lvwPrivate->viewport(), Qt::LeftButton, {},
                                  w.lvwPrivate->visualItemRect(item).center());
                return;
            }
        }
        ADD_FAILURE() << "no entry " << id;
    }

    // The rights of the shown category as a user sets them: 清除, then each right picked and ticked
    // with the space bar.
    static void grant(frmPrivate &w, int category, std::initializer_list<int> rights)
    {
        w.cboPrivate->setFocus();
        while (w.cboPrivate->currentIndex() < category)
            QTest::keyClick(w.cboPrivate, Qt::Key_Down);
        while (w.cboPrivate->currentIndex() > category)
            QTest::keyClick(w.cboPrivate, Qt::Key_Up);
        QTest::mouseClick(w.cmdModi[2], Qt::LeftButton);
        QListWidget *list = w.lstPrivate[2];
        list->setFocus();
        for (int i : rights) {
            list->setCurrentRow(i);
            QTest::keyClick(list, Qt::Key_Space);
        }
    }

    // 更换当前用户 from its menu; the dialog's proposed name is kept in proposed.
    void switchTo(const QString &name, const QString &password)
    {
        whenModal<frmLogin>([this, name, password](frmLogin &d) {
            proposed = d.txtUserName->text();
            d.txtUserName->setText(name);
            d.txtPassword->setText(password);
            d.cmdOK->click();
            if (d.isVisible())
                d.cmdCancel->click();
        });
        click(QStringLiteral("mnuChangeUser"));
    }

    QString proposed;
    QDateTime clock;
};

} // namespace

// A rename of the logged-in account reaches the main window at its next login under the new name:
// the name differs from the one the window shows, so the login counts as another account's.
TEST_F(MainwinAccountsScenario, TheAdministratorRenamedLogsInAgainUnderTheNewName)
{
    const QString renamed = QStringLiteral("老板 \"O'Hara\"");
    ASSERT_EQ(statusUser(), QStringLiteral("操作:") + kSeniorAdminName);
    administer([&](frmPrivate &w) {
        clickEntry(w, kSeniorAdministratorID);
        ui.answerInput(renamed);
        QTest::mouseClick(w.cmdModi[1], Qt::LeftButton);
    });
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT \"Value\" FROM 系统信息表 WHERE ID=13")).toString(), renamed);
    // Nothing is re-applied by the window itself.
    EXPECT_EQ(statusUser(), QStringLiteral("操作:") + kSeniorAdminName);
    const int rows = sessionRows(kSeniorAdministratorID);

    ui.clear();
    switchTo(renamed, QStringLiteral("Qorup"));
    EXPECT_EQ(proposed, kSeniorAdminName);
    ASSERT_TRUE(workspace->currentUser());
    EXPECT_EQ(workspace->currentUser()->ID(), kSeniorAdministratorID);
    EXPECT_EQ(workspace->currentUser()->Name, renamed);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("更换当前用户操作成功!"));
    EXPECT_EQ(statusUser(), QStringLiteral("操作:") + renamed);
    EXPECT_EQ(sessionRows(kSeniorAdministratorID), rows + 1);
    EXPECT_TRUE(on("mnuPrvMan"));

    // Once more under the same name: the session goes on as it was, without a word.
    ui.clear();
    switchTo(renamed, QStringLiteral("Qorup"));
    EXPECT_EQ(proposed, renamed);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(sessionRows(kSeniorAdministratorID), rows + 1);
}

// A user made in the window with a name and a password of blanks, quotes and Chinese text, given
// rights of its own there, logs in through 更换当前用户 and changes its password: wrong passwords and
// a confirmation that differs are refused, and the menus follow the rights given.
TEST_F(MainwinAccountsScenario, AUserMadeInTheWindowLogsInAndChangesItsPassword)
{
    const QString name = QStringLiteral("王 '小明' \"二\"");
    const QString first = QStringLiteral("密 '码' \"1\"");
    const QString second = QStringLiteral("新 口令");
    int id = 0;
    administer([&](frmPrivate &w) {
        ui.answerInput(QStringLiteral("  ") + name + QStringLiteral(" "));
        QTest::mouseClick(w.cmdCTL[0], Qt::LeftButton);
        id = data().scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='Operator' AND \"Value\"=?"), {name})
                 .toInt();
        ASSERT_GT(id, 0);
        clickEntry(w, id);
        ASSERT_EQ(w.workingAccount().ID(), id);
        // 出库 records and the stock quantities; stock-out entry and the own password; nothing else.
        grant(w, 0, {1, 5});
        grant(w, 1, {1, 11});
        grant(w, 2, {});
        grant(w, 3, {});
        QTest::mouseClick(w.cmdCTL[2], Qt::LeftButton);
        EXPECT_FALSE(w.workingAccount().NeedSave());

        whenModal<frmPassChange>([&](frmPassChange &d) {
            EXPECT_EQ(d.txtUserName->text(), name);
            d.txtNewPWD->setText(first);
            d.txtConPWD->setText(first);
            d.cmdOK->click();
        });
        QTest::mouseClick(w.cmdModi[0], Qt::LeftButton);
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("用户密码修改成功!"));
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.first().text.toStdString();
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type='UPrivate' AND \"No\"=?"), {id})
                  .toString(),
              packRights({QStringLiteral("0100010000000"), QStringLiteral("0100000000010000"),
                          QStringLiteral("00000000000"), QStringLiteral("0000000000000000")}));
    const struct
    {
        const char *menu;
        bool enabled;   // for the new user
    } commands[] = {
        {"mnuDir_0", false},        {"mnuDir_1", true},        {"mnuCheck_0", true},    {"mnuCheck_1", false},
        {"mnuSubOperate_0", false}, {"mnuSubOperate_1", true}, {"mnuChangePass", true}, {"mnuPrvMan", false},
        {"mnuSubQuery", false},     {"mnuChangeUser", true},
    };
    // The administrator is still logged in, with every command.
    EXPECT_EQ(workspace->currentUser()->ID(), kSeniorAdministratorID);
    for (const auto &c : commands)
        EXPECT_TRUE(on(c.menu)) << c.menu;

    // A password that differs in its quotes is refused; the administrator stays.
    ui.clear();
    switchTo(name, QStringLiteral("密 '码' '1'"));
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("无效的密码,请重试!(密码需区分大小写)"));
    EXPECT_EQ(workspace->currentUser()->ID(), kSeniorAdministratorID);
    EXPECT_EQ(sessionRows(id), 0);

    ui.clear();
    switchTo(QStringLiteral(" ") + name, QStringLiteral(" ") + first + QStringLiteral(" "));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("更换当前用户操作成功!"));
    ASSERT_EQ(workspace->currentUser()->ID(), id);
    EXPECT_EQ(statusUser(), QStringLiteral("操作:") + name);
    EXPECT_EQ(sessionRows(id), 1);
    EXPECT_EQ(program->view.GoodDir, 1);
    for (const auto &c : commands)
        EXPECT_EQ(on(c.menu), c.enabled) << c.menu;

    // 更改用户密码: a wrong old password, then a confirmation that differs, then both right.
    ui.clear();
    int tries = 0;
    whenModal<frmPassChange>([&](frmPassChange &d) {
        EXPECT_EQ(d.txtUserName->text(), name);
        EXPECT_TRUE(d.txtOldPWD->isEnabled());
        const QString attempts[3][3] = {{QStringLiteral("密 '码'"), second, second},
                                        {first, second, QStringLiteral("新 口 令")},
                                        {first, second, second}};
        for (const auto &a : attempts) {
            ++tries;
            d.txtOldPWD->setText(a[0]);
            d.txtNewPWD->setText(a[1]);
            d.txtConPWD->setText(a[2]);
            d.cmdOK->click();
            if (!d.isVisible())
                break;
        }
        if (d.isVisible())
            d.cmdCancel->click();
    });
    click(QStringLiteral("mnuChangePass"));
    EXPECT_EQ(tries, 3);
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("旧密码无效,请重试!"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("确认密码与新密码不同,请重试!"));
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("用户密码修改成功!"));

    // The administrator and back: the old password no longer opens the account, the new one does.
    switchTo(kSeniorAdminName, QStringLiteral("Qorup"));
    ASSERT_EQ(workspace->currentUser()->ID(), kSeniorAdministratorID);
    ui.clear();
    switchTo(name, first);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("无效的密码,请重试!(密码需区分大小写)"));
    EXPECT_EQ(workspace->currentUser()->ID(), kSeniorAdministratorID);
    switchTo(name, second);
    EXPECT_EQ(workspace->currentUser()->ID(), id);
    EXPECT_EQ(sessionRows(id), 2);
}

// Each login opens a row of its own in the usage log; the heartbeat moves only the running
// session's end time, and the rows of the users before keep the last time written for them.
TEST_F(MainwinAccountsScenario, SessionRowsFollowTheLoginsAndTheHeartbeat)
{
    const auto times = [this](int userId) {
        QStringList out;
        QSqlQuery q = data().exec(
            QStringLiteral("SELECT 开始时间, 结束时间 FROM 使用记录表 WHERE 用户ID=? ORDER BY ID"), {userId});
        while (q.next())
            out << q.value(0).toString() + QStringLiteral(" / ") + q.value(1).toString();
        return out;
    };
    // The start-up opened one row for the senior administrator; the load's first heartbeat wrote its
    // end right afterwards (a second later on a busy machine), never before it began.
    const QStringList atStart = times(kSeniorAdministratorID);
    ASSERT_EQ(atStart.size(), 1);
    const QDateTime startedAt = fromDbDate(atStart[0].section(QStringLiteral(" / "), 0, 0));
    const QDateTime endedAt = fromDbDate(atStart[0].section(QStringLiteral(" / "), 1, 1));
    ASSERT_TRUE(startedAt.isValid()) << atStart[0].toStdString();
    EXPECT_LE(startedAt, endedAt) << atStart[0].toStdString();
    EXPECT_LE(startedAt.secsTo(endedAt), 60) << atStart[0].toStdString();
    const QString began = atStart[0].section(QStringLiteral(" / "), 0, 0);

    data().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", \"Value\", Demo) VALUES ('Operator', 0, 'Mei', '')"));
    const int mei = data().scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE \"Value\"='Mei'")).toInt();

    clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0, 30));
    program->now = [this] { return clock; };
    program->Timer1_Timer();
    EXPECT_EQ(times(kSeniorAdministratorID), QStringList({began + QStringLiteral(" / 2026-03-02 09:00:30")}));

    clock = QDateTime(QDate(2026, 3, 2), QTime(9, 1, 0));
    switchTo(QStringLiteral("Mei"), QString());
    ASSERT_EQ(workspace->currentUser()->ID(), mei);
    EXPECT_EQ(times(mei), QStringList({QStringLiteral("2026-03-02 09:01:00 / 2026-03-02 09:01:00")}));
    clock = QDateTime(QDate(2026, 3, 2), QTime(9, 1, 30));
    program->Timer1_Timer();
    EXPECT_EQ(times(mei), QStringList({QStringLiteral("2026-03-02 09:01:00 / 2026-03-02 09:01:30")}));
    EXPECT_EQ(times(kSeniorAdministratorID), QStringList({began + QStringLiteral(" / 2026-03-02 09:00:30")}));

    // A refused login and a cancelled one leave the log alone.
    clock = QDateTime(QDate(2026, 3, 2), QTime(9, 2, 0));
    switchTo(kSeniorAdminName, QStringLiteral("qorup"));
    EXPECT_EQ(workspace->currentUser()->ID(), mei);
    EXPECT_EQ(times(kSeniorAdministratorID).size(), 1);

    switchTo(kSeniorAdminName, QStringLiteral("Qorup"));
    ASSERT_EQ(workspace->currentUser()->ID(), kSeniorAdministratorID);
    EXPECT_EQ(times(kSeniorAdministratorID),
              QStringList({began + QStringLiteral(" / 2026-03-02 09:00:30"),
                           QStringLiteral("2026-03-02 09:02:00 / 2026-03-02 09:02:00")}));
    clock = QDateTime(QDate(2026, 3, 2), QTime(9, 2, 30));
    program->Timer1_Timer();
    EXPECT_EQ(times(mei), QStringList({QStringLiteral("2026-03-02 09:01:00 / 2026-03-02 09:01:30")}));
    EXPECT_EQ(times(kSeniorAdministratorID).last(), QStringLiteral("2026-03-02 09:02:00 / 2026-03-02 09:02:30"));
    EXPECT_EQ(statusUser(), QStringLiteral("操作:") + kSeniorAdminName);
}

namespace {

// The program started by a user who may see neither the 入库 records nor the stock quantities.
class MainwinStartAsUser : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", \"Value\", Demo) VALUES ('Operator', 0, 'Wu', '')"));
        wu = int(db->lastInsertRowId());
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Demo) VALUES ('UPrivate', ?, ?)"),
                 {wu, packRights(rights())});
        db.reset();

        workspace = std::make_unique<Workspace>(ui);
        registerEntryWindows(*workspace);
        program = std::make_unique<MainProgram>(*workspace, folder.path());
        commands = new MainCommands(*program, ui);
        whenModal<frmLogin>([](frmLogin &d) {
            d.txtUserName->setText(QStringLiteral("Wu"));
            d.txtPassword->clear();
            d.cmdOK->click();
        });
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    }

    // 出库 records and the 入库 layers; stock-out entry.
    virtual RightsDigits rights() const
    {
        return {QStringLiteral("0100001000000"), QStringLiteral("0100000000000000"), QStringLiteral("00000000000"),
                QStringLiteral("0000000000000000")};
    }

    int wu = 0;
};

// The same user seeing records only, none of the four stock views.
class MainwinStartWithoutStockViews : public MainwinStartAsUser
{
protected:
    RightsDigits rights() const override
    {
        return {QStringLiteral("0100000000000"), QStringLiteral("0100000000000000"), QStringLiteral("00000000000"),
                QStringLiteral("0000000000000000")};
    }
};

} // namespace

// The rights pass at the opening moves both views to kinds the user may see, and the views opened
// are those kinds.
TEST_F(MainwinStartAsUser, BothViewsOpenOnKindsTheUserMaySee)
{
    ASSERT_TRUE(workspace->currentUser());
    ASSERT_EQ(workspace->currentUser()->ID(), wu);
    EXPECT_EQ(program->view.GoodDir, 1);
    EXPECT_EQ(program->view.StockViewKind, 1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QAction *check = action(menuArrayName(QStringLiteral("mnuCheck"), i));
        EXPECT_EQ(check->isChecked(), i == 1);
        EXPECT_EQ(check->isEnabled(), i == 1);
    }
    EXPECT_EQ(action(QStringLiteral("mnuPrintStore"))->text(), QStringLiteral("打印入库序列表(&S)"));
    EXPECT_TRUE(program->mainWindow()->Data(1)->sql().contains(QStringLiteral("入库序列表")))
        << program->mainWindow()->Data(1)->sql().toStdString();
    EXPECT_FALSE(program->mainWindow()->Data(1)->sql().contains(QStringLiteral("库存数量表")));

    // The stock view is the 入库 layers: the kind the menu shows stays when it is chosen again.
    click(QStringLiteral("mnuCheck_1"));
    EXPECT_EQ(program->view.StockViewKind, 1);
}

// Started by a user without a stock view, the window shows the record grid alone and offers no
// layout with the stock grid.
TEST_F(MainwinStartWithoutStockViews, TheWindowOpensOnTheRecordGridAlone)
{
    ASSERT_EQ(workspace->currentUser()->ID(), wu);
    QCoreApplication::processEvents();
    EXPECT_EQ(program->view.ViewTab, 0);
    EXPECT_TRUE(program->mainWindow()->DBGrid(0)->isVisible());
    EXPECT_FALSE(program->mainWindow()->DBGrid(1)->isVisible());
    EXPECT_TRUE(action(QStringLiteral("mnuViewTab_0"))->isChecked());
    EXPECT_TRUE(action(QStringLiteral("mnuViewTab_0"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("mnuViewTab_1"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("mnuViewTab_2"))->isEnabled());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(action(menuArrayName(QStringLiteral("mnuCheck"), i))->isEnabled()) << i;
}

// Another account set opened while the user works: the same name and password there let the user
// in without a login, under that set's own account and rights, with a session row in that set and
// both views moved to kinds the rights there allow.
TEST_F(MainwinStartAsUser, AnotherSetOpenedTakesTheUserWithTheRightsThere)
{
    const QString other = folder.filePath(QStringLiteral("其他 'set'.dat"));
    int wuThere = 0;
    {
        std::unique_ptr<Database> db = CreateAccountSet(other, AccountSetPassword());
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", \"Value\", Demo) VALUES ('Group', 0, 'x', '')"));
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", \"Value\", Demo) VALUES ('Operator', 0, 'WU', '')"));
        wuThere = int(db->lastInsertRowId());
        // 入库 records and the current check; stock-in entry.
        const RightsDigits there{QStringLiteral("1000000100000"), QStringLiteral("1000000000000000"),
                                 QStringLiteral("00000000000"), QStringLiteral("0000000000000000")};
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Demo) VALUES ('UPrivate', ?, ?)"),
                 {wuThere, packRights(there)});
    }
    ASSERT_NE(wuThere, wu);
    int logins = 0;
    whenModal<frmLogin>([&logins](frmLogin &d) {
        ++logins;
        d.cmdCancel->click();
    });
    QString path = other;
    const auto reopen = workspace->services().get<ReopenAccountSet>();
    ASSERT_TRUE(reopen);
    ASSERT_TRUE(reopen(path));
    QCoreApplication::processEvents();
    EXPECT_EQ(logins, 0);
    ASSERT_TRUE(workspace->currentUser());
    EXPECT_EQ(workspace->currentUser()->ID(), wuThere);
    EXPECT_EQ(workspace->currentUser()->Name, QStringLiteral("WU"));
    Database &db = program->core.CurrentDB.get();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 WHERE 用户ID=?"), {wuThere}).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表")).toInt(), 1);
    EXPECT_EQ(program->mainWindow()->statusPanel(2)->text(), QStringLiteral("操作:WU"));

    EXPECT_EQ(program->view.GoodDir, 0);
    EXPECT_EQ(program->view.StockViewKind, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(action(menuArrayName(QStringLiteral("mnuCheck"), i))->isChecked(), i == 2) << i;
    EXPECT_TRUE(action(QStringLiteral("mnuDir_0"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("mnuDir_1"))->isEnabled());
    EXPECT_TRUE(action(QStringLiteral("mnuSubOperate_0"))->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("mnuSubOperate_1"))->isEnabled());
}

} // namespace kv::test
