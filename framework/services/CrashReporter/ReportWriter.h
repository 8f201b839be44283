// Writes a crash report from inside a fatal-signal handler. Everything the
// handler needs is prepared beforehand; the handler itself only formats into
// fixed buffers and makes async-signal-safe system calls.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>

class CReportWriter {
public:
    static void Configure(const std::string& folder, const std::string& appName, const std::string& appVersion);
    // False when the list of files is full.
    static bool AddFile(const std::string& path, const char* destName, const std::string& description, uint32_t flags);
    // Signal-safe. Writes "<folder>/crash-<UTC time>-<pid>" through a hidden
    // partial folder that is renamed only once the report is complete.
    static void WriteReport(int signal, const siginfo_t* info);

    static constexpr const char* kInfoFile = "crashinfo.xml";
    static constexpr const char* kBacktraceFile = "backtrace.txt";
    static constexpr const char* kFilesFolder = "files";
    static constexpr const char* kReportPrefix = "crash-";

    static std::string EscapeXml(const std::string& text);
};
