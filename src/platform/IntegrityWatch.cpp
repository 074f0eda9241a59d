/*
 * Checks one database file on a worker thread and hands the result to the owner's thread. start()
 * joins the previous worker before it launches run(), which opens its own connection, publishes it
 * in m_live for cancel() to interrupt, and queues deliver(). The generation and m_pending are
 * touched on the owner's thread alone; m_live is shared under m_liveMutex, the two flags as
 * atomics.
 */
#include "platform/IntegrityWatch.h"

#include "platform/DatabaseImpl.h"
#include "platform/WorkerConnection.h"

#include <QFile>
#include <sqlite3.h>

namespace kv {

IntegrityWatch::IntegrityWatch(QObject *parent) : QObject(parent) {}

IntegrityWatch::~IntegrityWatch()
{
    cancel();
}

void IntegrityWatch::start(const QString &path)
{
    // Joins the old thread first: assigning over a joinable std::thread ends the program.
    cancel();
    m_cancelled = false;
    m_done = false;
    m_pending = true;
    const unsigned generation = ++m_generation;
    m_thread = std::thread([this, path, generation] { run(path, generation); });
}

void IntegrityWatch::cancel()
{
    m_pending = false;
    ++m_generation;   // an outcome already queued is dropped
    // A worker that has finished stays joinable until it is joined here.
    if (!m_thread.joinable())
        return;
    m_cancelled = true;
    detail::interruptUntilDone(m_liveMutex, m_live, m_done);
    m_thread.join();
}

void IntegrityWatch::run(const QString &path, unsigned generation)
{
    Outcome outcome = Outcome::Failed;
    QStringList problems;
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_handler(db, detail::cancellableBusyWait, &m_cancelled);
        // The check compares index keys, so it needs the collation and functions of every connection.
        detail::setupConnection(db);
        {
            std::lock_guard lock(m_liveMutex);
            m_live = db;
        }
        if (!m_cancelled) {
            try {
                problems = detail::quickCheckProblems(db);
                outcome = problems.isEmpty() ? Outcome::Sound : Outcome::Damaged;
            } catch (const DbError &e) {
                if (e.number() == DbErr::Damaged) {
                    outcome = Outcome::Damaged;
                    problems << e.message();
                }
            }
        }
        // Cleared under the lock before the close, so that cancel() cannot interrupt a connection
        // already closed.
        std::lock_guard lock(m_liveMutex);
        m_live = nullptr;
    }
    sqlite3_close_v2(db);
    if (!m_cancelled)
        QMetaObject::invokeMethod(
            this, [this, generation, outcome, problems, path] { deliver(generation, outcome, problems, path); },
            Qt::QueuedConnection);
    m_done = true;
}

void IntegrityWatch::deliver(unsigned generation, Outcome outcome, const QStringList &problems, const QString &path)
{
    // start() and cancel() both move m_generation on, so an event queued before either no longer
    // matches.
    if (generation != m_generation || !m_pending)
        return;
    m_pending = false;
    emit finished(outcome, problems, path);
}

} // namespace kv
