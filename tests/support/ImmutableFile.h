#pragma once
// A file or folder that nobody may change for the time of one scope, not even root: the file
// system's immutable flag (chattr +i). Where the file system has no such flag, ok() is false and
// the test that needs it is skipped.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kv::test {

class ImmutableFile
{
public:
    explicit ImmutableFile(const QString &path) : m_path(path) { m_ok = setFlag(true); }
    ~ImmutableFile()
    {
        if (m_ok)
            setFlag(false);
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;

    bool ok() const { return m_ok; }

private:
    bool setFlag(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QString m_path;
    bool m_ok = false;
};

} // namespace kv::test
