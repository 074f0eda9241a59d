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
    // Prepared statements of execAffected and scalar by their text: preparing an INSERT compiles
    // the table's triggers into it, which costs more than running it.
    QHash<QString, sqlite3_stmt *> statements;
    bool checkedAtOpen = false;   // the open ran the integrity check
    bool damageNoted = false;     // found damaged while open: never marked as cleanly closed
};
} // namespace detail

struct Database::Impl : detail::DatabaseState
{
};

} // namespace kv
