/*
 * Changes one account's password through a modal form whose OK handler does the checking and the
 * writing. The constructor only builds and wires the widgets, because the account and the mode are
 * assigned after it returns; PWDInit then carries both into the boxes. On OK the account may be
 * read again, then the old password and the confirmation are checked, and only then is the new
 * password written. Refused input leaves the form open for another try, while an unusable account
 * closes it as cancelled.
 */
#include "users/frmPassChange.h"
#include "users/UsersState.h"
#include "users/ui/KeyPicture.h"

#include "platform/UserService.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

namespace kv {

frmPassChange::frmPassChange(UsersState &state, UserService &ui, QWidget *parent)
    : QDialog(parent), m_state(state), m_ui(ui)
{
    setObjectName(QStringLiteral("frmPassChange"));
    setWindowTitle(QStringLiteral("更改密码"));
    // CustomizeWindowHint drops the default title bar buttons, so Close has to be asked for;
    // QDialog turns it into reject, the same path as Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtUserName->setEnabled(false);
    txtOldPWD = passwordBox(QStringLiteral("txtOldPWD"), this);
    txtNewPWD = passwordBox(QStringLiteral("txtNewPWD"), this);
    txtConPWD = passwordBox(QStringLiteral("txtConPWD"), this);

    const QLineEdit *boxes[] = {txtUserName, txtOldPWD, txtNewPWD, txtConPWD};
    const QString captions[] = {QStringLiteral("用户名称(&U):"), QStringLiteral("原有密码(&O):"),
                                QStringLiteral("新的密码(&N):"), QStringLiteral("验证密码(&C):")};
    auto *fields = new QGridLayout;
    // Rows for i = 0, 1, 2, 3 are 0, 2, 3, 4, which leaves row 1 free for the separator spanning
    // both columns.
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(captions[i], this);
        label->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        label->setBuddy(const_cast<QLineEdit *>(boxes[i]));
        // The name stands apart from the three password boxes, below it a line.
        const int row = i == 0 ? 0 : i + 1;
        fields->addWidget(label, row, 0);
        fields->addWidget(const_cast<QLineEdit *>(boxes[i]), row, 1);
    }
    fields->addWidget(separatorLine(QStringLiteral("Line1_0"), this), 1, 0, 1, 2);
    fields->setColumnMinimumWidth(1, 160);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // With autoDefault off, Enter still triggers OK while Cancel has the focus.
    cmdCancel->setAutoDefault(false);

    layOutKeyDialog(this, fields, separatorLine(QStringLiteral("Line1_1"), this),
                    separatorLine(QStringLiteral("Line1_2"), this), cmdOK, cmdCancel);

    setTabOrder(txtOldPWD, txtNewPWD);
    setTabOrder(txtNewPWD, txtConPWD);
    setTabOrder(txtConPWD, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, &frmPassChange::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPassChange::cmdCancel_Click);
}

void frmPassChange::PWDInit()
{
    txtUserName->setText(clsPWDUser ? clsPWDUser->Name : QString());
    txtOldPWD->setEnabled(!bIgnorePWD);
    // The filler only makes the disabled box look filled: cmdOK_Click skips CheckPWD in this mode,
    // so the text is never compared.
    if (bIgnorePWD)
        txtOldPWD->setText(QStringLiteral("xxxxxxxx"));
}

// Centres the window, frame included, on the usable screen area: a 300x240 frame in a 1920x1040
// area starting at 0,0 goes to 810,400.
void frmPassChange::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmPassChange::cmdOK_Click()
{
    try {
        // frmLogin trims what is typed in the same way, so " ab1 " is set as "ab1" and matches at
        // login.
        for (QLineEdit *box : {txtUserName, txtOldPWD, txtNewPWD, txtConPWD})
            box->setText(box->text().trimmed());

        // The account's own password may have been set since it was loaded (in the administration
        // window, here or at another workstation): the old password asked for is the one the
        // account has now, never one it has been given up for. An account whose last write the
        // account set refused (held by another workstation, a full disk) is read again as well,
        // rather than taken for one deleted or locked.
        if (clsPWDUser && clsPWDUser->ID() > 0
            && (!bIgnorePWD || clsPWDUser->CurrentState() == PrivateState::Error))
            clsPWDUser->Load(true, true, 0);
        if (!clsPWDUser || clsPWDUser->CurrentState() != PrivateState::Done) {
            m_ui.message(QStringLiteral("用户名无效,可能被删除或禁用.请以其他身份重新登录."),
                         MsgIcon::Warning);
            reject();
            return;
        }

        if (!bIgnorePWD && !clsPWDUser->CheckPWD(txtOldPWD->text())) {
            m_ui.message(QStringLiteral("旧密码无效,请重试!"), MsgIcon::Information, MsgButtons::Ok,
                         MsgAnswer::Ok, QStringLiteral("密码错误"));
            txtOldPWD->setFocus();
            txtOldPWD->selectAll();
            return;
        }

        // Compared after trimming and with case: "abc" and "Abc" differ, and nothing has been
        // written yet.
        if (txtConPWD->text() != txtNewPWD->text()) {
            m_ui.message(QStringLiteral("确认密码与新密码不同,请重试!"), MsgIcon::Information);
            txtNewPWD->setFocus();
            txtNewPWD->selectAll();
            return;
        }

        const QString password = txtNewPWD->text();
        clsPWDUser->NewPWD(password);
        // The outcome is read from the account's state. Anything but Done keeps the form open and
        // leaves LoginPassword as it was.
        if (clsPWDUser->CurrentState() != PrivateState::Done)
            return;
        // Matched by ID, not by pointer, since the administration window passes its own object
        // even for the logged-in user. The kept login password must follow the change.
        if (m_state.CurrentUser && clsPWDUser->ID() == m_state.CurrentUser->ID())
            m_state.LoginPassword.set(password);
        m_ui.message(QStringLiteral("用户密码修改成功!"), MsgIcon::Information, MsgButtons::Ok,
                     MsgAnswer::Ok, QStringLiteral("更改确认"));
        accept();
    } catch (const std::exception &e) {
        // Caught here so that no exception leaves a Qt slot; the form stays open with its entries.
        m_ui.message(QString::fromLocal8Bit(e.what()), MsgIcon::Warning);
    }
}

void frmPassChange::cmdCancel_Click()
{
    reject();
}

} // namespace kv
