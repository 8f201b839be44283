/*
 * Runs a program by absolute path with its standard streams on /dev/null, and blocks the calling
 * thread, polling, until the program ends or the time limit passes. The result tells apart a
 * program that did not start, one killed at the limit and one that exited with a code.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace CaptionTagsInline {

namespace {

constexpr std::chrono::milliseconds kPollInterval(10);

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds limit)
{
    ProgramResult result;
    // posix_spawn searches no PATH, so a bare name would be looked up in the current folder.
    if (arguments.empty() || arguments[0].empty() || arguments[0][0] != '/')
        return result;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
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
    result.started = true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return result;
        // Checked after waitpid, so a program that has just ended counts as finished. With a limit
        // of 25 ms the kill comes at about 30.
        if (std::chrono::steady_clock::now() >= deadline) {
            // Only our own child, by its id.
            kill(child, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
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

}  // namespace CaptionTagsInline
