#pragma once
// What the steps of a writing operation have to tell (a setting that could not be stored, the writer
// lock that was not obtained) held back until the operation's transaction has ended: a message read
// while the transaction holds the account set keeps every other workstation from writing.
// Questions are asked at once. Passes every other call on to the service it wraps.
#include "platform/UserService.h"

#include <QList>
#include <utility>

namespace kv {

class HeldNotices : public UserService
{
public:
    explicit HeldNotices(UserService &target) : m_target(target) {}
    ~HeldNotices() override { release(); }
    HeldNotices(const HeldNotices &) = delete;
    HeldNotices &operator=(const HeldNotices &) = delete;

    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override
    {
        if (m_holding && buttons == MsgButtons::Ok) {
            m_held.append({text, icon, title});
            return MsgAnswer::Ok;
        }
        return m_target.message(text, icon, buttons, defaultAnswer, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        return m_target.inputBox(prompt, title, defaultText);
    }
    void setStatusText(const QString &text) override { m_target.setStatusText(text); }
    void setWaitCursor(bool busy) override { m_target.setWaitCursor(busy); }
    void beep() override { m_target.beep(); }
    void refreshViews(int which) override { m_target.refreshViews(which); }

    void hold() { m_holding = true; }
    // Shows what was held back, in its order; what follows is shown at once.
    void release()
    {
        m_holding = false;
        const QList<Held> held = std::exchange(m_held, {});
        for (const Held &m : held)
            m_target.message(m.text, m.icon, MsgButtons::Ok, MsgAnswer::Ok, m.title);
    }

private:
    struct Held
    {
        QString text;
        MsgIcon icon;
        QString title;
    };
    UserService &m_target;
    bool m_holding = false;
    QList<Held> m_held;
};

} // namespace kv
