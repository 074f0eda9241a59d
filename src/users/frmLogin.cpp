#include "users/frmLogin.h"
#include "users/UsersState.h"
#include "users/ui/KeyPicture.h"

#include "platform/UserService.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace kv {

frmLogin::frmLogin(UsersState &state, UserService &ui, QWidget *parent)
    : QDialog(parent), m_state(state), m_ui(ui)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    // A fixed dialog whose title bar offers no Close: the login ends through its two buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = passwordBox(QStringLiteral("txtPassword"), this);

    auto *lblUser = new QLabel(QStringLiteral("用户名称(&U):"), this);
    lblUser->setObjectName(QStringLiteral("lblLabels_0"));
    lblUser->setBuddy(txtUserName);
    auto *lblPassword = new QLabel(QStringLiteral("登录密码(&P):"), this);
    lblPassword->setObjectName(QStringLiteral("lblLabels_1"));
    lblPassword->setBuddy(txtPassword);

    cmdOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(lblUser, 0, 0);
    fields->addWidget(txtUserName, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    fields->setColumnMinimumWidth(1, 160);

    layOutKeyDialog(this, fields, separatorLine(QStringLiteral("Line1_0"), this),
                    separatorLine(QStringLiteral("Line1_1"), this, QFrame::Plain), cmdOK, cmdCancel);

    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    txtUserName->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    // The whole name is selected whenever its box gets the focus; queued, because a mouse click
    // places the cursor after the focus arrives.
    if (watched == txtUserName && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(txtUserName, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void frmLogin::cmdOK_Click()
{
    try {
        txtUserName->setText(txtUserName->text().trimmed());
        txtPassword->setText(txtPassword->text().trimmed());

        std::unique_ptr<clsPrivate> account = m_state.newAccount();
        account->Name = txtUserName->text();
        account->Load(false, true, 0);
        if (account->CurrentState() != PrivateState::Done || account->Locked()) {
            m_ui.message(QStringLiteral("对不起!指定用户不存在或已被禁用!"), MsgIcon::Information);
            return;
        }

        if (!account->CheckPWD(txtPassword->text())) {
            LoginSucceeded = false;
            // The senior administrator's initial password is not named here: it would be a secret
            // shown to whoever types that account's name.
            m_ui.message(QStringLiteral("无效的密码,请重试!(密码需区分大小写)"), MsgIcon::Information,
                         MsgButtons::Ok, MsgAnswer::Ok, QStringLiteral("登录"));
            txtPassword->setFocus();
            txtPassword->selectAll();
            return;
        }

        LoginSucceeded = true;
        m_state.LoginPassword.set(txtPassword->text());
        // Logging in again as the account already current keeps that object, with its rights and its
        // session row; its account row is read again. Any other account replaces it.
        if (m_state.CurrentUser && m_state.CurrentUser->ID() == account->ID()
            && m_state.CurrentUser->PrvType() == 0) {
            m_state.CurrentUser->Load(true, true, 0);
            if (m_state.CurrentUser->CurrentState() != PrivateState::Done)
                m_state.CurrentUser = std::move(account);
        } else {
            m_state.CurrentUser = std::move(account);
        }
        accept();
    } catch (const std::exception &e) {
        m_ui.message(QString::fromLocal8Bit(e.what()), MsgIcon::Warning);
    }
}

void frmLogin::cmdCancel_Click()
{
    LoginSucceeded = false;
    QDialog::reject();
}

void frmLogin::reject()
{
    cmdCancel_Click();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    // Closing the shown dialog by any other means counts as Cancel.
    if (isVisible())
        cmdCancel_Click();
    event->accept();
}

} // namespace kv
