#include "maintenance/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

void syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

TempPath::TempPath(const QString &folder, const QString &stem)
    : m_path(QDir(folder).filePath(
          QStringLiteral(".%1-%2.tmp").arg(stem, QUuid::createUuid().toString(QUuid::Id128).left(12))))
{
}

TempPath::~TempPath()
{
    if (m_kept)
        return;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(suffix));
}

void syncFile(const QString &path)
{
    syncPath(path, 0);
}

void syncFolder(const QString &folder)
{
    syncPath(folder, O_DIRECTORY);
}

} // namespace kv
