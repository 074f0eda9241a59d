#pragma once
// Enter on a push button that has the focus presses that button, as on the desktop the windows were
// drawn for. Qt leaves the key to the dialog's default button unless the focused button takes the
// default role itself, so Enter on a focused 取消 or 关闭 would press the dialog's OK button.
class QApplication;

namespace kv {

// Installs the rule for every window of the application.
void PressFocusedButtonsOnEnter(QApplication &app);

} // namespace kv
