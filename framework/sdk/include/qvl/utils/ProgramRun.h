// Runs an outside program from its absolute path with an argument list (no
// shell ever sees the arguments) and waits for it at most a given time,
// either with its standard streams on /dev/null or with its input and its
// joined output on pipes that the caller drives. A program started here is
// killed when the thread that started it ends, and so when the process ends
// in any way: start it on a thread that outlives it (the GUI thread, or the
// thread that waits for it).
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qvl {

struct ProgramResult {
    bool started = false;
    bool timedOut = false;
    // The exit code; -1 when the program did not end by itself.
    int exitCode = -1;
    bool Succeeded() const { return started && !timedOut && exitCode == 0; }
};

// The program of that name beside the running executable when it is there,
// otherwise the system's one in /usr/bin; always an absolute path.
std::string ProgramBesideExecutable(const std::string& name);

// arguments[0] is the program's absolute path. A program still running at
// the limit is killed and reaped.
ProgramResult RunProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds limit);

// A program started with its standard input on one pipe and its standard
// output and error together on another. Both of our ends are close-on-exec,
// so later children never hold them; our input end is non-blocking.
struct PipedProgram {
    pid_t pid = -1;
    int inputFd = -1;   // we write, the program reads
    int outputFd = -1;  // the program writes, we read
};

// False, and nothing left open, when the program cannot be started.
bool StartPipedProgram(const std::vector<std::string>& arguments, PipedProgram& program);

// A program started with its standard output alone on a pipe (input and
// error on /dev/null); inputFd stays -1. Our end is close-on-exec.
bool StartReadingProgram(const std::vector<std::string>& arguments, PipedProgram& program);

// Waits for the program to end, at most the limit; kills and reaps it then.
ProgramResult WaitProgram(pid_t pid, std::chrono::milliseconds limit);

// Writes all bytes to a pipe whose reader may be gone: a closed reader gives
// false (never SIGPIPE to the process), and so does a reader that takes
// nothing for the whole limit. Meant for a non-blocking descriptor.
bool WriteToPipe(int fd, const void* data, size_t size, std::chrono::milliseconds limit);

}  // namespace qvl
