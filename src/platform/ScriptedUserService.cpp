/*
 * Plays the user's part without a screen: message boxes and input boxes draw replies from separate
 * queues, so the scripted order matters only within each kind, while the calls leave their traces
 * in public members.
 */
#include "platform/ScriptedUserService.h"

namespace kv {

MsgAnswer ScriptedUserService::message(const QString &text, MsgIcon icon, MsgButtons buttons,
                                       MsgAnswer defaultAnswer, const QString &title)
{
    MsgAnswer reply = defaultAnswer;
    if (!m_answers.empty()) {
        reply = m_answers.front();
        m_answers.pop_front();
    }
    // Logged after the reply is chosen, so the entry holds the answer the caller really gets.
    messages.append({text, icon, buttons, reply, title});
    return reply;
}

std::optional<QString> ScriptedUserService::inputBox(const QString &prompt, const QString &,
                                                     const QString &defaultText)
{
    prompts.append(prompt);
    proposals.append(defaultText);
    if (m_inputs.empty())
        return defaultText;
    // Flag and text are copied out before pop_front destroys the entry; a queued nullopt is
    // returned as nullopt, unlike an empty queue.
    const bool given = m_inputs.front().has_value();
    const QString text = given ? *m_inputs.front() : QString();
    m_inputs.pop_front();
    return given ? std::optional<QString>(text) : std::nullopt;
}

void ScriptedUserService::setStatusText(const QString &text)
{
    statusText = text;
    statusHistory.append(text);
}

void ScriptedUserService::setWaitCursor(bool busy) { waitCursor = busy; }
void ScriptedUserService::beep() { ++beeps; }
void ScriptedUserService::refreshViews(int which) { refreshes.append(which); }

} // namespace kv
