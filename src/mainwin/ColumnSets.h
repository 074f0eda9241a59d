#pragma once
// The column sets of the main window's grids: one 系统信息表 row of Type "Item" per item name and
// layout, with one 项目信息表 row per column (caption and field, order, width, alignment, format, shown).
#include "core/SysInfoTable.h"   // ColumnSetID

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kv {

class Database;

// One grid column as a column set describes it.
struct ViewColumn
{
    QString caption;        // 主题: the caption and the field it shows
    QString field;
    int alignment = 0;      // 0 left, 1 right, 2 centre
    QString format;         // empty: none
    int widthTwips = 500;
    bool visible = true;
};

// The item name of a view kind: grid 0 "InItem", "OutItem", "MoveItem", "DumpItem", "GainItem" for
// kinds 0..4 (empty otherwise); any other grid the stock items by kind And 3 ("StoreItem",
// "SeriesItem", "CheckItem", "CompareItem"). Never fails.
QString GoodItemStr(int GoodOper, int TabIndex);

// A stored 宽度 as a grid width: rounded half to even, 500 when below 1, empty or not a number.
int ColumnWidthFromStored(const QVariant &stored);

// The shown columns of a set, in their order. Raises DbError (no set, a missing field).
QList<ViewColumn> ReadColumnSet(Database &db, const QString &layout, const QString &item);

// Matches the stored rows' captions to the grid's columns with a cursor that goes on after each
// match (wrapping), trying each column at most once per row. Per row: the grid column it matched, or
// nothing (the row keeps its width).
QList<std::optional<int>> MatchColumnWidths(const QStringList &rowCaptions, const QStringList &gridCaptions);

// Writes the widths of the grid's columns into the shown rows of the set they came from, in one
// transaction. Raises DbError (no set: nothing written).
void WriteColumnWidths(Database &db, const QString &layout, const QString &item,
                       const QList<ViewColumn> &gridColumns);

} // namespace kv
