/*
 * Makes up temporary names, deletes what was written under them unless kept, and flushes files and
 * folders through one open-and-fsync helper.
 */
#include "maintenance/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

bool syncPath(const QString &path, int flags)
{
    // Read-only is enough for fsync, and a folder cannot be opened for writing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

// Only the name is made here, no file: stem "set" gives ".set-" plus 12 hexadecimal digits plus
// ".tmp".
TempPath::TempPath(const QString &folder, const QString &stem)
    : m_path(QDir(folder).filePath(
          QStringLiteral(".%1-%2.tmp").arg(stem, QUuid::createUuid().toString(QUuid::Id128).left(12))))
{
}

TempPath::~TempPath()
{
    if (m_kept)
        return;
    // The empty suffix is the file itself; removing one that does not exist merely returns false.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(suffix));
}

bool syncFile(const QString &path)
{
    return syncPath(path, 0);
}

bool syncFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail when the path is not a folder.
    return syncPath(folder, O_DIRECTORY);
}

} // namespace kv
