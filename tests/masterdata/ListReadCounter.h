#pragma once
// Counts the statements of a connection that read a table as much as a whole list of it does: a
// statement run once per row moved would make walking through the list grow with the square of its
// length.
#include "platform/Database.h"

#include <QString>
#include <sqlite3.h>

namespace kv::test {

class ListReadCounter
{
public:
    // Counts, while it lives, the statements naming the table that take at least minSteps steps of
    // the database's engine.
    ListReadCounter(Database &db, const QString &table, int minSteps)
        : m_handle(db.handle()), m_table(table), m_minSteps(minSteps)
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &ListReadCounter::profiled, this);
    }
    ~ListReadCounter() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    ListReadCounter(const ListReadCounter &) = delete;
    ListReadCounter &operator=(const ListReadCounter &) = delete;

    int wholeListReads() const { return m_count; }

private:
    static int profiled(unsigned, void *self, void *statement, void *)
    {
        auto *counter = static_cast<ListReadCounter *>(self);
        auto *stmt = static_cast<sqlite3_stmt *>(statement);
        const int steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        if (steps >= counter->m_minSteps && QString::fromUtf8(sqlite3_sql(stmt)).contains(counter->m_table))
            ++counter->m_count;
        return 0;
    }

    sqlite3 *m_handle;
    QString m_table;
    int m_minSteps;
    int m_count = 0;
};

} // namespace kv::test
