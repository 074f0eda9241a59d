#include "users/ui/LoginCommands.h"

#include "core/OpenAccountSet.h"
#include "core/ui/FormZoom.h"
#include "platform/UserService.h"
#include "users/UsersState.h"
#include "users/frmLogin.h"
#include "users/frmPassChange.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <exception>

namespace kv {

bool ShowLogin(UsersState &state, UserService &ui)
{
    try {
        ui.setWaitCursor(false);
        frmLogin dialog(state, ui);
        QApplication::processEvents();

        // The dialog proposes the senior administrator: CurrentUser becomes that account (its row
        // only) until somebody logs in.
        auto admin = state.newAccount();
        admin->setID(kSeniorAdministratorID);
        admin->Load(true, true, 0);
        const bool found = admin->CurrentState() == PrivateState::Done;
        if (found || !state.CurrentUser)
            state.CurrentUser = std::move(admin);

        QWidget *active = QApplication::activeWindow();
        const QScreen *screen = QGuiApplication::primaryScreen();
        dialog.adjustSize();
        const QPoint at = loginDialogPosition(active ? active->objectName() : QString(),
                                              active ? active->frameGeometry() : QRect(),
                                              screen ? screen->geometry().size() : QSize(), dialog.size());
        dialog.move(at);
        dialog.txtUserName->setText(found ? state.CurrentUser->Name : QString());

        FormZoomShow(active, &dialog);
        QApplication::processEvents();
        FormZoomHide(active, &dialog);
        QApplication::processEvents();
        return dialog.LoginSucceeded;
    } catch (const std::exception &e) {
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        QApplication::processEvents();
        return false;
    }
}

bool ChangeCurrentUser(UsersState &state, UserService &ui, QWidget *parent, const ChangeUserHooks &hooks)
{
    // The command reports nothing of its own: a failing step is passed over and the next one runs.
    const auto step = [](const std::function<void()> &f) {
        try {
            if (f)
                f();
        } catch (const std::exception &) {
        }
    };
    try {
        frmLogin dialog(state, ui, parent);
        const clsPrivate *previous = state.CurrentUser.get();
        const QString previousName = previous ? previous->Name : QString();
        dialog.txtUserName->setText(previousName);
        dialog.exec();
        if (!dialog.LoginSucceeded || !state.CurrentUser)
            return false;
        // The same account logging in again keeps its object, its rights and its session row. Any
        // other object holds the account row only, even when it bears the previous name (an account
        // deleted and made again meanwhile), and is completed like any other account. An account
        // renamed since it logged in comes back under a name the window does not show yet: it is
        // completed and given a session of its own as well.
        if (state.CurrentUser.get() == previous && state.CurrentUser->Name == previousName)
            return false;
        step([&] {
            state.CurrentUser->setCombined(true);
            state.CurrentUser->Load(true, false, hooks.AppMode);
        });
        step(hooks.newUserLogin);
        step(hooks.privateControl);
        step(hooks.reloadViews);
        step([&] { ui.message(QStringLiteral("更换当前用户操作成功!"), MsgIcon::Information); });
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void ChangeOwnPassword(UsersState &state, UserService &ui, QWidget *parent)
{
    try {
        // The menu entry keeps the state the last change of user gave it while the rights read again
        // since may no longer hold 更改用户密码 (操作权限, index 11): the command asks them itself.
        if (!state.CurrentUser || !state.CurrentUser->prvValue(11, OperationRights))
            return;
        frmPassChange dialog(state, ui, parent);
        dialog.clsPWDUser = state.CurrentUser.get();
        dialog.bIgnorePWD = false;
        dialog.PWDInit();
        dialog.exec();
    } catch (const std::exception &) {
    }
}

} // namespace kv
