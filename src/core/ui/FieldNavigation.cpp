/*
 * Turns Enter, Left and Right in a text field or combo into steps along the window's tab order.
 * EntryKeyNavigate first swaps the inner line edit of an editable combo for the combo, then judges
 * by text, caret and selection whether to step, and NextTabField walks the focus chain to the
 * target. The key code goes by reference: 0 tells the caller that the key is used up, while an
 * unchanged value leaves it to be handled as usual.
 */
#include "core/ui/FieldNavigation.h"

#include "platform/UserService.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace kv {

namespace {

// The field itself: the line edit of an editable combo stands for its combo.
QWidget *fieldOf(QWidget *control)
{
    if (control && qobject_cast<QLineEdit *>(control))
        if (auto *combo = qobject_cast<QComboBox *>(control->parentWidget()))
            return combo;
    return control;
}

// Null for a list-only combo, which EntryKeyNavigate takes as having no caret and no text to trim.
QLineEdit *editOf(QWidget *field)
{
    if (auto *box = qobject_cast<QLineEdit *>(field))
        return box;
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->lineEdit();
    return nullptr;
}

bool takesTabFocus(QWidget *w, QWidget *window)
{
    if (!w || w == window || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window))
        return false;
    // The line edit of a combo is reached through its combo.
    if (qobject_cast<QComboBox *>(w->parentWidget()) && qobject_cast<QLineEdit *>(w))
        return false;
    return w->window() == window;
}

} // namespace

QWidget *NextTabField(QWidget *control, bool forward)
{
    QWidget *field = fieldOf(control);
    if (!field)
        return nullptr;
    QWidget *window = field->window();
    QWidget *w = field;
    // The focus chain is a ring, so coming back to the start means no other field qualifies; the
    // bound ends the walk if the start never turns up again.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == field)
            return nullptr;
        if (takesTabFocus(w, window))
            return w;
    }
    return nullptr;
}

void EntryKeyNavigate(QWidget *Control, int &KeyCode, bool autoJump, UserService *ui)
{
    if (!autoJump || !Control)
        return;
    QWidget *field = fieldOf(Control);
    QLineEdit *edit = editOf(field);
    auto *combo = qobject_cast<QComboBox *>(field);

    auto move = [&](bool forward) {
        if (QWidget *next = NextTabField(field, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // The key is used up even when no other field can take the focus.
        KeyCode = 0;
    };

    if (KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter) {
        QString text = edit ? edit->text() : (combo ? combo->currentText() : QString());
        if (edit && text != text.trimmed()) {
            text = text.trimmed();
            if (combo)
                combo->setEditText(text);
            else
                edit->setText(text);
        }
        // Blanks alone count as empty, since the text is already trimmed here. KeyCode stays as it
        // was, so the caller still sees the Enter.
        if (text.isEmpty()) {
            if (ui)
                ui->beep();
            else
                QApplication::beep();
            QCoreApplication::processEvents();
            return;
        }
        move(true);
        return;
    }
    if (KeyCode == Qt::Key_Left) {
        // A list-only combo has no caret: Left always steps back.
        if (!edit || (edit->cursorPosition() == 0 && !edit->hasSelectedText()))
            move(false);
        return;
    }
    if (KeyCode == Qt::Key_Right) {
        if (!edit || (edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText()))
            move(true);
        return;
    }
}

std::function<void(QWidget *, int &)> FieldKeyNavigator(bool autoJump, UserService *ui)
{
    return [autoJump, ui](QWidget *control, int &key) { EntryKeyNavigate(control, key, autoJump, ui); };
}

} // namespace kv
