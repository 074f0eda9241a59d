/*
 * Lets a worker's wait for a database lock end early on a cancel, and lets its owner keep
 * interrupting until it finishes.
 */
#include "platform/WorkerConnection.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace kv::detail {

int cancellableBusyWait(void *cancelled, int count)
{
    // 400 waits of 5 ms make the two seconds; returning 0 ends SQLite's retries.
    if (static_cast<std::atomic<bool> *>(cancelled)->load() || count >= 400)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 1;
}

void interruptUntilDone(std::mutex &liveMutex, sqlite3 *const &live, const std::atomic<bool> &done)
{
    while (!done) {
        {
            std::lock_guard lock(liveMutex);
            if (live)
                sqlite3_interrupt(live);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace kv::detail
