/*
 * Fills a combo from the database without losing what the user had in it, and selects items by
 * their stored ID. The list is read completely before the combo is touched, so a failed read
 * leaves it unchanged.
 */
#include "entry/ui/EntryCombo.h"

#include "core/ui/FormState.h"
#include "entry/EntryContext.h"
#include "entry/EntryLists.h"
#include "platform/DbError.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kv {

void FillEntryCombo(const EntryContext &ctx, QList<QComboBox *> &ComboFields, int Index, bool bCascade)
{
    if (Index < 0 || Index >= ComboFields.size() || !ComboFields.at(Index))
        return;
    QComboBox *combo = ComboFields.at(Index);
    QStringList narrowing;
    // A missing combo adds an empty text, so that each text keeps the index of its combo.
    for (int i = 0; i < 3 && i < ComboFields.size(); ++i)
        narrowing << (ComboFields.at(i) ? ComboFields.at(i)->currentText() : QString());

    QList<EntryListItem> items;
    try {
        items = ReadEntryList(ctx.db, EntryListQuery(int(ctx.posting.EntryMode), Index, bCascade, narrowing));
    } catch (const DbError &e) {
        ctx.ui.message(e.message(), MsgIcon::Warning);
        return;
    }

    // Taken before clear(), which would also empty the edit text.
    const QString kept = combo->currentText();
    {
        // Clearing and the first added item would each report a selection the user never made.
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const EntryListItem &item : items)
            combo->addItem(item.text, item.datum);
        combo->setCurrentIndex(-1);
    }

    // This runs after the signal blocker has ended, so restoring a selection reaches connected
    // slots, while the refill itself stays silent.
    const int found = kept.isEmpty() ? -1 : FindComboItem(combo, kept);
    if (found >= 0)
        combo->setCurrentIndex(found);
    else if (combo->isEditable())
        combo->setEditText(kept);
    else
        combo->setCurrentIndex(-1);

    if (ctx.settings.AutoSize)
        FitComboDropWidth(combo);
}

void SelectComboByData(QComboBox *Combo, qint32 lData)
{
    if (!Combo || lData == 0)
        return;
    // Items without a datum convert to 0, which the check above has already ruled out as an ID.
    for (int i = 0; i < Combo->count(); ++i) {
        if (Combo->itemData(i).toInt() == lData) {
            // The item itself, not the first item of the same text: two partners may share a name.
            Combo->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace kv
