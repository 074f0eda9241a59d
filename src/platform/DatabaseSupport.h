#pragma once
// Internals shared by Database*.cpp and Recordset.cpp: statements on the raw connection, the mapping
// of SQLite's failures to DbError, quoting, and the scanner that adds a row key to a SELECT.
#include "platform/DbError.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::detail {

// Prefix of every object of our own: hidden from the user lists like the old engine's system objects.
inline const QString kSystemPrefix = QStringLiteral("MSys");
inline const QString kInfoTable = QStringLiteral("MSysKV_Info");
inline const QString kFieldsTable = QStringLiteral("MSysKV_Fields");
inline const QString kViewsTable = QStringLiteral("MSysKV_Views");
inline const QString kRowKey = QStringLiteral("_RowKey");
inline const QString kRecordsetKey = QStringLiteral("__kv_key");

bool isSystemName(const QString &name);

// The text of an error number, with the name of the object or column it concerns.
QString errorText(int number, const QString &name = {});
DbError makeError(int number, const QString &name = {});
// What a read-only open that meets the unfinished updates of an interrupted writer says (3027).
QString hotJournalReadOnlyText();
// SQLite's (extended) result code and message as the condition the old engine raised.
DbError mapSqliteError(int code, const QString &message);
[[noreturn]] void throwSqlite(sqlite3 *db, int rc);

QString quoteId(const QString &name);
QString quoteLiteral(const QVariant &value);

// Runs one or more statements without parameters.
void execScript(sqlite3 *db, const QString &sql);
// Runs the first statement of sql. When another statement follows it (blanks, semicolons and
// comments do not count) and refuseMore is set, runs nothing and returns false; otherwise the rest
// is never run. Raises DbError.
bool execOneStatement(sqlite3 *db, const QString &sql, bool refuseMore);
// Makes an object again from the definition a file keeps of it in its schema (sqlite_master.sql):
// only the first statement of that text, which must be a CREATE statement. SQLite reads no more of
// it when it loads the schema, so whatever a foreign or crafted file put after it (a change of rows,
// another table, a pragma that makes the connection read-only) is never run. Raises DbError.
void execStoredDefinition(sqlite3 *db, const QString &sql);

// Statements kept prepared on one connection by their text: preparing an INSERT compiles the
// table's triggers into it, and preparing the short reads a posting runs for every line costs more
// than running them. A kept statement is lent to one Statement at a time, which resets it when it
// ends, so no kept statement holds a read open (and with it the file lock) between uses. SQLite
// prepares a kept statement again by itself after a schema change; clear() lets them all go (the
// schema functions call it, so no statement outlives the objects it was made for).
class StatementCache
{
public:
    explicit StatementCache(sqlite3 *db = nullptr) : m_db(db) {}
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    void setConnection(sqlite3 *db);   // clears first
    sqlite3 *connection() const { return m_db; }
    // The kept statement for the text, prepared on its first use, now lent out; nullptr when it is
    // lent already (a use inside another use) or while user SQL is guarded on the connection (its
    // authorizer would be built into the statement). Raises the mapped DbError when it cannot be
    // prepared.
    sqlite3_stmt *lend(const QString &sql);
    // Takes a lent statement back, reset and without bindings; one let go meanwhile is finalized.
    void giveBack(const QString &sql, sqlite3_stmt *stmt);
    // Finalizes every kept statement; those lent out now are finalized when given back.
    void clear();
    int size() const { return int(m_entries.size()); }
    int lentCount() const;

private:
    struct Entry
    {
        sqlite3_stmt *stmt = nullptr;
        bool lent = false;
    };
    sqlite3 *m_db = nullptr;
    QHash<QString, Entry> m_entries;
};

// One prepared statement; every failure raises the mapped DbError.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql, const QVariantList &params = {});
    // Borrows the cache's kept statement for the text (a fresh one when it cannot be lent); it is
    // reset and given back when this ends, also when a step or a bind raises.
    Statement(StatementCache &cache, const QString &sql, const QVariantList &params = {});
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int index, const QVariant &value);   // 1-based
    bool next();                                   // true while there is a row
    void reset();
    int columnCount() const;
    QString columnName(int column) const;
    QString originTable(int column) const;         // the table a column comes from, through views
    QString originColumn(int column) const;
    QVariant value(int column) const;
    QVariantList values() const;                   // every column of the current row
    sqlite3_stmt *raw() const { return m_stmt; }

private:
    void bindAll(const QVariantList &params);   // lets the statement go when a value cannot be bound
    void release();

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    StatementCache *m_cache = nullptr;   // the lender, when borrowed (else the statement is its own)
    QString m_cacheKey;
};

QVariant scalarValue(sqlite3 *db, const QString &sql, const QVariantList &params = {});
// A number that changes whenever this connection or another one has written to the file since it
// was taken: results read before stay good while it stays the same.
qint64 changeStamp(sqlite3 *db);

// The shape of a SELECT as far as writes through it need: where a row key column can be put (right
// after SELECT [ALL]) and the names in table position of its top FROM clause with their qualifiers.
struct SelectSource
{
    QString name;        // as the schema knows it (quotes removed)
    QString qualifier;   // its alias, or the name itself
};
struct SelectShape
{
    bool isSelect = false;
    bool singleRowSource = false;   // each result row is one row of a source: no DISTINCT, GROUP BY, compound
    int keyInsertPos = -1;
    QList<SelectSource> sources;
};
SelectShape scanSelect(const QString &sql);
// The SELECT with "<qualifier of source>.<keyExpr> AS <alias>" as its first column; empty when the
// statement's rows are not single rows of that source or the source is not in its FROM clause.
std::optional<QString> addRowKey(const QString &sql, const QString &source, const QString &keyExpr,
                                 const QString &alias);
// The statement without trailing blanks and semicolons.
QString trimStatement(const QString &sql);
// The statement without its final top-level ORDER BY, for readings that need its rows but not their
// order (a count, a set of keys): an ordered subquery makes SQLite sort every row first. Unchanged
// when a LIMIT or OFFSET follows the order (the order then decides which rows come).
QString withoutFinalOrder(const QString &sql);

} // namespace kv::detail
