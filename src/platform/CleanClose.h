#pragma once
// Whether an account set needs its integrity checked when it is opened. The check reads the whole
// file (seconds on a large set when it is not in the page cache), so it runs only when the file may
// have been damaged: after an unclean end (a journal or write-ahead log with content beside it), or
// when anything wrote the file after this program last closed it cleanly. A clean close marks the
// file by the nanoseconds of its modification time, a value derived from the file's size, identity,
// second of modification and SQLite's change counter: any later write sets the modification time
// afresh, so the mark no longer fits. Files on network file systems are always checked.
#include <QString>

namespace kv::detail {

// Marks a file this process has just closed cleanly (no journal or log left beside it). Does
// nothing when the file cannot be marked (read-only medium, not ours).
void markCleanClose(const QString &path);
// Takes the mark away (the file is known to be damaged): its next open checks it.
void forgetCleanClose(const QString &path);
// True when the file still carries the mark of a clean close and nothing lies beside it that an
// unclean end leaves.
bool closedCleanlySinceLastWrite(const QString &path);

} // namespace kv::detail
