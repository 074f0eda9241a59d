#pragma once
// The item a list's commands act on. A click with Ctrl (or Ctrl+Space) takes the selection off the
// current item and leaves it current: an item the list no longer shows as selected is not the one
// the user means, so commands and editors then act on none.

namespace kv {

// For QListWidget and QTreeWidget: their current item while it is selected, else nullptr.
template <class ItemList>
auto *ChosenItem(const ItemList *list)
{
    auto *item = list->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

} // namespace kv
