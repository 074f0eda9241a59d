#pragma once
// Moving through a window's fields from the keyboard: Enter and the Left and Right arrows step to
// the next or previous field of the tab order, so that a line is typed without the mouse. Shared by
// the entry window, the search dialog and the goods windows.
#include <QtCore/qnamespace.h>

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

// Document scripts were written against the old run time's key codes (13 Enter, 37 Left, 46
// Delete, 65 "A", 114 F3) and shift states (1 Shift, 2 Ctrl, 4 Alt). These translate a Qt key and
// its modifiers to them and a key code a script left back to a Qt key; a key without an old code
// keeps its Qt value both ways.
int ScriptKeyCode(int qtKey);
int QtKeyFromScript(int keyCode);
int ScriptShiftState(Qt::KeyboardModifiers modifiers);

} // namespace kv
