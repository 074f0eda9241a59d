#pragma once
// The keys of the entry fields: the field-to-field navigation the core shares with the small
// dialogs, and the key codes the document scripts know.
#include "core/ui/FieldNavigation.h"

#include <QtCore/qnamespace.h>

class QKeyEvent;

namespace kv {

// Document scripts were written against the old run time's key codes (13 Enter, 37 Left, 46
// Delete, 65 "A", 114 F3) and shift states (1 Shift, 2 Ctrl, 4 Alt). These translate a Qt key and
// its modifiers to them and a key code a script left back to a Qt key; a key without an old code
// keeps its Qt value both ways.
int ScriptKeyCode(int qtKey);
int QtKeyFromScript(int keyCode);
int ScriptShiftState(Qt::KeyboardModifiers modifiers);

// A character typed with Alt held is an access key that no control of the window took (the field it
// names is hidden, or no control has it): the entry windows neither move on it nor type it. Alt with
// Ctrl is AltGr on some keyboards, which types characters.
bool UnclaimedAccessKey(const QKeyEvent *event);

} // namespace kv
