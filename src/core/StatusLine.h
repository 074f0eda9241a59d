#pragma once
// The status line's busy and idle texts, the geometry of the zoom effect of small dialogs, and the
// column statistics of a grid.
#include "platform/Currency.h"
#include "platform/FieldDef.h"
#include "platform/UserService.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QVariantList>
#include <optional>

namespace kv {

class Database;
class Recordset;

// The text of the status line's first panel: "待命.." when idle (sStatus empty), sStatus followed by
// "请稍候..." when busy, sStatus as it is otherwise.
QString statusLineText(const QString &sStatus, bool bBusy);
// Writes that text. An empty sStatus also restores the default pointer; the hourglass is the
// caller's to set when its operation starts.
void ShowStatus(UserService &ui, const QString &sStatus, bool bBusy);

// The rectangle one fifth the size of `from`, centred in it, from which a dialog grows.
QRect zoomStartRect(const QRect &from);
// The rectangles that grow from the centre of `dialog` to its full size in nSteps steps.
QList<QRect> explodeRects(const QRect &dialog, int nSteps);

// Column statistics over the values of one column.
struct ColumnStats
{
    bool numeric = false;
    int count = 0;
    int distinct = 0;
    Currency minimum, average, maximum, sum;
};
// Numeric columns count Null as 0; text columns count Null as the empty text and compare values
// without regard to case. Every different value is counted once, 0 and the empty text included.
ColumnStats computeColumnStats(const QVariantList &values, bool numeric);
// The statistics text shown by ShowColTotal (without its heading).
QString columnStatsText(const ColumnStats &stats);
// Whether a field type takes the numeric route of the statistics.
bool isNumericFieldType(FieldType type);

// The same statistics worked out by the database over column `field` of a SELECT (SQLite dialect, values
// bound in order) without reading its rows into memory. Raises DbError.
ColumnStats columnStatsOf(Database &db, const QString &sql, const QVariantList &params, const QString &field,
                          std::optional<FieldType> type = std::nullopt);
// The statistics message of a column: "[sTitle]-"[field]"" and the figures, or the no-data notice for a
// numeric column without rows. sField is the bracketed name.
void ShowColumnStats(UserService &ui, const QString &sTitle, const QString &sField, const ColumnStats &stats);

// Shows the statistics of column sField of rsData (its position is kept). sField comes back
// bracketed ("[" name "]"). type: the field's type; when not given, a column whose stored values are
// all numbers counts as numeric.
void ShowColTotal(UserService &ui, const QString &sTitle, QString &sField, const Recordset &rsData,
                  std::optional<FieldType> type = std::nullopt);

} // namespace kv
