#pragma once
// Small shared lookups of one record: ID <-> code or name of a goods item, partner or employee (with
// further columns of that row), the "find" command of every grid, the state of a key, and whether a
// table has a row referring to a number.
#include "platform/FieldDef.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>

namespace kv {

class Database;
class Recordset;
class UserService;

// --- GetInfo ---

struct GetInfoRequest
{
    int InfoStyle = 0;     // 0 goods (货品信息表), 1 partners (客户信息表), 2 employees (雇员信息表)
    QVariant Key;          // an ID (act styles 0, 1) or a code or name (act styles 2, 3)
    int ActStyle = 0;      // 0 ID -> code/name, 1 ID -> columns, 2 code/name -> ID, 3 code/name -> columns
    QString FieldList;     // act styles 1 and 3: columns separated by ";" or ","; comes back with ","
    bool Silent = false;   // errors are not shown
};

// The looked-up value (act styles 0, 2), or the values of the field list joined by ";" (a Null adds
// nothing after its ";"); an empty text after an error, which is shown with the warning icon unless
// the request is silent. The key is bound, never spliced into the statement; a missing (Null) key
// matches no row ("None Record!").
QVariant GetInfo(GetInfoRequest &request, Database &db, UserService &ui);

// --- IsKeyDown ---

// Virtual key codes of the old platform that the program asks about.
constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;

// The state of all 256 virtual keys at once, one byte each (bit 128: held down; bit 1: toggled on).
class KeyboardState
{
public:
    virtual ~KeyboardState() = default;
    // std::nullopt when the state cannot be read.
    virtual std::optional<std::array<std::uint8_t, 256>> read() const = 0;
};

// True when the key is held down, whatever its toggle state; false when the state cannot be read.
bool IsKeyDown(int virtualKey, const KeyboardState &keyboard);

// --- FindRecord ---

// The column and text of the last search, shared by every grid for the whole run.
struct LastSearch
{
    QString column;   // "[" data field "]"
    QString text;
};

// The one last search of the run: F3 in any grid (the main window's views, the goods, partner and
// kit windows, the user tables, the pickers) goes on with the search last asked for in any of them.
LastSearch &ProgramLastSearch();

// The rows a grid shows, as FindRecord moves through them.
class FindRecordTarget
{
public:
    enum class Find { First, Next, Previous, Last };
    virtual ~FindRecordTarget() = default;
    virtual bool isEmpty() const = 0;
    // 0-based position of the current row; -1 when there is none.
    virtual int absolutePosition() const = 0;
    // The current row's value of a field; Null without a current row.
    virtual QVariant value(const QString &field) const = 0;
    // The engine type of the column behind a field (Text decides how the search text is matched).
    virtual FieldType fieldType(const QString &field) const = 0;
    // Moves to the first, next, previous or last row matching an old-dialect criterion; false (and
    // no move) when none matches. Raises DbError for a criterion the database rejects.
    virtual bool find(Find which, const QString &criterion) = 0;
};

// The find command of a grid: asks for a search text (wildcards * ? # [..] allowed) unless findAgain,
// and moves to the first/last (a new text) or next/previous (the same text again) row whose column
// dataField matches, offering to start again from the beginning when it runs out. Searches backward
// when `backward` is set or Ctrl is held. Messages and questions go through ui.
void FindRecord(const QString &titlePrefix, FindRecordTarget &records, const QString &dataField,
                const QString &caption, bool findAgain, bool &backward, LastSearch &lastSearch,
                UserService &ui, const KeyboardState &keyboard);

// The engine type of result column `field` of a SELECT (SQLite dialect): the type of the table column
// it comes from, through views; std::nullopt for a computed column or an unknown name.
std::optional<FieldType> ResultFieldType(Database &db, const QString &selectSql, const QVariantList &params,
                                         const QString &field);

// FindRecord over a Recordset opened on selectSql.
class RecordsetFindTarget : public FindRecordTarget
{
public:
    RecordsetFindTarget(Database &db, Recordset &records, QString selectSql, QVariantList params = {});
    bool isEmpty() const override;
    int absolutePosition() const override;
    QVariant value(const QString &field) const override;
    FieldType fieldType(const QString &field) const override;
    bool find(Find which, const QString &criterion) override;

private:
    Database &m_db;
    Recordset &m_records;
    QString m_sql;
    QVariantList m_params;
};

// --- RecordExists ---

// 1 when table has a row whose column equals value, else 0. An unknown table or column is shown with
// the warning icon and gives 0.
int RecordExists(Database &db, UserService &ui, const QString &table, const QString &column, qint64 value);

} // namespace kv
