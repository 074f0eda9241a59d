/*
 * Reads the first row of a statement on a worker thread, through a read-only SQLite connection
 * that the worker opens and closes itself. The worker fills m_row and m_ok, and take() joins it
 * before reading them, so those two need no lock. m_liveMutex guards m_live, the handle through
 * which the destructor can interrupt a running statement.
 */
#include "platform/BackgroundRow.h"

#include "platform/Database.h"
#include "platform/DatabaseImpl.h"
#include "platform/DbError.h"
#include "platform/WorkerConnection.h"

#include <QFile>
#include <sqlite3.h>

namespace kv {

bool BackgroundRow::suits(Database &db)
{
    return sqlite3_get_autocommit(db.handle()) != 0 && db.journalMode() == JournalMode::WriteAhead;
}

// The stamp is taken before the thread starts, so a write landing between the two makes take()
// refuse the row. The thread starts in the body because the flags and mutex that run() uses are
// declared after m_thread and must be constructed first.
BackgroundRow::BackgroundRow(Database &db, const QString &sql)
    : m_sql(sql), m_stamp(detail::changeStamp(db.handle())), m_connection(db.handle())
{
    const QByteArray file = QFile::encodeName(db.path());
    m_thread = std::thread([this, file] { run(file); });
}

BackgroundRow::~BackgroundRow()
{
    if (!m_thread.joinable())
        return;
    // Set before the interrupt: a worker that has not yet begun its statement sees the flag and
    // skips it.
    m_cancelled = true;
    detail::interruptUntilDone(m_liveMutex, m_live, m_done);
    m_thread.join();
}

void BackgroundRow::run(const QByteArray &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_handler(db, detail::cancellableBusyWait, &m_cancelled);
        // The statements of the views use the collation and functions of every connection, and read
        // as many pages as the window's own connection, so they get its cache and memory map too.
        detail::setupConnection(db);
        detail::sizeCaches(db, QFile::decodeName(file));
        {
            std::lock_guard lock(m_liveMutex);
            m_live = db;
        }
        if (!m_cancelled) {
            try {
                detail::Statement statement(db, m_sql);
                if (statement.next())
                    m_row = statement.values();
                m_ok = true;
            } catch (const DbError &) {
                m_row.clear();
            }
        }
        // Withdrawn under the lock before the close, so the destructor cannot interrupt a closed
        // handle.
        std::lock_guard lock(m_liveMutex);
        m_live = nullptr;
    }
    sqlite3_close_v2(db);
    m_done = true;
}

std::optional<QVariantList> BackgroundRow::take(Database &db)
{
    if (m_thread.joinable())
        m_thread.join();
    // Change stamps are compared only when they come from the same connection.
    if (!m_ok || db.handle() != m_connection || detail::changeStamp(db.handle()) != m_stamp)
        return std::nullopt;
    return m_row;
}

} // namespace kv
