#pragma once
// Moving through a window's fields from the keyboard: Enter and the Left and Right arrows step to
// the next or previous field of the tab order, so that a line is typed without the mouse. Shared by
// the entry window, the date dialog and the goods windows; the option AutoJump switches it on.
#include <functional>

class QWidget;

namespace kv {

class UserService;

// Control: a line edit or an editable combo; KeyCode: the Qt key of a key press, set to 0 when the
// key moved the focus. With autoJump off nothing happens. Enter trims the text first and, on an
// empty text, beeps and keeps the focus. Left at position 0 and Right after the last character,
// both without a selection, step to the previous and next field.
void EntryKeyNavigate(QWidget *Control, int &KeyCode, bool autoJump, UserService *ui = nullptr);

// The field after (or before) control in its window's tab order that can take the focus now.
QWidget *NextTabField(QWidget *control, bool forward);

// EntryKeyNavigate under one setting of AutoJump, as the key handler the small dialogs take.
std::function<void(QWidget *, int &)> FieldKeyNavigator(bool autoJump, UserService *ui);

} // namespace kv
