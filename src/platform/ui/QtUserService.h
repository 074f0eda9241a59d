#pragma once
// The user service of the running program: Qt message and input boxes over the active window, the
// status text handed to whoever shows the status line, the wait cursor on the application.
#include "platform/UserService.h"
#include <QObject>
#include <functional>

namespace kv {

class QtUserService : public QObject, public UserService
{
    Q_OBJECT
public:
    using QObject::QObject;
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override;
    void setStatusText(const QString &text) override;
    void setWaitCursor(bool busy) override;
    void beep() override;
    void refreshViews(int which) override;

    // The default caption of boxes that give none (the program title).
    QString defaultTitle = QStringLiteral("库存管理");

signals:
    void statusTextChanged(const QString &text);
    void refreshRequested(int which);

private:
    bool m_waitCursor = false;
};

} // namespace kv
