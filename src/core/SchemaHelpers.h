#pragma once
// Helpers that work on the table definitions of an account set rather than on its rows: the one-time
// conversion of floating-point columns to Currency, appending a column, building the column list or
// SELECT of a table, testing for a column, and two readers of the working settings.
#include "platform/FieldDef.h"

#include <QString>
#include <QStringList>

namespace kv {

class Database;
class UserService;
struct WorkingSettings;

// The column attribute bit of an auto-increment column, as the old engine numbered it.
constexpr int kAutoIncrementAttribute = 16;

// Converts every Single and Double column of every table to Currency (values rounded to four
// decimals, half to even; the column keeps its name, its indexes and moves to the end of its table),
// in one transaction. Returns the number of converted columns, or -1 when it failed and was rolled back
// (no message). Rows of quantity 0 are kept: the posting engine makes them on purpose.
int CurrencizeFields(Database &db, UserService &ui);

// Appends the column name of type (the old engine's type code) to table: at ordinal (below 0: last),
// auto-increment when attributes has bit 16, of size bytes (below 0: the default). Returns 1 when the
// column was appended or already existed (no message), 0 after showing the failure. The saved
// queries over the table are made again by the database layer in the same transaction.
int AddTableField(Database &db, UserService &ui, const QString &table, const QString &name,
                  FieldType type, int ordinal = -1, int attributes = 0, int size = -1);

// The column list of table: the lead columns (";"-separated, "name" or "name AS alias") followed by
// every other column of the table, in its order, that no exclude entry matches (";"-separated; an
// entry with "*" is a wildcard pattern, any other a name; both without regard to case). With qualify
// every entry gets "table." before it. With full, the result is "SELECT list FROM table[ WHERE
// criteria];". leadColumns comes back as the complete ";"-separated list without table prefixes.
// A failure is shown with the warning icon and what was built so far is returned.
QString BuildSelectSQL(const QString &table, QString &leadColumns, const QString &excludes, bool full,
                       Database &db, UserService &ui, bool qualify = false, const QString &criteria = {});

// True when db has a table (not a saved query) named table with a column named field; false also
// when db is null or anything fails. Names are compared without regard to case.
bool FieldExists(Database *db, const QString &table, const QString &field);

// The SQL test that a yes/no column (given as it is written in a statement) is set, as the stored
// values are read: a number other than 0, or the word True in any letter case. Older account sets
// and other tools also hold -1 and the words True and False; the word False, another word and an
// empty value are not set.
QString YesSql(const QString &column);

// The conditions that a kit mark (a column given as it is written in a statement) marks plain goods,
// or a kit, read as the posting reads the mark: as a yes/no, so -1 or the word True is a kit and 0,
// the word False or nothing is plain goods. Both dialects read them, so the record views' data filter,
// the bills' registers and the summaries' joins take their lines alike.
QString PlainGoodsSql(const QString &column);
QString KitGoodsSql(const QString &column);

// The SQL test that a text column holds a text bound twice, where an empty text also meets a column
// left Null, as other tools and earlier builds store a text left empty. Bind TextOrNullBound(text)
// to both places: a null string would bind as Null, which equals nothing.
QString TextOrNullSql(const QString &column);
QString TextOrNullBound(const QString &text);

// Part column (0 name, 1 default goods column, 2 save flag) of every user-field definition of record
// kind 0..3, in their order; an item without that part, or a negative column, gives an empty text.
// Another kind, or a kind without definitions, gives an empty list.
QStringList ActionExColumn(const WorkingSettings &settings, int kind, int column);

// The layout name of the column sets of the current view: with summaryMode 0 by mapMode (0 "Normal",
// 1 "Good", 2 "Position"), else by summaryMode (1 "KindGroup", 2 "NameGroup", 3 "TypeGroup"); any
// other value gives an empty text.
QString CurrentItemDemo(int summaryMode, int mapMode);

} // namespace kv
