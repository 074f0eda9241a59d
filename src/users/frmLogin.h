#pragma once
// The login dialog: checks a user name and a password against the user accounts of the open account
// set. On success the account becomes CurrentUser (holding its account row only, to be completed with
// its rights by the opener) and the typed password is kept, sealed, in LoginPassword.
//
// The opener writes a proposed name into txtUserName, shows the dialog modally (exec) and reads
// LoginSucceeded once it has closed.
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

struct UsersState;
class UserService;

class frmLogin : public QDialog
{
    Q_OBJECT
public:
    frmLogin(UsersState &state, UserService &ui, QWidget *parent = nullptr);

    // True only after a successful login in this dialog.
    bool LoginSucceeded = false;

    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UsersState &m_state;
    UserService &m_ui;
};

} // namespace kv
