#pragma once
// The program-wide values of users and sessions: the logged-in user and the password of the last
// login, which re-validates the user when another account set is opened. The application owns one;
// tests make their own.
#include "users/SealedPassword.h"
#include "users/clsPrivate.h"

#include <memory>

namespace kv {

struct UsersState
{
    explicit UsersState(const AccountContext &accountContext) : context(accountContext) {}

    AccountContext context;
    // The logged-in user; replaced by a login of another account, completed by its opener.
    std::unique_ptr<clsPrivate> CurrentUser;
    // Sealed: it can be compared with a stored password but never read back.
    SealedPassword LoginPassword;

    // A new account object on the same account set.
    std::unique_ptr<clsPrivate> newAccount() const { return std::make_unique<clsPrivate>(context); }
};

} // namespace kv
