/*
 * Hashes a database file's stat data and SQLite change counter into a number, stores it as the
 * nanoseconds of the file's modification time, and later recomputes it to see whether it still
 * fits. The file itself carries all the state, so the answer survives a restart. Marking belongs
 * after the last connection has closed, since any later write replaces the time.
 */
#include "platform/CleanClose.h"

#include "platform/Database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>

namespace kv::detail {

namespace {

constexpr long kNanosPerSecond = 1000000000L;

bool leftoversBeside(const QString &path)
{
    for (const char *suffix : {"-wal", "-journal"}) {
        const QFileInfo left(path + QLatin1String(suffix));
        // An empty log or journal holds nothing to recover, so a "-wal" of 0 bytes does not count.
        if (left.exists() && left.size() > 0)
            return true;
    }
    return false;
}

// SQLite's file change counter (header bytes 24..27); -1 when the header cannot be read.
qint64 changeCounter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(28);
    if (header.size() < 28)
        return -1;
    // The unsigned 32-bit value is widened to 64 bits, so even the largest counter stays distinct
    // from the -1 of a failed read.
    return qFromBigEndian<quint32>(header.constData() + 24);
}

// The nanoseconds are left out of the hash because the mark replaces them; with them in it, the
// check could not reproduce the value. The colons keep device 1, inode 23 apart from device 12,
// inode 3.
long markFor(const struct stat &st, qint64 counter)
{
    QByteArray text = QByteArrayLiteral("kv-clean-close:");
    text += QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino)) + ':'
            + QByteArray::number(qlonglong(st.st_size)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec))
            + ':' + QByteArray::number(counter);
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    // The remainder lies in 0..999999999, the range a nanosecond field accepts.
    return long(qFromBigEndian<quint64>(digest.constData()) % quint64(kNanosPerSecond));
}

bool statOf(const QString &path, struct stat *st)
{
    return ::stat(QFile::encodeName(path).constData(), st) == 0 && S_ISREG(st->st_mode);
}

} // namespace

void markCleanClose(const QString &path)
{
    struct stat st {};
    if (isOnNetworkFileSystem(path) || leftoversBeside(path) || !statOf(path, &st))
        return;
    const qint64 counter = changeCounter(path);
    if (counter < 0)
        return;
    // Only the nanoseconds change, so the time of the last write stays within the same second.
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // This second went into the hash, so storing another would make the mark fail its own check.
    times[1].tv_sec = st.st_mtim.tv_sec;
    times[1].tv_nsec = markFor(st, counter);
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

void forgetCleanClose(const QString &path)
{
    // A new modification time no longer fits the mark.
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = 0;
    // With UTIME_NOW the system sets the current time and ignores tv_sec.
    times[1].tv_nsec = UTIME_NOW;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

bool closedCleanlySinceLastWrite(const QString &path)
{
    struct stat st {};
    if (isOnNetworkFileSystem(path) || leftoversBeside(path) || !statOf(path, &st))
        return false;
    const qint64 counter = changeCounter(path);
    // Doubt leads to false, and so to a check: an unreadable header gives -1, and a file system
    // with coarser times loses the mark.
    return counter >= 0 && st.st_mtim.tv_nsec == markFor(st, counter);
}

} // namespace kv::detail
