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
    messages.append({text, icon, buttons, reply, title});
    return reply;
}

std::optional<QString> ScriptedUserService::inputBox(const QString &prompt, const QString &,
                                                     const QString &defaultText)
{
    prompts.append(prompt);
    if (m_inputs.empty())
        return defaultText;
    auto reply = m_inputs.front();
    m_inputs.pop_front();
    return reply;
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
