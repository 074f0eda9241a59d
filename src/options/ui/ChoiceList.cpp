/*
 * Reselects the current line whenever a selection change leaves none; the signal this raises finds
 * one selected and stops.
 */
#include "options/ui/ChoiceList.h"

#include <QListWidget>

namespace kv {

void KeepLineChosen(QListWidget *list)
{
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] {
        QListWidgetItem *current = list->currentItem();
        if (current && list->selectedItems().isEmpty())
            current->setSelected(true);
    });
}

} // namespace kv
