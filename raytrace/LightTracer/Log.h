// The library log: every message goes, unchanged, to standard output and to
// "LightTracer.log" in the program's log folder ($QVL_LOG_DIR, else FacetDesk
// in the user's cache folder), which the first message of the process starts
// afresh.
#pragma once

#include <cstddef>
#include <string>

namespace gem {

// Appends to a diagnostic text that keeps only its latest limit characters, dropping
// whole lines from the front where it can.
void AppendBounded(std::string& text, const std::string& more, std::size_t limit);

void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The record of a broken invariant: expression, message ("none" when null), file,
// line and function. The caller decides what happens next.
void ReportAssertion(const char* expression, const char* message, const char* file, int line, const char* function);
// The record of a broken invariant, after which the process ends.
[[noreturn]] void EndOnAssertion(const char* expression, const char* message, const char* file, int line,
                                 const char* function);

}  // namespace gem
