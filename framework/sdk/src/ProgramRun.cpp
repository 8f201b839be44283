#include <qvl/utils/ProgramRun.h>

#include <qvl/platform/Platform.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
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

}  // namespace

std::string ProgramBesideExecutable(const std::string& name)
{
    const std::string beside = platform::FolderOf(platform::ExecutablePath()) + "/" + name;
    return ::access(beside.c_str(), X_OK) == 0 ? beside : "/usr/bin/" + name;
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds limit)
{
    ProgramResult result;
    if (!IsAbsoluteProgram(arguments))
        return result;
    std::vector<char*> argv = ArgumentVector(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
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
    std::vector<char*> argv = ArgumentVector(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies the program keeps.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    // The program starts with default signal handling whatever ours is.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    CloseIfOpen(input[0]);
    CloseIfOpen(output[1]);
    if (spawned != 0) {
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
