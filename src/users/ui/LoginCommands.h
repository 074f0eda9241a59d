#pragma once
// The login dialog as the opening of an account set shows it (ShowLogin), and the two main-window
// commands of the users: 更换当前用户 (another account logs in) and 更改用户密码 (the current user's
// own password).
#include <functional>

class QWidget;

namespace kv {

struct UsersState;
class UserService;

// ShowLogin: proposes the senior administrator's name (empty when that account is missing), places
// the dialog over the splash window when that is the active window (else centred), shows it modally
// and returns whether a user logged in. A failure is shown with the warning icon and gives false.
bool ShowLogin(UsersState &state, UserService &ui);

// What the switch of user needs of the main window.
struct ChangeUserHooks
{
    int AppMode = 0;
    std::function<void()> newUserLogin;       // frmMain.NewUserLogin: a session row and the status bar
    std::function<void()> privateControl;     // frmMain.PrivateControl(True)
    std::function<void()> reloadViews;        // LoadRecordView, then LoadStockView
};

// frmMain.mnuChangeUser (Click). Returns true when another account logged in (and was confirmed
// with "更换当前用户操作成功!").
bool ChangeCurrentUser(UsersState &state, UserService &ui, QWidget *parent, const ChangeUserHooks &hooks);
// frmMain.mnuChangePass (Click): the password dialog for CurrentUser, the old password asked.
void ChangeOwnPassword(UsersState &state, UserService &ui, QWidget *parent);

} // namespace kv
