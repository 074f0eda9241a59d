#pragma once
// The integrity check of an open account set that its opening left out (the file was closed cleanly
// and nothing wrote it since, see CleanClose.h). It reads the whole file, which takes seconds on a
// large set that is not in the page cache, so it runs after the window is up, on a read-only
// connection of its own in a worker thread: neither the window nor a posting waits for it, and under
// write-ahead logging a reader holds no lock a writer needs. A cancel (the set closes, the program
// ends) interrupts the check and waits for the thread; what a check finds reaches the thread that
// owns the watch through a queued call, never after a cancel.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace kv {

class IntegrityWatch : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Sound,
        Damaged,   // problems lists what the check found
        Failed     // the check could not run (the file vanished, a lock); nothing is known
    };

    explicit IntegrityWatch(QObject *parent = nullptr);
    ~IntegrityWatch() override;   // cancels

    // Checks the file in the background; a check still running is cancelled first.
    void start(const QString &path);
    // Stops a running check and waits for its thread; its outcome is never reported.
    void cancel();
    // A check was started and has not reported or been cancelled.
    bool running() const { return m_pending; }

signals:
    // On the owner's thread, once per check that was not cancelled.
    void finished(kv::IntegrityWatch::Outcome outcome, const QStringList &problems, const QString &path);

private:
    void run(const QString &path, unsigned generation);
    void deliver(unsigned generation, Outcome outcome, const QStringList &problems, const QString &path);

    std::thread m_thread;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_done{true};
    std::mutex m_liveMutex;
    sqlite3 *m_live = nullptr;   // the worker's connection while its check runs
    unsigned m_generation = 0;   // of the current check; an older check's outcome is dropped
    bool m_pending = false;
};

} // namespace kv
