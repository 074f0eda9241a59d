#include "maintenance/FileLock.h"

#include "platform/FileLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv {

namespace {

struct LockEntry
{
    int fd = -1;
    int shared = 0;      // holders of the shared lock in this process
    int exclusive = 0;   // holders of the exclusive lock (0 or 1)
};

std::mutex &lockMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Process-wide by nature: flock belongs to the open file, and one file per set is opened here.
std::map<QString, LockEntry> &lockTable()
{
    static std::map<QString, LockEntry> table;
    return table;
}

bool setLock(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

QString setInUseText()
{
    return QStringLiteral("对不起!其他用户正在使用数据库,操作无法完成!");
}

QString AccountSetLock::lockFilePath(const QString &accountSetPath)
{
    // One lock file per set, whatever name a program opened it by: beside the file a link leads to.
    // Beside the link, a program that opened the set through it and one that opened it where it lies
    // never saw each other, and a merge or a split went ahead while the other worked in the set.
    const QFileInfo info(fileBehindLinks(accountSetPath));
    return QDir(info.absolutePath()).filePath(info.fileName() + QStringLiteral(".lock"));
}

std::unique_ptr<AccountSetLock> AccountSetLock::shared(const QString &accountSetPath)
{
    return acquire(accountSetPath, false);
}

std::unique_ptr<AccountSetLock> AccountSetLock::exclusive(const QString &accountSetPath)
{
    return acquire(accountSetPath, true);
}

std::unique_ptr<AccountSetLock> AccountSetLock::acquire(const QString &accountSetPath, bool exclusive)
{
    const QString file = lockFilePath(accountSetPath);
    const QString key = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath() + QLatin1Char('/')
                        + QFileInfo(file).fileName();
    std::lock_guard<std::mutex> guard(lockMutex());
    auto &table = lockTable();
    auto it = table.find(key);
    if (it == table.end()) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        if (!setLock(fd, exclusive ? LOCK_EX : LOCK_SH)) {
            ::close(fd);
            return nullptr;
        }
        it = table.emplace(key, LockEntry{fd, 0, 0}).first;
    } else {
        LockEntry &e = it->second;
        // One whole-file operation at a time; the program's own opening may come while it runs.
        if (exclusive && e.exclusive > 0)
            return nullptr;
        if (exclusive && !setLock(e.fd, LOCK_EX)) {
            // Converting may have let go of the shared lock for a moment: take it back.
            setLock(e.fd, LOCK_SH);
            return nullptr;
        }
    }
    if (exclusive)
        ++it->second.exclusive;
    else
        ++it->second.shared;
    return std::unique_ptr<AccountSetLock>(new AccountSetLock(key, exclusive));
}

AccountSetLock::~AccountSetLock()
{
    std::lock_guard<std::mutex> guard(lockMutex());
    auto &table = lockTable();
    const auto it = table.find(m_key);
    if (it == table.end())
        return;
    LockEntry &e = it->second;
    if (m_exclusive)
        --e.exclusive;
    else
        --e.shared;
    if (e.shared + e.exclusive == 0) {
        ::close(e.fd);
        table.erase(it);
    } else if (e.exclusive == 0) {
        setLock(e.fd, LOCK_SH);
    }
}

} // namespace kv
