#pragma once
// How the engine and the windows reach the user: message boxes, questions, input boxes, the status
// line, the wait cursor and view refreshes. The program answers with Qt dialogs (QtUserService);
// tests answer with ScriptedUserService, which records every message and replies from a script.
#include <QString>
#include <optional>

namespace kv {

enum class MsgIcon { None, Information, Warning, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgAnswer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

class UserService
{
public:
    virtual ~UserService() = default;

    // A message box; defaultAnswer is the button that Enter presses. Returns the button chosen.
    virtual MsgAnswer message(const QString &text, MsgIcon icon = MsgIcon::None,
                              MsgButtons buttons = MsgButtons::Ok,
                              MsgAnswer defaultAnswer = MsgAnswer::Ok, const QString &title = {}) = 0;
    // An input box; std::nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title = {},
                                            const QString &defaultText = {}) = 0;
    // The first panel of the status line, exactly as given.
    virtual void setStatusText(const QString &text) = 0;
    virtual void setWaitCursor(bool busy) = 0;
    virtual void beep() = 0;
    // Asks the open views to reload: 0 the record view, 1 the stock view, 3 both.
    virtual void refreshViews(int which) = 0;

    // Shorthands.
    void info(const QString &text) { message(text, MsgIcon::Information); }
    void warn(const QString &text) { message(text, MsgIcon::Warning); }
    void error(const QString &text) { message(text, MsgIcon::Critical); }
    // Yes/No question; true for Yes. defaultNo where data could be lost.
    bool askYesNo(const QString &text, bool defaultNo = true, MsgIcon icon = MsgIcon::Question)
    {
        return message(text, icon, MsgButtons::YesNo, defaultNo ? MsgAnswer::No : MsgAnswer::Yes)
               == MsgAnswer::Yes;
    }
};

} // namespace kv
