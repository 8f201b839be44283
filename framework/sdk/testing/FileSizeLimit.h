// Makes writes past a size fail as they would on a full disk: the process's
// file-size limit for the life of the object, with SIGXFSZ ignored so that a
// write beyond the limit fails with EFBIG instead of ending the process. It
// holds for root too and needs no privilege, so a test can make a save run
// out of room anywhere. Keep its scope to the write under test: every file
// the process writes meanwhile, test logs included, is held to the limit.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace qvltest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_active = false;
};

}  // namespace qvltest
