#pragma once
// One read-only statement of an open file run on a worker thread over a connection of its own, so
// that a long count runs beside the window's thread (and beside other counts) instead of after it.
// The row is handed over only while nothing has been written to the file since the statement was
// started; otherwise, and on any failure, the caller runs the statement itself on its connection,
// which reports what is wrong as it always did.
#include <QString>
#include <QVariantList>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

namespace kv {

class Database;

class BackgroundRow
{
public:
    // Starts at once on the file of db (which must be open), whose change stamp is taken now.
    BackgroundRow(Database &db, const QString &sql);
    // Stops a running statement and waits for the worker.
    ~BackgroundRow();
    BackgroundRow(const BackgroundRow &) = delete;
    BackgroundRow &operator=(const BackgroundRow &) = delete;

    QString sql() const { return m_sql; }
    // Waits for the worker. The first row's values when the worker read them and db (the same
    // connection as at the start) has seen no write to the file since, by any connection; nothing
    // otherwise. An empty list when the statement gave no row.
    std::optional<QVariantList> take(Database &db);

    // Whether a background read may stand in for db's own: the file is local and in write-ahead
    // mode (a reader then holds no writer back) and db has no transaction open (whose rows another
    // connection would not see).
    static bool suits(Database &db);

private:
    void run(const QByteArray &file);

    QString m_sql;
    qint64 m_stamp = 0;
    sqlite3 *m_connection = nullptr;   // of the database given at the start, for its stamp
    std::thread m_thread;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_done{false};
    std::mutex m_liveMutex;
    sqlite3 *m_live = nullptr;   // the worker's connection while it reads
    bool m_ok = false;
    QVariantList m_row;
};

} // namespace kv
