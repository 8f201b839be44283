// Runs a piece of a test in a child process under an address-space limit,
// to prove that hostile input neither runs away with memory nor blocks: the
// child's own output comes back through a pipe, and the parent waits for the
// child's end (the pipe's close) for at most a generous bound, then kills it.
// A child that ran out of memory dies or reports so; one that blocked is
// reported as unfinished. Under AddressSanitizer or ThreadSanitizer, whose
// shadow memory needs more address space than any such limit, the limit is
// left out.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvltest {

struct ChildOutcome {
    bool finished = false;  // the child ended by itself within the bound
    int exitCode = -1;      // its exit code, or -1 when a signal ended it
    int signal = 0;         // the signal that ended it, or 0
    std::string output;     // what the body returned
};

constexpr rlim_t kGuiMemoryLimit = 1536ull << 20;

inline ChildOutcome RunLimitedChild(const std::function<std::string()>& body, rlim_t addressSpace = kGuiMemoryLimit,
                                    std::chrono::seconds bound = std::chrono::seconds(300))
{
    ChildOutcome outcome;
    int channel[2];
    if (::pipe(channel) != 0)
        return outcome;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        rlimit limit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        const std::string output = body();
        for (size_t written = 0; written < output.size();) {
            const ssize_t n = ::write(channel[1], output.data() + written, output.size() - written);
            if (n <= 0)
                break;
            written += size_t(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return outcome;
    }
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd watched{channel[0], POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&watched, 1, int(left.count())) : 0;
        if (ready < 0)
            continue;
        if (ready == 0) {
            ::kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0) {
            outcome.finished = true;
            break;
        }
        outcome.output.append(buffer, size_t(got));
    }
    ::close(channel[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) < 0 && errno == EINTR)
        ::waitpid(child, &status, 0);
    if (WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    outcome.finished = outcome.finished && outcome.signal == 0;
    return outcome;
}

}  // namespace qvltest
