#pragma once
// The private state of a Database, shared by its Database*.cpp files.
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"

#include <QHash>
#include <chrono>
#include <memory>

namespace kv {

namespace detail {
// Marks the file as open in this process and, through a lock byte the SQLite engine does not use,
// for other processes: shared for an ordinary open, exclusive for an exclusive one.
class Presence
{
public:
    static std::unique_ptr<Presence> acquire(const QString &path, bool exclusive);
    ~Presence();
    Presence(const Presence &) = delete;
    Presence &operator=(const Presence &) = delete;

private:
    Presence(unsigned long long dev, unsigned long long ino) : m_dev(dev), m_ino(ino) {}
    unsigned long long m_dev;
    unsigned long long m_ino;
};

// Registers our collation and functions and sets the pragmas every connection needs.
void setupConnection(sqlite3 *db);
// The page cache and memory map of a connection to the file at path, sized for the file.
void sizeCaches(sqlite3 *db, const QString &path);
// What PRAGMA quick_check finds wrong with the file (empty: sound). Raises DbError when the check
// cannot run to its end (Damaged when SQLite stops at damage, an interrupt, a lock).
QStringList quickCheckProblems(sqlite3 *db);
} // namespace detail

namespace detail {
// A column as the schema declares it (PRAGMA table_info).
struct DeclaredColumn
{
    QString name;
    QString declared;   // the declared type
    int primaryKey = 0;   // its place in the primary key, 0 when outside it
};

struct DeclaredTable
{
    QString name;   // as stored
    QList<DeclaredColumn> columns;
};

// The declared columns of the tables asked for by the name they were asked by, read under one
// schema version. A schema change of any connection moves the version on; a change rolled back
// moves it back, so a rollback forgets the memo as well (a later change could reach the same
// version with another schema).
struct SchemaMemo
{
    qint64 version = -1;
    QHash<QString, DeclaredTable> tables;
    void clear()
    {
        version = -1;
        tables.clear();
    }
};

struct DatabaseState
{
    QString path;
    OpenOptions options;
    QString connectionName;
    QSqlDatabase db;
    sqlite3 *handle = nullptr;
    int depth = 0;
    bool outerSavepoint = false;   // our outermost level nests in a transaction begun by plain SQL
    std::unique_ptr<Presence> presence;
    std::chrono::steady_clock::time_point busyStart;
    // Prepared statements of scalar, firstRow, forEachRow and execAffected, and of the reads of the
    // table metadata, by their text.
    StatementCache statements;
    SchemaMemo schemaMemo;
    // Before and after each change of the schema made through Database (a rollback forgets the
    // memo alone).
    void forgetSchema()
    {
        statements.clear();
        schemaMemo.clear();
    }
    bool checkedAtOpen = false;   // the open ran the integrity check
    bool damageNoted = false;     // found damaged while open: never marked as cleanly closed
};
} // namespace detail

struct Database::Impl : detail::DatabaseState
{
};

} // namespace kv
