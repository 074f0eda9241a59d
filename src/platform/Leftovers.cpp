/*
 * Marks entries in use with an flock on an open descriptor and removes old entries whose lock can
 * be had. InUseMark owns its descriptor and passes it on when moved; removeLeftovers opens another
 * for each candidate, so that its lock conflicts with a mark even in the same process.
 */
#include "platform/Leftovers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv {

namespace {

int openForMark(const QString &path)
{
    // O_NOFOLLOW refuses a path whose last part is a link, and O_CLOEXEC keeps a started program
    // from holding the lock on.
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

} // namespace

InUseMark::InUseMark(const QString &path) : m_fd(openForMark(path))
{
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX);
}

InUseMark &InUseMark::operator=(InUseMark &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void InUseMark::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void removeLeftovers(const QString &folder, QDir::Filters kinds, const std::function<bool(const QString &name)> &isLeftover)
{
    const QDateTime lately = QDateTime::currentDateTime().addSecs(-60);
    for (const QFileInfo &entry : QDir(folder).entryInfoList(kinds | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isSymLink() || !isLeftover(entry.fileName()) || entry.lastModified() > lately)
            continue;
        const int fd = openForMark(entry.filePath());
        if (fd < 0)
            continue;
        // A lock taken at once is nobody's: the program that marked the entry has ended.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        ::close(fd);
    }
}

} // namespace kv
