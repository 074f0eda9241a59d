#pragma once
// The users' side of opening an account set (core's AccountLogin) over CurrentUser and the sealed
// password of the last login: re-validation on the newly opened set, the combined rights, rights
// tests, and the login dialog (ShowLogin), which the window layer hands in.
#include "core/OpenAccountSet.h"

#include <functional>

namespace kv {

struct UsersState;

class UsersAccountLogin : public AccountLogin
{
public:
    // showLoginDialog: ShowLogin with the login window (users/ui/LoginCommands.h); without one no
    // login can be given and showLogin() is false.
    explicit UsersAccountLogin(UsersState &state, std::function<bool()> showLoginDialog = {})
        : m_state(state), m_showLogin(std::move(showLoginDialog))
    {
    }

    // CurrentUser reloaded by name (account row only) exists, is not locked and matches the password
    // of the last login.
    bool revalidate() override;
    // Combined True, then loaded by ID with its rights.
    void loadCombinedRights(int appMode) override;
    bool hasRight(int index, int category) const override;
    int currentUserID() const override;
    bool showLogin() override;

    void setShowLoginDialog(std::function<bool()> f) { m_showLogin = std::move(f); }

private:
    UsersState &m_state;
    std::function<bool()> m_showLogin;
};

} // namespace kv
