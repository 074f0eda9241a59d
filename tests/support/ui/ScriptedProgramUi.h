#pragma once
// The running program's own user service, its boxes answered by a test's script: what a window asks
// of the views (a reload) reaches the main window as it does in the running program, and the script
// records it too.
#include "platform/ScriptedUserService.h"
#include "platform/ui/QtUserService.h"

namespace kv::test {

class ScriptedProgramUi : public QtUserService
{
public:
    explicit ScriptedProgramUi(ScriptedUserService &script) : m_script(script) {}
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer def, const QString &title) override
    {
        return m_script.message(text, icon, buttons, def, title);
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &def) override
    {
        return m_script.inputBox(prompt, title, def);
    }
    void beep() override { m_script.beep(); }
    void refreshViews(int which) override
    {
        m_script.refreshViews(which);
        QtUserService::refreshViews(which);
    }

private:
    ScriptedUserService &m_script;
};

} // namespace kv::test
