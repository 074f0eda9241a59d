// The switch of user (更换当前用户) beyond its main paths: a failing step does not stop the steps after
// it, and an account made again under the current user's name is completed like any other account.
// Also the re-validation after an opening when no password was ever typed.
#include "UsersFixture.h"

#include "users/UsersLogin.h"
#include "users/frmLogin.h"
#include "users/ui/LoginCommands.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <stdexcept>

using namespace kv;
using namespace kv::test;

namespace {

// Logs in through the next login dialog as soon as it is shown.
// A null name keeps the proposed one.
void loginWhenShown(const QString &name, const QString &password)
{
    whenModal<frmLogin>([name, password](frmLogin &d) {
        if (!name.isNull())
            d.txtUserName->setText(name);
        d.txtPassword->setText(password);
        d.cmdOK->click();
    });
}

class UsersChangeUserAudit : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        state = std::make_unique<UsersState>(context);
    }
    void TearDown() override
    {
        state.reset();
        UsersFixture::TearDown();
    }
    // Hooks that record their calls; the one named in failing throws after recording.
    ChangeUserHooks recordingHooks(const QString &failing = {})
    {
        ChangeUserHooks hooks;
        const auto record = [this, failing](const QString &name) {
            return [this, failing, name] {
                calls << name;
                if (name == failing)
                    throw std::runtime_error("step failed");
            };
        };
        hooks.newUserLogin = record(QStringLiteral("newUserLogin"));
        hooks.privateControl = record(QStringLiteral("privateControl"));
        hooks.reloadViews = record(QStringLiteral("reload"));
        return hooks;
    }

    std::unique_ptr<UsersState> state;
    QStringList calls;
};

const QStringList kAllSteps{QStringLiteral("newUserLogin"), QStringLiteral("privateControl"),
                            QStringLiteral("reload")};

} // namespace

TEST_F(UsersChangeUserAudit, AFailingStepIsPassedOverAndTheNextOneRuns)
{
    const int admin = kSeniorAdministratorID;
    for (const QString &failing : kAllSteps) {
        SCOPED_TRACE(failing.toStdString());
        calls.clear();
        ui.clear();
        const int cid = create(QStringLiteral("Cid_") + failing, 0, QStringLiteral("pw"));
        state->CurrentUser = loaded(admin, true);

        loginWhenShown(QStringLiteral("Cid_") + failing, QStringLiteral("pw"));
        EXPECT_TRUE(ChangeCurrentUser(*state, ui, nullptr, recordingHooks(failing)));
        EXPECT_EQ(calls, kAllSteps);
        ASSERT_TRUE(state->CurrentUser);
        EXPECT_EQ(state->CurrentUser->ID(), cid);
        EXPECT_TRUE(state->CurrentUser->Combined());
        EXPECT_TRUE(state->CurrentUser->prvValue(0, 0)) << "the rights were loaded";
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("更换当前用户操作成功!"));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    }
}

TEST_F(UsersChangeUserAudit, AnAccountMadeAgainUnderTheSameNameIsCompleted)
{
    const int first = create(QStringLiteral("Ben"), 0, QStringLiteral("pw"));
    state->CurrentUser = loaded(first, true);
    state->CurrentUser->LogID = 41;
    // Meanwhile the account is deleted and another one is made under the same name.
    auto gone = loaded(first);
    gone->Kill();
    ASSERT_EQ(gone->CurrentState(), PrivateState::NotFound);
    const int second = create(QStringLiteral("Ben"), 0, QStringLiteral("neu"));
    ASSERT_NE(first, second);

    loginWhenShown(QStringLiteral("Ben"), QStringLiteral("neu"));
    EXPECT_TRUE(ChangeCurrentUser(*state, ui, nullptr, recordingHooks()));
    ASSERT_TRUE(state->CurrentUser);
    EXPECT_EQ(state->CurrentUser->ID(), second);
    EXPECT_TRUE(state->CurrentUser->Combined());
    // The new account's rights (the new-account template), not an empty set.
    EXPECT_TRUE(state->CurrentUser->prvValue(0, 0));
    EXPECT_FALSE(state->CurrentUser->prvValue(4, 0));
    EXPECT_EQ(calls, kAllSteps) << "a session row of its own, the rights pass and the views";
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("更换当前用户操作成功!"));
}

TEST_F(UsersChangeUserAudit, NoPasswordTypedYetRevalidatesNobody)
{
    // The senior administrator with an empty password, proposed by a login that was cancelled: the
    // next opening of an account set must still ask for a login, not let the proposal through.
    loaded(kSeniorAdministratorID)->NewPWD(QString());
    UsersAccountLogin accountLogin(*state, [this] { return ShowLogin(*state, ui); });
    whenModal<frmLogin>([](frmLogin &d) { d.cmdCancel->click(); });
    EXPECT_FALSE(accountLogin.showLogin());
    ASSERT_TRUE(state->CurrentUser);
    EXPECT_EQ(state->CurrentUser->ID(), kSeniorAdministratorID);
    EXPECT_FALSE(accountLogin.revalidate());

    // Once the empty password was typed at a login, it re-validates.
    loginWhenShown(QString(), QString());
    EXPECT_TRUE(accountLogin.showLogin());
    EXPECT_TRUE(accountLogin.revalidate());
}
