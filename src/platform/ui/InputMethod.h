#pragma once
// The input method of an entry field: Chinese text goes through the system's input method, codes,
// models and numbers are typed straight into the field. On Linux a field is switched by enabling
// or disabling input-method entry for it; the input method itself stays the user's choice.
class QWidget;

namespace kv {

// 1 when typing into the field goes through the input method, 0 when it does not.
int InputMethodState(const QWidget *hWnd);

// Switches input-method entry of the field (and of an editable combo's line edit) on (bOn 1) or off
// (0) when it differs from what the field has now; a null field is passed over.
void SetIMEState(QWidget *hWnd, int bOn);

} // namespace kv
