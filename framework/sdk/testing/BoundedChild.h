// Runs a piece of a test in a child process under an address-space limit and
// tells how it ended and the most memory it held: the proof that a reader
// given a hostile file stays within a bound, where a runaway allocation must
// fail or kill only the child, never the test program.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace qvltest {

// The limit the program must keep to with any input.
constexpr size_t kProgramMemoryBytes = size_t(1536) << 20;

// Sanitizers reserve terabytes of address space and double what a process
// holds, so a limit or a measure of memory means nothing under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryIsMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kMemoryIsMeasurable = false;
#else
constexpr bool kMemoryIsMeasurable = true;
#endif
#else
constexpr bool kMemoryIsMeasurable = true;
#endif

struct ChildOutcome {
    bool exited = false;  // by _exit, with `code`; otherwise killed by `signal`
    int code = -1;
    int signal = 0;
    long peakKiB = -1;  // the child's peak resident memory, when it got to say
    std::string What() const
    {
        return exited ? "exited with " + std::to_string(code) + " at a peak of " + std::to_string(peakKiB) + " KiB"
                      : "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
};

// The peak resident memory of this process so far, in KiB.
inline long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Runs work() in a forked child whose address space is limited to
// limitBytes (none under sanitizers); the child exits with work's result.
// Waits for the child's end, however long the work takes.
inline ChildOutcome RunBounded(const std::function<int()>& work, size_t limitBytes = kProgramMemoryBytes)
{
    int channel[2];
    ChildOutcome outcome;
    if (::pipe(channel) != 0)
        return outcome;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (kMemoryIsMeasurable && limitBytes > 0) {
            const rlimit limit{limitBytes, limitBytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        const int result = work();
        const long peak = PeakResidentKiB();
        if (::write(channel[1], &peak, sizeof peak) != sizeof peak)
            ::_exit(125);
        std::fflush(nullptr);
        ::_exit(result & 0xff);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return outcome;
    }
    long peak = -1;
    if (::read(channel[0], &peak, sizeof peak) == sizeof peak)
        outcome.peakKiB = peak;
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exited = WIFEXITED(status);
    outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

}  // namespace qvltest
