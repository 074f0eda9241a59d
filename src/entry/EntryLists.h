#pragma once
// The lists of the entry window's combos: which rows of the account set each combo offers in each
// entry mode, plainly or narrowed by the texts chosen before it (类别 -> 名称 -> 型号 -> 货位).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

class Database;

// One list query; its values are bound, never written into the statement.
struct EntryListSource
{
    QString sql;
    QVariantList params;
};

// One list item: the text shown and the record ID it stands for (0 for one-column lists).
struct EntryListItem
{
    QString text;
    qint32 datum = 0;
};

// The goods source of an entry mode: 货品信息表 in stock-in (0) and goods registration (5), the
// stock-quantity view 库存数量表 in every other mode.
QString EntryGoodsSource(int entryMode);

// The query behind combo index (0 to 7) in entryMode. bCascade narrows the lists of combos 1, 2 and
// 3 by narrowing (the texts of combos 0, 1 and 2). Combos 5 and 6 have lists in modes 0 to 3 only;
// another index or mode gives an empty statement.
EntryListSource EntryListQuery(int entryMode, int index, bool bCascade, const QStringList &narrowing);

// Reads the list in the order the database yields it: the first column as text (NULL as ""), the
// second, when there is one, as the item's datum. Raises DbError.
QList<EntryListItem> ReadEntryList(Database &db, const EntryListSource &source);

} // namespace kv
