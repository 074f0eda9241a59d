// The users' side of opening an account set and the two main-window commands of the users:
// re-validation after an opening, combined rights, ShowLogin answered through the real dialog, the
// switch of user and the change of the own password.
#include "UsersFixture.h"

#include "core/SchemaSeed.h"
#include "users/UsersLogin.h"
#include "users/frmLogin.h"
#include "users/frmPassChange.h"
#include "users/ui/LoginCommands.h"
#include "support/GrantedRights.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

// Answers the dialog the way a user does. A null name leaves the proposed name in its field, while
// an empty but non-null one would overwrite it.
void login(frmLogin &d, const QString &name, const QString &password)
{
    if (!name.isNull())
        d.txtUserName->setText(name);
    d.txtPassword->setText(password);
    d.cmdOK->click();
}

// Runs UsersAccountLogin against a real UsersState, with the scripted service for messages and the
// real frmLogin for input. Tests reach the logged-in user through state->CurrentUser.
class UsersAccountLoginTest : public UsersFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it opens the account set and fills the context that UsersState is
        // built from.
        UsersFixture::SetUp();
        state = std::make_unique<UsersState>(context);
        accountLogin = std::make_unique<UsersAccountLogin>(*state, [this] { return ShowLogin(*state, ui); });
    }
    void TearDown() override
    {
        // Torn down in reverse: accountLogin refers to *state, and the base closes the database
        // only after both are gone.
        accountLogin.reset();
        state.reset();
        UsersFixture::TearDown();
    }
    // Logs in through ShowLogin with the given name and password.
    bool showLoginAs(const QString &name, const QString &password)
    {
        // The answer has to be arranged before showLogin(), which does not return until the modal
        // dialog is closed. The proposed name is read before login() can overwrite it.
        whenModal<frmLogin>([=, this](frmLogin &d) {
            proposed = d.txtUserName->text();
            login(d, name, password);
        });
        return accountLogin->showLogin();
    }

    std::unique_ptr<UsersState> state;
    std::unique_ptr<UsersAccountLogin> accountLogin;
    QString proposed;
};

TEST_F(UsersAccountLoginTest, ShowLoginProposesTheSeniorAdministrator)
{
    EXPECT_FALSE(accountLogin->revalidate());   // nobody yet
    EXPECT_EQ(accountLogin->currentUserID(), 0);
    ASSERT_TRUE(showLoginAs(QString(), QStringLiteral("Qorup")));
    EXPECT_EQ(proposed, kSeniorAdminName);
    EXPECT_EQ(accountLogin->currentUserID(), 13);
    // The index comes first, then the category: 14 in category 3 is 数据结构定制.
    EXPECT_FALSE(accountLogin->hasRight(14, 3));   // the account row only, until completed
    accountLogin->loadCombinedRights(0);
    EXPECT_TRUE(state->CurrentUser->Combined());
    EXPECT_TRUE(accountLogin->hasRight(14, 3));
    EXPECT_TRUE(accountLogin->revalidate());
}

TEST_F(UsersAccountLoginTest, CancelledLoginGivesFalse)
{
    whenModal<frmLogin>([](frmLogin &d) { d.cmdCancel->click(); });
    EXPECT_FALSE(accountLogin->showLogin());
}

TEST_F(UsersAccountLoginTest, RevalidationFailsForLockedDeletedOrChangedPassword)
{
    const int id = create(QStringLiteral("Cid"), 0, QStringLiteral("pw"));
    ASSERT_TRUE(showLoginAs(QStringLiteral("Cid"), QStringLiteral("pw")));
    EXPECT_EQ(accountLogin->currentUserID(), id);
    accountLogin->loadCombinedRights(0);
    EXPECT_TRUE(accountLogin->revalidate());

    auto other = loaded(id);
    other->NewPWD(QStringLiteral("new"));
    EXPECT_FALSE(accountLogin->revalidate());   // the password of the last login no longer matches
    // Putting the old password back is enough, without a new login: revalidate() reads the stored
    // account again and still holds the password of the last login after a failure.
    other->NewPWD(QStringLiteral("pw"));
    EXPECT_TRUE(accountLogin->revalidate());

    other->setLocked(true);
    // The password matches again at this point, so the lock alone makes the next revalidation
    // fail.
    other->Save(true, SaveAction::Demo | SaveAction::Lock);
    EXPECT_FALSE(accountLogin->revalidate());

    data().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE ID=?"), {id});
    EXPECT_FALSE(accountLogin->revalidate());
}

TEST_F(UsersAccountLoginTest, SwitchToAnotherUser)
{
    const int id = create(QStringLiteral("Cid"), 0, QStringLiteral("pw"));
    ASSERT_TRUE(showLoginAs(QString(), QStringLiteral("Qorup")));
    accountLogin->loadCombinedRights(0);

    // Each hook appends its name, so the comparison below checks their order as well as that each
    // ran exactly once.
    QStringList calls;
    ChangeUserHooks hooks;
    hooks.newUserLogin = [&] { calls << QStringLiteral("newUserLogin"); };
    hooks.privateControl = [&] { calls << QStringLiteral("privateControl"); };
    hooks.reloadViews = [&] { calls << QStringLiteral("reload"); };
    whenModal<frmLogin>([&](frmLogin &d) {
        proposed = d.txtUserName->text();
        login(d, QStringLiteral("Cid"), QStringLiteral("pw"));
    });
    EXPECT_TRUE(ChangeCurrentUser(*state, ui, nullptr, hooks));
    EXPECT_EQ(proposed, kSeniorAdminName);   // the current user's name
    EXPECT_EQ(state->CurrentUser->ID(), id);
    // Nothing here calls loadCombinedRights() after the switch; the command has to complete the
    // new user's rights itself.
    EXPECT_TRUE(state->CurrentUser->Combined());
    EXPECT_EQ(calls, QStringList({QStringLiteral("newUserLogin"), QStringLiteral("privateControl"),
                                  QStringLiteral("reload")}));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("更换当前用户操作成功!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
}

TEST_F(UsersAccountLoginTest, SameUserAgainOrCancelChangesNothing)
{
    ASSERT_TRUE(showLoginAs(QString(), QStringLiteral("Qorup")));
    accountLogin->loadCombinedRights(0);
    // A marker with no session row behind it. Together with the pointer kept below it shows that
    // the user object is neither replaced nor reset.
    state->CurrentUser->LogID = 77;
    const clsPrivate *before = state->CurrentUser.get();
    int hooksRun = 0;
    ChangeUserHooks hooks;
    hooks.newUserLogin = hooks.privateControl = hooks.reloadViews = [&] { ++hooksRun; };
    ui.clear();

    // The right password for the proposed name, which is the current user: the login itself
    // succeeds, yet the command returns false and runs no hook.
    whenModal<frmLogin>([](frmLogin &d) { login(d, QString(), QStringLiteral("Qorup")); });
    EXPECT_FALSE(ChangeCurrentUser(*state, ui, nullptr, hooks));
    EXPECT_EQ(state->CurrentUser.get(), before);
    EXPECT_EQ(state->CurrentUser->LogID, 77);
    EXPECT_TRUE(accountLogin->hasRight(14, 3));   // the rights stay combined

    whenModal<frmLogin>([](frmLogin &d) { d.cmdCancel->click(); });
    EXPECT_FALSE(ChangeCurrentUser(*state, ui, nullptr, hooks));
    EXPECT_EQ(hooksRun, 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(UsersAccountLoginTest, ChangeOwnPasswordThenRevalidate)
{
    // The rights row is written before the login because the logged-in user's rights are read from
    // the database then; a later change would not reach the object already loaded.
    const int cid = create(QStringLiteral("Cid"), 0, QStringLiteral("pw"));
    // 更改用户密码 (操作权限, index 11), which the command asks of the user.
    setRights(QStringLiteral("UPrivate"), cid,
              packRights({granted(0, {0}), granted(1, {11}), granted(2, {}), granted(3, {})}));
    ASSERT_TRUE(showLoginAs(QStringLiteral("Cid"), QStringLiteral("pw")));
    accountLogin->loadCombinedRights(0);
    bool oldEnabled = false;
    whenModal<frmPassChange>([&](frmPassChange &d) {
        // Read before anything is typed, and checked after the dialog has closed: a user changing
        // the own password has to give the old one.
        oldEnabled = d.txtOldPWD->isEnabled();
        d.txtOldPWD->setText(QStringLiteral("pw"));
        d.txtNewPWD->setText(QStringLiteral("neu"));
        d.txtConPWD->setText(QStringLiteral("neu"));
        d.cmdOK->click();
    });
    ChangeOwnPassword(*state, ui, nullptr);
    EXPECT_TRUE(oldEnabled);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("用户密码修改成功!"));
    // The next opening re-validates with the new password.
    EXPECT_TRUE(accountLogin->revalidate());
}

} // namespace
