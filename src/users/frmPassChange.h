#pragma once
// The password dialog: sets a new password for one user account, asking for the old one unless
// bIgnorePWD is set (the administrator setting another user's password).
//
// The opener sets clsPWDUser (an account it has loaded and keeps owning) and bIgnorePWD, calls
// PWDInit, shows the dialog modally (exec) and deletes it afterwards.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kv {

struct UsersState;
class UserService;
class clsPrivate;

class frmPassChange : public QDialog
{
    Q_OBJECT
public:
    frmPassChange(UsersState &state, UserService &ui, QWidget *parent = nullptr);

    // The account whose password is set; not owned, dropped when the dialog goes.
    clsPrivate *clsPWDUser = nullptr;
    // True: the old password is not asked.
    bool bIgnorePWD = false;

    // Fills the dialog from clsPWDUser and bIgnorePWD; called once before the dialog is shown.
    void PWDInit();

    QLineEdit *txtUserName;
    QLineEdit *txtOldPWD;
    QLineEdit *txtNewPWD;
    QLineEdit *txtConPWD;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    UsersState &m_state;
    UserService &m_ui;
};

} // namespace kv
