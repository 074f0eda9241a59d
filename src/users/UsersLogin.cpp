/*
 * Answers core's login questions from the shared CurrentUser; with no user, rights are denied and
 * the ID is 0.
 */
#include "users/UsersLogin.h"

#include "platform/DbError.h"
#include "users/UsersState.h"

namespace kv {

bool UsersAccountLogin::revalidate()
{
    clsPrivate *user = m_state.CurrentUser.get();
    if (!user || !m_state.LoginPassword.isSet())
        return false;
    try {
        // Looked up by name because the same user may have another ID in the newly opened set;
        // Load stores that ID, which loadCombinedRights() then relies on.
        user->Load(false, true, 0);
        if (user->CurrentState() != PrivateState::Done || user->Locked())
            return false;
        return user->CheckPWD(m_state.LoginPassword);
    } catch (const DbError &) {
        return false;
    }
}

void UsersAccountLogin::loadCombinedRights(int appMode)
{
    if (clsPrivate *user = m_state.CurrentUser.get()) {
        // Must precede Load, which merges the groups' rights only when the flag is already set.
        user->setCombined(true);
        user->Load(true, false, appMode);
    }
}

bool UsersAccountLogin::hasRight(int index, int category) const
{
    const clsPrivate *user = m_state.CurrentUser.get();
    return user && user->prvValue(index, category);
}

int UsersAccountLogin::currentUserID() const
{
    const clsPrivate *user = m_state.CurrentUser.get();
    return user ? user->ID() : 0;
}

bool UsersAccountLogin::showLogin()
{
    return m_showLogin ? m_showLogin() : false;
}

} // namespace kv
