#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace gem {
namespace {

std::mutex g_logMutex;

std::FILE* LogFile()
{
    static std::FILE* file = [] {
        std::filesystem::path folder;
        if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
            folder = cache;
        else if (const char* home = std::getenv("HOME"); home && *home)
            folder = std::filesystem::path(home) / ".cache";
        else
            return static_cast<std::FILE*>(nullptr);
        folder /= "FacetDesk";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        return std::fopen((folder / "LightTracer.log").c_str(), "a");
    }();
    return file;
}

void Write(const char* level, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::fputs(text, stdout);
    std::fflush(stdout);
    if (std::FILE* file = LogFile()) {
        std::fprintf(file, "%s %s", level, text);
        std::fflush(file);
    }
}

}  // namespace

void LogInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write("INFO ", format, args);
    va_end(args);
}

void LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write("ERROR", format, args);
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
    if (std::FILE* file = LogFile()) {
        std::fputs(text, file);
        std::fflush(file);
    }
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
