#pragma once
// The database side of the ad hoc query road: the table list, dropping objects by name, the
// temporary views the builder reads the master tables through, and running a typed statement
// under the user-SQL rules.
#include "platform/DbError.h"
#include "platform/FieldDef.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <optional>
#include <QStringList>

namespace kv {

class Database;
class UserService;
struct WorkingSettings;

// The text of the ad hoc statement whose result is shown: set by the query road, narrowed by the
// result window's filters.
QString &CurrentSQL();

// The ORDER BY statement of a sort: statement without its own ORDER BY (or trailing ";"), then the
// list. Each item of `typed` ("col [ASC|DESC]", ","-separated) becomes "expression ORDER", the
// expression being what the statement's alias stands for. A statement limited to its first rows
// (TOP) is sorted from outside, by the result's column names, so that it keeps its rows. Only the result's columns (plain or in
// brackets), or the expression the statement names one of them for (as a sort list written here
// holds it), may be named: anything else gives an empty list and the offending item in *bad.
// With outside, every statement is sorted from outside, by the result's column names: the way to sort
// a column the statement works out without naming it (Count(*), 入库单价*2), whose name is the
// result's alone. The list is parted at commas outside brackets: [数量,单价] is one column.
QString SortList(const QString &statement, const QString &typed, const QStringList &columns, QString *bad = nullptr,
                 bool outside = false);
QString SortedStatement(const QString &statement, const QString &sortList, bool outside = false);
// The result column a typed sort list sorts by first, as the result names it (brackets taken off, or
// named by what the statement works it out as); empty when its first item names no column of the result.
QString LeadingSortColumn(const QString &typed, const QStringList &columns, const QString &statement = {});

// Table-list item data: a table's index, or one of these for a saved query.
constexpr int kBuiltInQuery = -1;
constexpr int kUserQuery = -2;

// The saved queries the program itself makes and keeps up to date.
QStringList BuiltInQueryNames();
// The temporary views of the query road (qdfTmp1, qdfTmp2, qdf_Tmp, qdf_Tmp<n>): private to one
// connection, never listed and never offered for deletion.
bool IsReservedQueryName(const QString &name);

struct TableListEntry
{
    QString text;
    int data = 0;
};

// The tables whose display names are among includeNames (";"-separated), then, when asked, the
// saved queries marked built-in or user. A failure is shown and ends the list.
QList<TableListEntry> LoadTableList(Database &db, bool includeQueries, bool includeSystem, const QString &includeNames,
                                    const WorkingSettings &settings, UserService &ui);

// "发生错误:" with the error's text and number; resets the status line first.
void ShowQueryError(UserService &ui, int number, const QString &description);
void ShowQueryError(UserService &ui, const DbError &error);

// Removes a table or saved query of that name (any letter case) before the caller makes a new one.
// True when an object of the name still exists afterwards (the user said No, deletion was not
// allowed, or it failed).
bool DropTableOrQuery(const QString &name, bool silent, Database &db, bool allowDelete, UserService &ui);

// Reads the three master tables through temporary views "qdf_Tmp<index>"; the rewritten statement,
// or an empty text after a failure (shown). A statement that changes rows (UPDATE, DELETE, INSERT)
// is returned unchanged: it writes the tables themselves.
QString MapVirtualTables(Database &db, const QString &sql, const WorkingSettings &settings, UserService &ui);
// The statement with every master table it reads replaced by the table's view written out under the
// table's name, so that it reads the columns the query window offers for the table (客户信息表.供货客户)
// without the temporary views of a run: the form a statement is saved in when it cannot be saved over
// the plain tables. Empty when there is nothing to replace or a view cannot be had.
QString InlineMasterViews(Database &db, const QString &sql, const WorkingSettings &settings, UserService &ui);
// Drops every temporary view of the query road on this connection.
void DropTempQueries(Database &db, UserService &ui);
// Creates (replacing) a temporary view over a statement of the old dialect.
void CreateTempView(Database &db, const QString &name, const QString &legacySelect);

// A saved user query: refused (false, with a message) for the name of a table, a built-in query or a
// reserved name, and for a name with a character it could not be read back by (. [ ]); an existing
// user query of the name is replaced after the user agrees. A failure shows the database's
// description (exclamation icon).
bool SaveUserQuery(Database &db, const QString &name, const QString &legacySelect, UserService &ui);
// Deletes a user query after asking; never a table or a built-in query. A failure (the query gone
// meanwhile included) shows the database's description (exclamation icon).
bool DeleteUserQuery(Database &db, const QString &name, UserService &ui);

// Whether a statement returns rows (false: it changes data or the schema). Raises DbError for a
// statement that does not compile or that the user-SQL rules refuse.
bool ReturnsRows(Database &db, const QString &legacySql);

// A result whose rows are the rows of one stored table, one by one, so that the result window can
// edit and delete them by row key: one SELECT over one table, every result column a column of it,
// nothing grouping, merging, joining or repeating rows; never the program's own tables or 系统信息表,
// which user SQL may not change. sql is the statement in SQLite's dialect with the table's row key
// added as the hidden column "_RowKey".
struct KeyedResult
{
    QString table;
    QString sql;
};
std::optional<KeyedResult> EditableResult(Database &db, const QString &legacySql);

// Runs a statement that changes data in one transaction under the writer lock; the rows affected.
int RunActionStatement(Database &db, const QString &legacySql, UserService &ui);

// One typed statement run for a user: rows to show, or a change reported with its row count. A
// change runs only when mayChange (the user holds the right to change the data structure); anyone
// else is refused and the file stays as it was. Failures and refusals are shown here.
struct QueryOutcome
{
    enum Kind { Rows, Changed, Refused, Failed } kind = Failed;
    QSqlQuery rows;
    int affected = 0;
};
QueryOutcome ExecuteUserQuery(Database &db, const QString &legacySql, bool mayChange, UserService &ui);

// Whether a statement that would change data was refused, with the user's message, because the user
// may not change data by statement. A statement that does not compile is not refused here: its run
// reports it.
bool RefusesChangeWithoutRight(Database &db, const QString &legacySql, bool mayChange, UserService &ui);

// The columns of a statement's result with the type each holds: the stored type of the table column
// it comes from, else what its first value is. A column the statement works out over rows that hold
// no value of it yet (an empty table) has no type to tell: it is marked unknown and counts as text.
struct ResultField
{
    QString name;
    FieldType type = FieldType::Text;
    bool known = true;
};
QList<ResultField> ResultFields(Database &db, const QString &legacySql);

// The literal of a filter value for a field type: '…' with apostrophes doubled for text, #MM-DD-YYYY
// HH:MM:SS# for dates, the number or True/False as typed otherwise. A value that is no literal of
// the type gives an empty text and the reason in *error.
QString FilterLiteral(FieldType type, const QString &value, QString *error);
// Whether an expression is one sum and nothing more (Sum(…), not Sum(…) & ' 元'). The amounts a sum
// adds are held to four decimals, but it adds them in floating point, where 0.1 + 0.2 is no 0.3: the
// filter lists such a sum as the amount it stands for, CCur(…), as the views compare it.
bool IsSumExpression(const QString &expression);
// A value of the rows as a value list offers it: a number in the decimals the user writes it with
// (2500000, not 2.5e+06), unless only the full form holds it exactly (a floating sum such as
// 0.30000000000000004), which a condition must name to find its row.
QString ListedValueText(const QVariant &value);
// One condition: "reference IS Null" for the operator "Is", else "reference op literal".
QString FilterCondition(const QString &reference, const QString &op, const QString &literal);

} // namespace kv
