// The password dialog driven through its real widgets: old password wrong, new and confirmation
// different, success, the administrator's variant, deleted and locked accounts.
#include "UsersFixture.h"

#include "core/PasswordHash.h"
#include "users/frmPassChange.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kv;
using namespace kv::test;

namespace {

// Every test starts with Ida logged in under the password "old pw". The dialog gets an account
// object to work on, and the tests compare its messages with the Demo column and with
// LoginPassword, which must follow a change of the user's own password and ignore one made for
// somebody else.
class UsersPassChange : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        state = std::make_unique<UsersState>(context);
        userId = create("Ida", 0, "old pw");
        state->CurrentUser = loaded(userId, true);
        // No login dialog runs here, so the password is set by hand. It has to be the text given
        // to create above, as a real login would leave it.
        state->LoginPassword.set("old pw");
    }
    void TearDown() override
    {
        // The dialog goes first, because it was constructed from *state and may point at the
        // account held there.
        dialog.reset();
        state.reset();
        UsersFixture::TearDown();
    }

    // The account and the flag have to be set before PWDInit, which fills the fields from them.
    // The dialog gets a plain pointer and owns nothing, so the caller keeps the account alive
    // while working with the dialog.
    frmPassChange &open(clsPrivate *account, bool ignoreOld = false)
    {
        dialog = std::make_unique<frmPassChange>(*state, ui);
        dialog->clsPWDUser = account;
        dialog->bIgnorePWD = ignoreOld;
        dialog->PWDInit();
        dialog->show();
        dialog->activateWindow();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    void type(const QString &oldPw, const QString &newPw, const QString &confirm)
    {
        // In the administrator's variant the field is disabled and holds a filler text, which is
        // left as PWDInit set it.
        if (dialog->txtOldPWD->isEnabled())
            dialog->txtOldPWD->setText(oldPw);
        dialog->txtNewPWD->setText(newPw);
        dialog->txtConPWD->setText(confirm);
    }
    // The raw text of Demo: a protected form, empty text for an empty password, or a text led by
    // the lock marker.
    QString storedPassword(int id) { return sysValue("Demo", id).toString(); }

    std::unique_ptr<UsersState> state;
    std::unique_ptr<frmPassChange> dialog;
    int userId = 0;
};

} // namespace

TEST_F(UsersPassChange, ControlsCaptionsAndSetUp)
{
    frmPassChange &d = open(state->CurrentUser.get());
    EXPECT_EQ(d.windowTitle(), QString("更改密码"));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(d.txtUserName->text(), QString("Ida"));
    EXPECT_FALSE(d.txtUserName->isEnabled());
    EXPECT_TRUE(d.txtOldPWD->isEnabled());
    EXPECT_EQ(d.txtOldPWD->text(), QString());
    const char *labels[] = {"用户名称(&U):", "原有密码(&O):", "新的密码(&N):", "验证密码(&C):"};
    // The captions are in the order of the label numbers, so lblLabels_0 is the user name and
    // lblLabels_3 the confirmation.
    for (int i = 0; i < 4; ++i) {
        auto *label = d.findChild<QLabel *>(QString("lblLabels_%1").arg(i));
        ASSERT_TRUE(label) << i;
        EXPECT_EQ(label->text(), QString::fromUtf8(labels[i]));
    }
    for (const char *name : {"txtOldPWD", "txtNewPWD", "txtConPWD"})
        EXPECT_EQ(d.findChild<QLineEdit *>(name)->echoMode(), QLineEdit::Password) << name;
    EXPECT_EQ(d.findChild<QPushButton *>("cmdOK")->text(), QString("确定"));
    EXPECT_TRUE(d.cmdOK->isDefault());
    EXPECT_EQ(d.findChild<QPushButton *>("cmdCancel")->text(), QString("取消"));
    for (const char *name : {"imgKey", "Line1_0", "Line1_1", "Line1_2"})
        EXPECT_TRUE(d.findChild<QWidget *>(name)) << name;
}

TEST_F(UsersPassChange, OldPasswordWrong)
{
    open(state->CurrentUser.get());
    const QString before = storedPassword(userId);
    // The old password is wrong in its case only. The new one and its confirmation agree, so
    // nothing but the check of the old password can refuse.
    type("OLD PW", "new", "new");
    dialog->cmdOK->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("旧密码无效,请重试!"));
    EXPECT_EQ(ui.messages[0].title, QString("密码错误"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtOldPWD);
    EXPECT_EQ(dialog->txtOldPWD->selectedText(), QString("OLD PW"));
    EXPECT_EQ(storedPassword(userId), before);
}

TEST_F(UsersPassChange, ConfirmationDiffers)
{
    open(state->CurrentUser.get());
    const QString before = storedPassword(userId);
    // The confirmation differs in the last letter, in case only, or by being empty.
    for (const auto &[newPw, confirm] : {std::pair{"abc", "abd"}, std::pair{"abc", "ABC"}, std::pair{"abc", ""}}) {
        ui.clear();
        // The blanks around the old password are trimmed; otherwise the refusal would come from
        // the old password and the confirmation would never be compared.
        type(" old pw ", newPw, confirm);
        dialog->cmdOK->click();
        ASSERT_EQ(ui.messages.size(), 1) << newPw << "/" << confirm;
        EXPECT_EQ(ui.messages[0].text, QString("确认密码与新密码不同,请重试!"));
        EXPECT_EQ(ui.messages[0].title, QString());
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialog->txtNewPWD);
        EXPECT_EQ(dialog->txtNewPWD->selectedText(), QString(newPw));
    }
    // Each protected form has its own salt, so an unchanged text also rules out that the same
    // password was written again.
    EXPECT_EQ(storedPassword(userId), before);
}

TEST_F(UsersPassChange, OwnPasswordChanged)
{
    open(state->CurrentUser.get());
    // Trimming comes before the comparison: " Neu-2024 " and "Neu-2024" agree, while the blank
    // inside "old pw" is kept.
    type("  old pw", " Neu-2024 ", "Neu-2024");
    dialog->cmdOK->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("用户密码修改成功!"));
    EXPECT_EQ(ui.messages[0].title, QString("更改确认"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->txtNewPWD->text(), QString("Neu-2024")) << "trimmed";

    const QString stored = storedPassword(userId);
    EXPECT_TRUE(IsProtectedPassword(stored));
    EXPECT_FALSE(stored.contains("Neu-2024"));
    EXPECT_TRUE(VerifyPassword(stored, "Neu-2024"));
    EXPECT_TRUE(state->LoginPassword.matches(stored)) << "the next account set re-validates with it";
    // The old password is protected afresh for this check, because the account no longer stores it
    // in any form.
    EXPECT_FALSE(state->LoginPassword.matches(ProtectPassword("old pw", PasswordCost::Minimal)));
}

TEST_F(UsersPassChange, EmptyPasswordIsAccepted)
{
    open(state->CurrentUser.get());
    type("old pw", "", "");
    dialog->cmdOK->click();
    EXPECT_EQ(ui.lastMessage(), QString("用户密码修改成功!"));
    // An empty password is stored as empty text without mark or digest, so the column itself can
    // be compared.
    EXPECT_EQ(storedPassword(userId), QString());
    EXPECT_TRUE(loaded(userId)->CheckPWD(""));
}

TEST_F(UsersPassChange, AdministratorSetsAnotherUsersPassword)
{
    const int other = create("Jon", 0, "his");
    auto account = loaded(other);
    frmPassChange &d = open(account.get(), true);
    EXPECT_FALSE(d.txtOldPWD->isEnabled());
    // A fixed filler of eight characters, neither the real password nor its length. The change
    // below succeeds without an old password being typed.
    EXPECT_EQ(d.txtOldPWD->text(), QString("xxxxxxxx"));
    EXPECT_EQ(d.txtUserName->text(), QString("Jon"));

    type({}, "given", "given");
    dialog->cmdOK->click();
    EXPECT_EQ(ui.lastMessage(), QString("用户密码修改成功!"));
    // The account is loaded again, so the check reads what was stored and not what the edited
    // object remembers.
    EXPECT_TRUE(loaded(other)->CheckPWD("given"));
    EXPECT_TRUE(state->LoginPassword.matches("old pw")) << "another user's password leaves it alone";
}

// A change of the own password that the account set refuses once (another workstation holds it, a
// full disk) is tried again as the account it is: neither OK again nor the next 更改用户密码 calls the
// logged-in user invalid and sends him to log in again.
TEST_F(UsersPassChange, AChangeRefusedOnceByTheAccountSetIsTriedAgain)
{
    // The trigger makes each update of Demo fail. RAISE(ABORT) undoes the statement, so the row
    // keeps its old password, and a TEMP trigger exists for this database connection only.
    data().exec("CREATE TEMP TRIGGER refuse_demo BEFORE UPDATE OF Demo ON 系统信息表 "
                "BEGIN SELECT RAISE(ABORT, '数据库已被其他用户锁定'); END");
    open(state->CurrentUser.get());
    type("old pw", "Neu-1", "Neu-1");
    dialog->cmdOK->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(dialog->isVisible());
    // The refusal must leave the stored password as it was, or the retry with "old pw" would fail
    // at the first check.
    EXPECT_TRUE(VerifyPassword(storedPassword(userId), "old pw"));
    data().exec("DROP TRIGGER temp.refuse_demo");

    ui.clear();
    // Same dialog and same account object as in the refused try. This succeeds only if the failed
    // save did not leave the object looking deleted or locked.
    type("old pw", "Neu-1", "Neu-1");
    dialog->cmdOK->click();
    EXPECT_EQ(ui.lastMessage(), QString("用户密码修改成功!"));
    EXPECT_TRUE(VerifyPassword(storedPassword(userId), "Neu-1"));
    EXPECT_TRUE(state->LoginPassword.matches(storedPassword(userId)));
}

// Here the first dialog is cancelled and a new one opened over the same CurrentUser, so the test
// covers what the refusal leaves behind in the account object and not in the dialog.
TEST_F(UsersPassChange, TheNextChangeAfterARefusedOneIsTakenAsTheAccountItIs)
{
    data().exec("CREATE TEMP TRIGGER refuse_demo BEFORE UPDATE OF Demo ON 系统信息表 "
                "BEGIN SELECT RAISE(ABORT, '数据库已被其他用户锁定'); END");
    open(state->CurrentUser.get());
    type("old pw", "Neu-1", "Neu-1");
    dialog->cmdOK->click();
    dialog->cmdCancel->click();
    data().exec("DROP TRIGGER temp.refuse_demo");

    ui.clear();
    open(state->CurrentUser.get());
    // A password other than the refused "Neu-1", so the final check can only be met by the second
    // change.
    type("old pw", "Neu-2", "Neu-2");
    dialog->cmdOK->click();
    EXPECT_EQ(ui.lastMessage(), QString("用户密码修改成功!"));
    EXPECT_TRUE(VerifyPassword(storedPassword(userId), "Neu-2"));
}

TEST_F(UsersPassChange, AccountDeletedMeanwhile)
{
    const int other = create("Kay", 0, "pw");
    auto account = loaded(other);
    open(account.get(), true);
    // The row is removed directly in the table, so the loaded object still looks like an existing
    // account when OK is clicked.
    data().exec("DELETE FROM 系统信息表 WHERE ID=?", {other});
    type({}, "x", "x");
    dialog->cmdOK->click();
    // Pressing OK on the vanished account gives neither a success message nor a warning, and the
    // dialog stays open.
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(UsersPassChange, AccountNotLoaded)
{
    // this-> is needed because the new variable hides the fixture's method of the same name. The
    // object gets a name but is never loaded from a row, and that is refused with a warning that
    // closes the dialog, unlike the deleted account above.
    auto account = this->account();
    account->Name = "Ghost";
    open(account.get(), true);
    type({}, "x", "x");
    dialog->cmdOK->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString("用户名无效,可能被删除或禁用.请以其他身份重新登录."));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(UsersPassChange, LockedUserStaysLocked)
{
    // The lock is set through a second object, so CurrentUser, loaded in SetUp, was read before it
    // and does not show it.
    auto admin = loaded(userId);
    admin->setLocked(true);
    admin->Save(true, SaveAction::Demo | SaveAction::Lock);

    open(state->CurrentUser.get());
    type("old pw", "mine", "mine");
    dialog->cmdOK->click();
    // Saving the password through the older object must not undo the lock. It shows in two places:
    // -1 in No, and the marker 0xFF as the first character of Demo, ahead of the password.
    EXPECT_EQ(sysValue("No", userId).toInt(), -1);
    EXPECT_TRUE(loaded(userId)->Locked());
    EXPECT_EQ(storedPassword(userId).at(0), QChar(0xFF));
}

TEST_F(UsersPassChange, CancelChangesNothing)
{
    open(state->CurrentUser.get());
    const QString before = storedPassword(userId);
    // The input is valid, so OK would have changed the password; only the way out prevents it.
    type("old pw", "new", "new");
    dialog->cmdCancel->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(storedPassword(userId), before);

    // The first dialog is closed, so Esc needs a new one. The text in before still holds, as
    // nothing has been written.
    open(state->CurrentUser.get());
    type("old pw", "new", "new");
    QTest::keyClick(dialog->txtNewPWD, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(storedPassword(userId), before);
}
