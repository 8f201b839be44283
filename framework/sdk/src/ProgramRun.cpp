#include <qvl/utils/ProgramRun.h>

#include <qvl/platform/Platform.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>

extern char** environ;

namespace qvl {

namespace {

constexpr std::chrono::milliseconds kPollInterval(10);
constexpr int kPipeBytes = 1 << 20;

std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

bool IsAbsoluteProgram(const std::vector<std::string>& arguments)
{
    return !arguments.empty() && !arguments[0].empty() && arguments[0][0] == '/';
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// SIGPIPE of a write on this thread stays blocked and is taken back before
// the mask is restored, so a vanished reader only shows as EPIPE.
class SigpipeBlock {
public:
    SigpipeBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigpipeBlock()
    {
        if (m_raised && !m_wasPending) {
            const timespec none{0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    void Raised() { m_raised = true; }

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
    bool m_raised = false;
};

// Starts the program with the given descriptors as its standard input,
// output and error (each -1 for /dev/null), its signals at their defaults
// and none blocked; the child's id, or -1 when the program cannot be
// started. The child is killed when the thread that started it ends (or the
// whole process, by any signal, SIGKILL too): a program that no one waits
// for any more must not go on writing. Between fork and exec the child
// makes only system calls, as a child of a threaded process must.
pid_t Spawn(const std::vector<std::string>& arguments, int input, int output, int error)
{
    if (!IsAbsoluteProgram(arguments))
        return -1;
    std::vector<char*> argv = ArgumentVector(arguments);
    char** environment = environ;
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return -1;
    const int fds[3] = {input >= 0 ? input : null, output >= 0 ? output : null, error >= 0 ? error : null};
    // The child tells a failed exec through this pipe, which a successful
    // one closes.
    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(null);
        return -1;
    }
    // No handler of ours may run in the child before its signals are reset.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have gone before the death signal was asked for.
        if (getppid() != parent)
            _exit(127);
        // Moved above the standard three first, so that no dup2 overwrites
        // a descriptor that a later one still takes.
        int moved[3];
        for (int i = 0; i < 3; ++i) {
            moved[i] = fcntl(fds[i], F_DUPFD_CLOEXEC, 3);
            if (moved[i] < 0)
                _exit(127);
        }
        for (int i = 0; i < 3; ++i)
            if (dup2(moved[i], i) < 0)
                _exit(127);
        struct sigaction defaults = {};
        defaults.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal)
            sigaction(signal, &defaults, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), environment);
        const int failure = errno;
        while (write(report[1], &failure, sizeof failure) < 0 && errno == EINTR) {
        }
        _exit(127);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    close(report[1]);
    close(null);
    if (child < 0) {
        close(report[0]);
        return -1;
    }
    int failure = 0;
    ssize_t got = 0;
    while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return child;
}

}  // namespace

std::string ProgramBesideExecutable(const std::string& name)
{
    const std::string beside = platform::FolderOf(platform::ExecutablePath()) + "/" + name;
    return ::access(beside.c_str(), X_OK) == 0 ? beside : "/usr/bin/" + name;
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds limit)
{
    const pid_t child = Spawn(arguments, -1, -1, -1);
    if (child < 0)
        return ProgramResult();
    return WaitProgram(child, limit);
}

bool StartPipedProgram(const std::vector<std::string>& arguments, PipedProgram& program)
{
    program = PipedProgram();
    if (!IsAbsoluteProgram(arguments))
        return false;
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (pipe2(input, O_CLOEXEC) != 0)
        return false;
    if (pipe2(output, O_CLOEXEC) != 0) {
        CloseIfOpen(input[0]);
        CloseIfOpen(input[1]);
        return false;
    }
    const pid_t child = Spawn(arguments, input[0], output[1], output[1]);
    CloseIfOpen(input[0]);
    CloseIfOpen(output[1]);
    if (child < 0) {
        CloseIfOpen(input[1]);
        CloseIfOpen(output[0]);
        return false;
    }
    // Our end takes what fits and WriteToPipe polls for the rest, so that a
    // stalled reader cannot block the writer past its limit.
    fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
    // Large frames pass in fewer wake-ups with a larger pipe; the system's
    // default stands when it refuses.
    fcntl(input[1], F_SETPIPE_SZ, kPipeBytes);
    program.pid = child;
    program.inputFd = input[1];
    program.outputFd = output[0];
    return true;
}

bool StartReadingProgram(const std::vector<std::string>& arguments, PipedProgram& program)
{
    program = PipedProgram();
    int output[2] = {-1, -1};
    if (pipe2(output, O_CLOEXEC) != 0)
        return false;
    const pid_t child = Spawn(arguments, -1, output[1], -1);
    CloseIfOpen(output[1]);
    if (child < 0) {
        CloseIfOpen(output[0]);
        return false;
    }
    program.pid = child;
    program.outputFd = output[0];
    return true;
}

ProgramResult WaitProgram(pid_t pid, std::chrono::milliseconds limit)
{
    ProgramResult result;
    if (pid <= 0)
        return result;
    result.started = true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return result;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Only our own child, by its id.
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.timedOut = true;
            return result;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

bool WriteToPipe(int fd, const void* data, size_t size, std::chrono::milliseconds limit)
{
    if (fd < 0)
        return false;
    SigpipeBlock block;
    const char* bytes = static_cast<const char*>(data);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (size > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, POLLOUT, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if ((entry.revents & (POLLERR | POLLHUP)) != 0 && (entry.revents & POLLOUT) == 0) {
            block.Raised();
            return false;
        }
        const ssize_t written = write(fd, bytes, size);
        const int error = errno;
        if (written < 0) {
            if (error == EINTR || error == EAGAIN)
                continue;
            if (error == EPIPE)
                block.Raised();
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace qvl
