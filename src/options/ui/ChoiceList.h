#pragma once
// Lists of this subsystem whose commands act on the line the user picked (the field list of 数据库定制,
// the two column lists of the options' title page): a picked line stays picked until another one is,
// as these lists always behaved. Ctrl+click would otherwise unmark it while it stays the line the
// commands and editors act on, so that 删除字段 or "<-" would take a line the user no longer sees
// picked.
class QListWidget;

namespace kv {

void KeepLineChosen(QListWidget *list);

} // namespace kv
