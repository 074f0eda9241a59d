#pragma once
// The test double of the user service: records everything shown and answers questions from a queue
// (when the queue is empty, with each box's default button; input boxes with their default text).
#include "platform/UserService.h"
#include <QList>
#include <QStringList>
#include <deque>

namespace kv {

class ScriptedUserService : public UserService
{
public:
    struct Shown
    {
        QString text;
        MsgIcon icon;
        MsgButtons buttons;
        MsgAnswer answer;
        QString title;
    };

    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override;
    void setStatusText(const QString &text) override;
    void setWaitCursor(bool busy) override;
    void beep() override;
    void refreshViews(int which) override;

    // Script the next answers, in order.
    void answer(MsgAnswer a) { m_answers.push_back(a); }
    void answerInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }

    QList<Shown> messages;          // every message box, in order
    QStringList prompts;            // every input-box prompt
    QStringList proposals;          // the text each input box proposed
    QStringList statusHistory;      // every status text set
    QString statusText;             // the last one
    bool waitCursor = false;
    int beeps = 0;
    QList<int> refreshes;

    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void clear() { messages.clear(); prompts.clear(); proposals.clear(); statusHistory.clear(); beeps = 0; refreshes.clear(); }

private:
    std::deque<MsgAnswer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
};

} // namespace kv
