#pragma once
// The column sets of the main views as the options dialog edits them: which columns of a view are
// shown (display titles) or printed (report titles), and in which order.
#include <QString>
#include <QStringList>

namespace kv {

class Database;
struct MainViewState;

// The set key of list position 0..8 (InItem .. CompareItem) and the layout name of a layout button
// 0..2, plain or summary (Normal, Good, Position / KindGroup, NameGroup, TypeGroup).
QString ColumnSetKey(int tab);
QString ColumnLayoutName(int view, bool gather);

struct TitleLists
{
    qint64 setNumber = 0;       // 0: the account set has no such set
    QStringList selected;       // the columns shown, in order
    QStringList available;      // the other columns of the view, "ID" columns left out
};

// Reads the set of tab, layout and title kind and the columns its view query offers (the record
// views for the current period of view) into lists. Raises DbError, and lists keeps what was read:
// the set and its shown columns are read before the view query, so a view that cannot be opened (a
// stock check's, while none runs) still leaves the stored columns to show.
void LoadTitleLists(Database &db, int tab, int view, bool gather, bool report, const MainViewState &state,
                    TitleLists &lists);

// The titles the out-party's columns carry under either application mode.
const QStringList &OutPartyTitles();
// The title a column of the out-party carries under the application mode's word ("领料" or "提货"):
// 领料人 and 提货人 become word + "人", 领料单位 and 提货单位 word + "单位"; any other title stays.
// A change of the mode renames the stored titles so.
QString OutPartyTitle(const QString &title, const QString &word);

// Stores selected as the shown columns of the set, in one transaction: the rows of the listed
// columns become visible in list order, the others invisible after them, and new rows are added
// for columns without one. A set the account set lacks is made, so the columns are stored where the
// main view reads them; setNumber receives its number. Raises DbError; nothing is stored then.
void SaveTitleLayout(Database &db, int tab, int view, bool gather, bool report, qint64 &setNumber,
                     const QStringList &selected);

} // namespace kv
