#pragma once
// Filling the entry window's combos from the account set, and choosing a combo's item by the record
// ID it carries.
#include <QList>

class QComboBox;

namespace kv {

struct EntryContext;

// Refills combo Index (0 to 7) of ComboFields with its list for the context's EntryMode, narrowed by
// the texts of combos 0 to 2 when bCascade. The text the combo held stays selected when an item
// begins with it (letter case ignored; an empty text matches nothing); otherwise the typed text is
// kept (list-only combo 7: no selection). Selecting by program raises the combo's selection signals.
// Widens the drop-down under AutoSize. A failure is shown with the warning icon and leaves the combo
// as it was.
void FillEntryCombo(const EntryContext &ctx, QList<QComboBox *> &ComboFields, int Index, bool bCascade);

// Chooses the first item whose datum is lData; 0, or an ID no item carries, changes nothing.
void SelectComboByData(QComboBox *Combo, qint32 lData);

} // namespace kv
