#pragma once
// What the workers that read an account set on a connection of their own share: a busy wait that
// gives up on a cancel, and the owner's stop, which interrupts the worker's statement until it is done.
#include <atomic>
#include <mutex>

struct sqlite3;

namespace kv::detail {

// The busy handler of a worker's connection (its argument is the worker's std::atomic<bool> cancel
// flag): waits for a lock another connection holds for up to two seconds, but not past a cancel.
int cancellableBusyWait(void *cancelled, int count);

// Called by the owner once the cancel flag is set. An interrupt reaches only a statement that runs, so
// it is repeated on the worker's live connection (guarded by liveMutex) until the worker is done.
void interruptUntilDone(std::mutex &liveMutex, sqlite3 *const &live, const std::atomic<bool> &done);

} // namespace kv::detail
