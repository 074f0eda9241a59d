#pragma once
// The decisions behind the main window's grid events, without the grids: which of the cancel,
// modify and delete commands the current record allows (the cancel time window, kit lines, the
// entry rights), the processed mark of a gain-and-loss row, which columns take an edit or show the
// in-cell editor, and how minutes are counted.
#include "mainwin/CommandMatrix.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kv {

struct MainViewState;

// Minutes from `from` to `to` as minute boundaries crossed (both cut to the minute, then subtracted).
qint64 MinutesCrossed(const QDateTime &from, const QDateTime &to);

// The current row's value of a field; raises DbError 3021 without a current row and 3265 for a field
// the view lacks.
using RowField = std::function<QVariant(const QString &field)>;

// What the record view's reposition decides for 撤消当前登记, 修改当前登记 and 删除当前记录.
struct CancelCommands
{
    bool cancel = false;
    bool modify = false;
    bool remove = false;
    QString warning;   // an unexpected failure to show with the warning icon; empty: nothing to show
};
// The commands for the record view's current record. cancelWindow in minutes. In summary mode every
// command is off: summary rows are no records.
CancelCommands DecideRecordReposition(const MainViewState &state, int cancelWindow, const RightTest &has,
                                      const RowField &field, const QDateTime &now);

// What the stock view's reposition decides in the gain-and-loss view under the stock edit mode.
struct GainLossCommands
{
    bool apply = false;             // false: the view or mode is another; nothing changes
    bool markVisible = false;       // mnuSubModify(5)
    QString markCaption;            // "标记为已处理(&D)" or "标记为未处理(&D)"; empty: unchanged
    bool matchOneEnabled = false;   // mnuSubModify(6)
    bool matchAllTouched = false;   // the failure path also disables mnuSubModify(7)
    QString warning;
};
GainLossCommands DecideStockReposition(const MainViewState &state, const RowField &field);

// Whether a column (by its caption) takes an edit in grid `index`, with the edit mode on.
bool ColumnTakesEdit(int index, const QString &caption);
// Whether a column gets the floating in-cell editor in grid `index` (货位 looks editable but is not).
bool ColumnLooksEditable(int index, const QString &caption);
// The look for a current-cell move: nullopt when nothing changes (same column, or edit mode off);
// true for the floating in-cell editor, false for the dotted cell border.
std::optional<bool> EditorLookAfterMove(const MainViewState &state, int index, int column, int previousColumn,
                                        const QString &caption);

// Errors the reposition passes over without a message.
bool RepositionErrorIsSilent(int number);

} // namespace kv
