// Seconds from starting a command to a line of its output, for the start-up
// benchmarks: each run is a new process, timed from outside.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace exectiming {

// Seconds from the start of `command` to the first output line that begins
// with `marker`, or, for an empty marker, to its successful end; -1 when
// that never comes. The command is always run to its end.
inline double SecondsToLine(const std::string& command, const std::string& marker)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char line[4096];
    double seconds = -1;
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        if (seconds < 0 && !marker.empty() && std::string(line).rfind(marker, 0) == 0)
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const int status = ::pclose(pipe);
    if (marker.empty() && status == 0)
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds;
}

// Each iteration one run of `command`, timed to `marker`.
inline void Measure(benchmark::State& state, const std::string& command, const std::string& marker)
{
    for (auto _ : state) {
        const double seconds = SecondsToLine(command, marker);
        if (seconds < 0) {
            state.SkipWithError(("no " + (marker.empty() ? std::string("clean end") : marker)).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace exectiming
