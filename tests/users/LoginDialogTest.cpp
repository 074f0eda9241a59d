// The login dialog driven through its real widgets: right and wrong passwords, letter case, blanks,
// locked and unknown accounts, Cancel, keys, and logging in again as the current user.
#include "UsersFixture.h"

#include "core/PasswordHash.h"
#include "users/Sessions.h"
#include "users/frmLogin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

// Each test works on one dialog built over a UsersState that holds CurrentUser and LoginPassword.
// It fills the line edits, clicks a button or sends a key, and then reads the outcome from
// LoginSucceeded, from that state, from the messages collected in ui and, where it matters, from
// the stored account row.
class UsersLogin : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        state = std::make_unique<UsersState>(context);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of creation: the dialog was constructed from *state, and
        // the state from the context of the base fixture.
        dialog.reset();
        state.reset();
        UsersFixture::TearDown();
    }

    // Replaces an earlier dialog while the state lives on, so one test can open several in turn.
    // It uses show(), which returns at once; a modal exec() would block before the test could
    // type. The returned reference ends with the next open().
    frmLogin &open(const QString &proposed = {})
    {
        dialog = std::make_unique<frmLogin>(*state, ui);
        dialog->txtUserName->setText(proposed);
        dialog->show();
        return *dialog;
    }
    void type(const QString &name, const QString &password)
    {
        dialog->txtUserName->setText(name);
        dialog->txtPassword->setText(password);
    }

    std::unique_ptr<UsersState> state;
    std::unique_ptr<frmLogin> dialog;
};

} // namespace

TEST_F(UsersLogin, ControlsCaptionsAndWindow)
{
    frmLogin &d = open();
    EXPECT_EQ(d.windowTitle(), QString("用户登录"));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(d.LoginSucceeded);

    // findChild searches by object name, so this proves that the name and the public member lead
    // to the same widget.
    EXPECT_EQ(d.findChild<QLineEdit *>("txtUserName"), d.txtUserName);
    auto *password = d.findChild<QLineEdit *>("txtPassword");
    ASSERT_TRUE(password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    auto *ok = d.findChild<QPushButton *>("cmdOK");
    auto *cancel = d.findChild<QPushButton *>("cmdCancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), QString("确定(&Y)"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), QString("取消(&C)"));
    EXPECT_EQ(d.findChild<QLabel *>("lblLabels_0")->text(), QString("用户名称(&U):"));
    EXPECT_EQ(d.findChild<QLabel *>("lblLabels_1")->text(), QString("登录密码(&P):"));
    for (const char *name : {"imgKey", "Line1_0", "Line1_1"})
        EXPECT_TRUE(d.findChild<QWidget *>(name)) << name;
}

TEST_F(UsersLogin, RightPasswordMakesTheAccountCurrent)
{
    const int id = create("Ann", 0, "Pass word");
    open("");
    // Blanks around both texts are dropped, but the one inside stays: "  Pass word  " becomes
    // "Pass word". The name is found without regard to case, so "ann" finds Ann.
    type("  ann ", "  Pass word  ");
    dialog->cmdOK->click();

    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(dialog->LoginSucceeded);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->txtUserName->text(), QString("ann")) << "trimmed text written back";
    EXPECT_EQ(dialog->txtPassword->text(), QString("Pass word"));
    ASSERT_TRUE(state->CurrentUser);
    EXPECT_EQ(state->CurrentUser->ID(), id);
    // The name comes from the account, while the field keeps what was typed.
    EXPECT_EQ(state->CurrentUser->Name, QString("Ann"));
    // The login alone gives neither a session number nor combined rights. Both are still missing
    // when the dialog closes.
    EXPECT_EQ(state->CurrentUser->LogID, 0);
    EXPECT_FALSE(state->CurrentUser->Combined());
    // The login password is compared with the stored form in Demo, the same comparison that a
    // later re-validation depends on.
    EXPECT_TRUE(state->LoginPassword.matches(sysValue("Demo", id).toString()));
}

TEST_F(UsersLogin, RefusedPasswordsKeepTheDialogOpen)
{
    create("Ben", 0, "Secret");
    // Some object has to be current beforehand, so that the pointer comparison in the loop can
    // show that a refusal did not replace it.
    state->CurrentUser = account();
    clsPrivate *before = state->CurrentUser.get();
    open("Ben");
    dialog->activateWindow();
    // Without an active window the application has no focus widget, and the focus check below
    // would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

    // Two tries differ from "Secret" in case only, one lacks the last letter and one is empty.
    for (const QString &wrong : {QString("secret"), QString("SECRET"), QString("Secre"), QString("")}) {
        // Messages pile up in ui, so they are cleared for the count of one to mean this try.
        ui.clear();
        type("Ben", wrong);
        dialog->cmdOK->click();
        ASSERT_EQ(ui.messages.size(), 1) << wrong.toStdString();
        EXPECT_EQ(ui.messages[0].text, QString("无效的密码,请重试!(密码需区分大小写)"));
        EXPECT_EQ(ui.messages[0].title, QString("登录"));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->LoginSucceeded);
        EXPECT_EQ(state->CurrentUser.get(), before);
        EXPECT_FALSE(state->LoginPassword.isSet());
        // The refused text is selected as a whole, so the next typing overwrites it.
        EXPECT_EQ(dialog->txtPassword->selectedText(), dialog->txtPassword->text());
        EXPECT_EQ(QApplication::focusWidget(), dialog->txtPassword);
    }

    // The senior administrator's refusal names no password.
    ui.clear();
    type(kSeniorAdminName, "wrong");
    dialog->cmdOK->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("无效的密码,请重试!(密码需区分大小写)"));
    EXPECT_FALSE(ui.messages[0].text.contains("Qorup"));

    // Tries are not limited.
    ui.clear();
    // By now the same dialog has refused five passwords, four for Ben and one for the senior
    // administrator.
    type("Ben", "Secret");
    dialog->cmdOK->click();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(dialog->LoginSucceeded);
}

TEST_F(UsersLogin, UnknownLockedAndGroupNamesAreRefusedAlike)
{
    const int locked = create("Cid", 0, "pw");
    // The lock is saved before the dialog is opened, so the login has to find it in the stored
    // account.
    auto l = loaded(locked);
    l->setLocked(true);
    l->Save(true, SaveAction::Demo | SaveAction::Lock);
    create("Team", 1);
    open();

    // All five must give the same text, so the message does not tell a locked account from a
    // missing one. The two rows for Cid differ in the password only, which must make no
    // difference.
    struct { const char *name; const char *password; } cases[] = {
        {"Cid", "pw"},          // locked, right password
        {"Cid", "nonsense"},    // locked: the password is not looked at
        {"Nobody", ""},
        {"Team", ""},           // a group is not a user
        {"", ""},
    };
    for (const auto &c : cases) {
        ui.clear();
        type(QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        dialog->cmdOK->click();
        ASSERT_EQ(ui.messages.size(), 1) << c.name;
        EXPECT_EQ(ui.messages[0].text, QString("对不起!指定用户不存在或已被禁用!")) << c.name;
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        EXPECT_EQ(ui.messages[0].title, QString());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(state->CurrentUser);
    }
}

TEST_F(UsersLogin, SeniorAdministratorWithTheInitialPassword)
{
    // The test creates no account here; the senior administrator must already be in the fixture's
    // data.
    open(kSeniorAdminName);
    dialog->txtPassword->setText("Qorup");
    dialog->cmdOK->click();
    EXPECT_TRUE(dialog->LoginSucceeded);
    ASSERT_TRUE(state->CurrentUser);
    EXPECT_EQ(state->CurrentUser->ID(), 13);
}

TEST_F(UsersLogin, ClearStoredPasswordLogsInAndIsRewritten)
{
    const int id = create("Dan");
    // Writes clear text straight into Demo, past the code that would protect it, to get a row with
    // an unprotected password.
    data().exec("UPDATE 系统信息表 SET Demo='Old1' WHERE ID=?", {id});
    open();
    type("Dan", "Old1");
    dialog->cmdOK->click();
    EXPECT_TRUE(dialog->LoginSucceeded);
    // Read after the login, because it is the successful login that replaces the clear text with
    // the protected form.
    const QString stored = sysValue("Demo", id).toString();
    EXPECT_TRUE(IsProtectedPassword(stored));
    EXPECT_FALSE(stored.contains("Old1"));
    EXPECT_TRUE(state->LoginPassword.matches(stored)) << "re-validation still works";
}

TEST_F(UsersLogin, CancelEscapeAndCloseChangeNothing)
{
    const int id = create("Eli", 0, "pw");
    // A complete logged-in user with a recognisable session number and a known password, so that
    // any change made by leaving the dialog shows up in check.
    state->CurrentUser = loaded(id, true);
    state->CurrentUser->LogID = 77;
    state->LoginPassword.set("pw");
    clsPrivate *before = state->CurrentUser.get();

    // Shared by the three ways out. The pointer shows a replaced object, and LogID shows one that
    // was altered in place.
    auto check = [&](const char *how) {
        EXPECT_FALSE(dialog->LoginSucceeded) << how;
        EXPECT_FALSE(dialog->isVisible()) << how;
        EXPECT_EQ(state->CurrentUser.get(), before) << how;
        EXPECT_EQ(state->CurrentUser->LogID, 77) << how;
        EXPECT_TRUE(state->LoginPassword.matches("pw")) << how;
        EXPECT_TRUE(ui.messages.isEmpty()) << how;
    };

    open("Eli");
    // The right password is typed before each exit, so a login that slipped through would succeed
    // and be noticed.
    type("Eli", "pw");
    dialog->cmdCancel->click();
    check("Cancel");

    open("Eli");
    type("Eli", "pw");
    QTest::keyClick(dialog->txtPassword, Qt::Key_Escape);
    check("Esc");

    open("Eli");
    type("Eli", "pw");
    dialog->close();
    check("close");
}

TEST_F(UsersLogin, EnterLogsIn)
{
    create("Fox", 0, "pw");
    open();
    type("Fox", "pw");
    // Return in a line edit presses the dialog's default button, which is cmdOK.
    QTest::keyClick(dialog->txtPassword, Qt::Key_Return);
    EXPECT_TRUE(dialog->LoginSucceeded);
}

TEST_F(UsersLogin, UserNameIsSelectedOnFocus)
{
    open("系统管理员");
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // The focus moves away first, because setting it on a widget that already has it sends no
    // focus event and would select nothing.
    dialog->txtPassword->setFocus();
    dialog->txtUserName->setFocus();
    // Handles pending events, so that a selection made just after the focus event counts too.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->txtUserName->selectedText(), QString("系统管理员"));
}

TEST_F(UsersLogin, LoggingInAgainAsTheCurrentUserKeepsTheSession)
{
    const int id = create("Gil", 0, "pw");
    // The rights are stored before the account is loaded, so the loaded object has them and
    // prvValue(13, 1) can later show that they survived.
    setRights("UPrivate", id, "7VV 1VVV 1VV 1VVV");
    state->CurrentUser = loaded(id, true);
    // The session is opened before LogID is read, so the number compared after the login is that
    // of a session in use.
    ASSERT_TRUE(OpenSessionRow(current, *state->CurrentUser));
    const int logId = state->CurrentUser->LogID;
    clsPrivate *before = state->CurrentUser.get();

    open(state->CurrentUser->Name);
    // "GIL" is the current user in another case. The login must recognise him, keep the object
    // with its session and rights, and leave its name as "Gil".
    type("GIL", "pw");
    dialog->cmdOK->click();
    ASSERT_TRUE(dialog->LoginSucceeded);
    EXPECT_EQ(state->CurrentUser.get(), before);
    EXPECT_EQ(state->CurrentUser->Name, QString("Gil")) << "the switch command sees the same name";
    EXPECT_EQ(state->CurrentUser->LogID, logId);
    EXPECT_TRUE(state->CurrentUser->Combined());
    EXPECT_TRUE(state->CurrentUser->prvValue(13, 1)) << "rights kept";

    // Another account replaces the object; it holds its account row only.
    create("Hub", 0, "pw2");
    // From here on the pointer in before must not be used, since this login replaces the object it
    // points to.
    open("Gil");
    type("Hub", "pw2");
    dialog->cmdOK->click();
    ASSERT_TRUE(dialog->LoginSucceeded);
    EXPECT_EQ(state->CurrentUser->Name, QString("Hub"));
    EXPECT_EQ(state->CurrentUser->LogID, 0);
    EXPECT_FALSE(state->CurrentUser->prvValue(0, 0)) << "no rights until the opener completes it";
    EXPECT_TRUE(state->LoginPassword.matches("pw2"));
}
