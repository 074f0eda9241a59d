#include "platform/ui/QtUserService.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kv {

namespace {

QMessageBox::Icon toQtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonMap { MsgAnswer answer; QMessageBox::StandardButton button; const char *caption; };

const ButtonMap kButtons[] = {
    {MsgAnswer::Ok, QMessageBox::Ok, "确定"},       {MsgAnswer::Cancel, QMessageBox::Cancel, "取消"},
    {MsgAnswer::Yes, QMessageBox::Yes, "是(&Y)"},   {MsgAnswer::No, QMessageBox::No, "否(&N)"},
    {MsgAnswer::Abort, QMessageBox::Abort, "终止(&A)"}, {MsgAnswer::Retry, QMessageBox::Retry, "重试(&R)"},
    {MsgAnswer::Ignore, QMessageBox::Ignore, "忽略(&I)"},
};

QList<MsgAnswer> answersOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return {MsgAnswer::Ok};
    case MsgButtons::OkCancel: return {MsgAnswer::Ok, MsgAnswer::Cancel};
    case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    }
    return {MsgAnswer::Ok};
}

const ButtonMap &mapOf(MsgAnswer a)
{
    for (const auto &m : kButtons)
        if (m.answer == a)
            return m;
    return kButtons[0];
}

// While a box waits for the user the pointer is an arrow, even in the middle of work that shows the
// hourglass; the hourglass comes back when the box is answered.
class ArrowWhileAsking
{
public:
    explicit ArrowWhileAsking(bool waiting) : m_waiting(waiting)
    {
        if (m_waiting)
            QApplication::restoreOverrideCursor();
    }
    ~ArrowWhileAsking()
    {
        if (m_waiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ArrowWhileAsking(const ArrowWhileAsking &) = delete;
    ArrowWhileAsking &operator=(const ArrowWhileAsking &) = delete;

private:
    const bool m_waiting;
};

} // namespace

MsgAnswer QtUserService::message(const QString &text, MsgIcon icon, MsgButtons buttons,
                                 MsgAnswer defaultAnswer, const QString &title)
{
    QMessageBox box(toQtIcon(icon), title.isEmpty() ? defaultTitle : title, text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    // Messages name codes, names and criteria as typed: one that looks like markup is shown as it
    // is written, never taken for formatting.
    box.setTextFormat(Qt::PlainText);
    const auto answers = answersOf(buttons);
    for (MsgAnswer a : answers) {
        QAbstractButton *b = box.addButton(mapOf(a).button);
        b->setText(QString::fromUtf8(mapOf(a).caption));
    }
    // A question that names no default takes its first button, as it was written for; left to Qt,
    // the desktop's button order would decide (GNOME puts 否 first, so Enter would answer No).
    box.setDefaultButton(mapOf(answers.contains(defaultAnswer) ? defaultAnswer : answers.front()).button);
    if (answers.contains(MsgAnswer::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (answers.contains(MsgAnswer::No))
        box.setEscapeButton(QMessageBox::No);
    {
        const ArrowWhileAsking arrow(m_waitCursor);
        box.exec();
    }
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto &m : kButtons)
        if (m.button == clicked)
            return m.answer;
    return answers.contains(MsgAnswer::Cancel) ? MsgAnswer::Cancel : answers.last();
}

std::optional<QString> QtUserService::inputBox(const QString &prompt, const QString &title,
                                               const QString &defaultText)
{
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? defaultTitle : title);
    // Prompts name codes and users as stored: one that looks like markup is shown as it is written,
    // never taken for formatting, and an "&" in one is no access key of the prompt.
    box.setLabelText(QString(prompt).replace(QLatin1Char('&'), QStringLiteral("&&")));
    box.setTextValue(defaultText);
    for (QLabel *label : box.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    const ArrowWhileAsking arrow(m_waitCursor);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void QtUserService::setStatusText(const QString &text) { emit statusTextChanged(text); }

void QtUserService::setWaitCursor(bool busy)
{
    if (busy == m_waitCursor)
        return;
    m_waitCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUserService::beep() { QApplication::beep(); }
void QtUserService::refreshViews(int which) { emit refreshRequested(which); }

} // namespace kv
