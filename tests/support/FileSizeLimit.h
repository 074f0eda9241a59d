#pragma once
// A disk that fills up, for the time of one scope: no file of this process may grow beyond the
// given size. A write that would go past it is refused part-way (EFBIG), as a full disk refuses
// it (ENOSPC), while every file may still be read, created empty, renamed and removed.
#include <csignal>
#include <sys/resource.h>

namespace kv::test {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        if (!m_ok)
            return;
        // Without this the kernel would end the process at the first refused write.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool ok() const { return m_ok; }
    // The disk has room again.
    void lift()
    {
        if (m_lifted)
            return;
        m_lifted = true;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    struct rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_ok = false;
    bool m_lifted = false;
};

} // namespace kv::test
