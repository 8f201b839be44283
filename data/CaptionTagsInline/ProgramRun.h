// Runs an outside program from its absolute path with an argument list (no
// shell ever sees the arguments), its standard streams on /dev/null, and
// waits for it at most a given time.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace CaptionTagsInline {

struct ProgramResult {
    bool started = false;
    bool timedOut = false;
    // The exit code; -1 when the program did not end by itself.
    int exitCode = -1;
    bool Succeeded() const { return started && !timedOut && exitCode == 0; }
};

// arguments[0] is the program's absolute path. A program still running at
// the limit is killed and reaped.
ProgramResult RunProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds limit);

}  // namespace CaptionTagsInline
