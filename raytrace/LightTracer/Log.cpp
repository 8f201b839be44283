#include "Log.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>
#include <qvl/utils/Utilities.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace gem {
namespace {

std::mutex g_logMutex;

// Opened at the first message of the process, replacing an earlier log; an open that
// fails leaves the message on standard output only, and the next message tries again.
std::FILE* LogFile()
{
    static std::FILE* file = nullptr;
    if (file)
        return file;
    // In the program's log folder, never in the folder it was started from
    // (a relative XDG_CACHE_HOME counts for nothing). The log folder's opener
    // makes the folder, and neither follows a link nor waits on a FIFO
    // planted under the log's name.
    const int fd = FileSystem::OpenLogFile(Utilities::GetLogFilePath("LightTracer.log"));
    if (fd < 0)
        return nullptr;
    file = fdopen(fd, "w");
    if (file == nullptr)
        close(fd);
    return file;
}

// The text goes out unchanged: callers end their formats with a line break where
// they want one. Its numbers are C's, whatever locale the program runs in.
void Write(const char* format, va_list args)
{
    char text[4096];
    {
        const qvl::utils::CLocaleScope numbers;
        std::vsnprintf(text, sizeof(text), format, args);
    }
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::fputs(text, stdout);
    std::fflush(stdout);
    if (std::FILE* file = LogFile()) {
        std::fputs(text, file);
        std::fflush(file);
    }
}

}  // namespace

void LogInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(format, args);
    va_end(args);
}

void LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(format, args);
    va_end(args);
}

void ReportAssertion(const char* expression, const char* message, const char* file, int line, const char* function)
{
    char text[4096];
    std::snprintf(text, sizeof(text), "\n\n*** GEM ASSERT: %s\n  msg=%s\n  file=%s\n  line=%d\n  func=%s\n\n",
                  expression, message ? message : "none", file, line, function);
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::fputs(text, stdout);
    std::fflush(stdout);
    if (std::FILE* log = LogFile()) {
        std::fputs(text, log);
        std::fflush(log);
    }
}

void EndOnAssertion(const char* expression, const char* message, const char* file, int line, const char* function)
{
    ReportAssertion(expression, message, file, line, function);
    std::abort();
}

void AppendBounded(std::string& text, const std::string& more, std::size_t limit)
{
    text += more;
    if (text.size() > limit) {
        std::size_t cut = text.size() - limit;
        const std::size_t lineEnd = text.find('\n', cut);
        cut = lineEnd == std::string::npos ? cut : lineEnd + 1;
        text.erase(0, cut);
    }
}

}  // namespace gem
