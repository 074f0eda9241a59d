/*
 * Holds the fixed table of entry window openings and derives the window caption from one of its
 * rows.
 */
#include "entry/EntryLaunchers.h"

#include <iterator>

namespace kv {

const EntryLauncher *entryLauncher(int index)
{
    // Being static, the table outlives the call, so callers may keep the returned pointer. A row's
    // position is its index, so reordering rows changes what each caller opens.
    static const EntryLauncher launchers[] = {
        {"OpenInEntry", 0, true, 0, QStringLiteral("入库登记"), true, {}, false},
        {"OpenOutEntry", 1, true, 1, QStringLiteral("出库登记"), true, {}, false},
        {"OpenTransferEntry", 2, true, 2, QStringLiteral("库内调拨"), true, {}, false},
        {"OpenProcessingEntry", 3, true, 3, QStringLiteral("特殊处理"), true, QStringLiteral("相关处理(&R)"), true},
        {"StoreInit", 5, true, -1, QStringLiteral("货品登记"), false, {}, false},
        {"OpenStockQuery", 6, false, -1, QStringLiteral("库存查询"), false, QStringLiteral("下一项(&N)"), false},
    };
    if (index < 0 || index >= int(std::size(launchers)))
        return nullptr;
    return &launchers[index];
}

QString EntryCaption(const EntryLauncher &launcher, int modifyMode)
{
    // With modifyMode 1, row 0 gives "入库登记(修改)" while row 4 stays "货品登记".
    if (launcher.modifyCaption && modifyMode != 0)
        return launcher.caption + QStringLiteral("(修改)");
    return launcher.caption;
}

} // namespace kv
