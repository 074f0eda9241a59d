#pragma once
// Keeps the first message a call would show instead of showing it, for a caller that reports the
// failure itself once its transaction is over (a box left open under a transaction keeps every other
// workstation waiting) and in its own words. Questions take their default answer; status texts and
// the wait cursor still reach the service it wraps.
#include "platform/UserService.h"

namespace kv {

class KeptMessage : public UserService
{
public:
    explicit KeptMessage(UserService &ui) : m_ui(ui) {}

    MsgAnswer message(const QString &text, MsgIcon, MsgButtons, MsgAnswer defaultAnswer, const QString &) override
    {
        if (m_text.isEmpty())
            m_text = text;
        return defaultAnswer;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    void setStatusText(const QString &text) override { m_ui.setStatusText(text); }
    void setWaitCursor(bool busy) override { m_ui.setWaitCursor(busy); }
    void beep() override {}
    void refreshViews(int which) override { m_ui.refreshViews(which); }

    // The first message kept; empty when none was shown.
    const QString &text() const { return m_text; }

private:
    UserService &m_ui;
    QString m_text;
};

} // namespace kv
