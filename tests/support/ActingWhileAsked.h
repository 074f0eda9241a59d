#pragma once
// A user service that answers as the scripted one does, and runs what another workstation does
// meanwhile as soon as the question that starts with the given text is asked.
#include "platform/ScriptedUserService.h"

#include <QString>

#include <functional>
#include <utility>

namespace kv::test {

class ActingWhileAsked : public ScriptedUserService
{
public:
    explicit ActingWhileAsked(QString question) : question(std::move(question)) {}
    QString question;
    std::function<void()> meanwhile;
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override
    {
        if (meanwhile && text.startsWith(question))
            meanwhile();
        return ScriptedUserService::message(text, icon, buttons, defaultAnswer, title);
    }
};

} // namespace kv::test
