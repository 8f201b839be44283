// A second copy of the test program, waiting until the object goes: what a
// program that looks for other running copies of its own executable finds.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace qvltest {

class SecondCopy {
public:
    SecondCopy() : m_pid(::fork())
    {
        if (m_pid == 0) {
            // The copy only waits: it runs none of the test program's code.
            ::pause();
            ::_exit(0);
        }
    }
    ~SecondCopy()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    SecondCopy(const SecondCopy&) = delete;
    SecondCopy& operator=(const SecondCopy&) = delete;

    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid;
};

}  // namespace qvltest
