// The C entry points of the crash reporter and its signal handlers.
#include <CrashReporter/CrashReporter.h>

#include "ReportUploader.h"
#include "ReportWriter.h"

#include <curl/curl.h>
#include <execinfo.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Guards the installation state and g_lastError. OnFatalSignal does not take it: a thread that
// crashes while holding it would wait for itself.
std::mutex g_lock;
bool g_installed = false;
std::string g_lastError;
std::string g_folder;
std::string g_url;
std::string g_caFile;
struct sigaction g_previous[kSignalCount];
std::atomic<int> g_handling{0};

// Stores the text for CrashReporterGetLastError and returns 1, the failure result of its callers.
// They must hold g_lock, since g_lastError is written here without locking.
int Fail(const std::string& error)
{
    g_lastError = error;
    return 1;
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    // Only the first entry writes a report, as the flag is never reset. A crash inside the writer
    // itself comes here again, finds 1 and goes straight to the hand-over instead of looping.
    if (g_handling.exchange(1) == 0)
        CReportWriter::WriteReport(signal, info);
    // Hand the signal back to whoever had it before, so that the process
    // still ends the way it would have (core dump, exit status).
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] != signal)
            continue;
        struct sigaction previous = g_previous[i];
        // An ignored signal would be discarded when raised again and the process would run on
        // after a fatal error, so SIG_IGN is replaced by the default action.
        if (previous.sa_handler == SIG_IGN)
            previous.sa_handler = SIG_DFL;
        ::sigaction(signal, &previous, nullptr);
    }
    // A fault repeats when the instruction runs again; a sent signal must be
    // sent again (it arrives once this handler returns).
    if (info == nullptr || info->si_code <= 0 || signal == SIGABRT)
        ::raise(signal);
}

// The log folder's crash-reports: $QVL_LOG_DIR, else FacetDesk in the
// user's cache folder.
std::string DefaultFolder()
{
    const char* logs = std::getenv("QVL_LOG_DIR");
    if (logs != nullptr && logs[0] != '\0')
        return std::string(logs) + "/crash-reports";
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base;
    // A relative XDG_CACHE_HOME is passed over, as the XDG rules ask. With neither variable set
    // and HOME=/home/u the result is /home/u/.cache/FacetDesk/crash-reports; without HOME it
    // starts at /tmp/.cache.
    if (cache != nullptr && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "/tmp") + "/.cache";
    }
    return base + "/FacetDesk/crash-reports";
}

// A stack of its own, so that a stack overflow still gets its report. One
// that is already set up is kept only when it is large enough for the
// report writer: a smaller one (a sanitizer runtime sets up its own) would
// overflow half-way through a report.
void EnsureAlternateStack()
{
    constexpr size_t kSize = 256 * 1024;
    stack_t current;
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= kSize)
        return;
    // Allocated once and never freed, because the system keeps it as the signal stack after this
    // function returns; a later call that gets here reuses the block.
    static char* memory = new char[kSize];
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kSize;
    ::sigaltstack(&stack, nullptr);
}

}  // namespace

extern "C" {

// The checks that can refuse the call come first, so a refusal leaves the stored configuration
// alone and only sets g_lastError. An unsuitable upload URL is no failure: reports are then just
// kept locally.
int CrashReporterInstall(const CrashReporterInstallInfo* info)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (info == nullptr)
        return Fail("No installation record given");
    // The size must match exactly, and it is checked before any other field is read, so a record
    // with a different layout is not misread.
    if (info->size != sizeof(CrashReporterInstallInfo))
        return Fail("Installation record of " + std::to_string(info->size) + " bytes, expected " +
                    std::to_string(sizeof(CrashReporterInstallInfo)));
    if (g_installed)
        return Fail("The crash reporter is already installed");

    const std::string folder =
        info->reportFolder != nullptr && info->reportFolder[0] != '\0' ? info->reportFolder : DefaultFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return Fail("Cannot create the crash report folder \"" + folder + "\"");

    g_url.clear();
    g_caFile = info->uploadCaFile != nullptr ? info->uploadCaFile : "";
    const std::string url = info->uploadUrl != nullptr ? info->uploadUrl : "";
    if (!url.empty() && info->priorities[CRASHREPORTER_HTTP] >= 0) {
        if (CReportUploader::IsAcceptableUrl(url))
            g_url = url;
        else
            std::fprintf(stderr, "Crash reports stay local: the endpoint \"%s\" is not an https URL\n", url.c_str());
    }

    g_folder = folder;
    CReportWriter::Configure(folder, info->appName != nullptr ? info->appName : "",
                             info->appVersion != nullptr ? info->appVersion : "");
    // backtrace loads its unwinder on first use, which must not happen
    // inside the handler.
    void* frames[2];
    ::backtrace(frames, 2);
    EnsureAlternateStack();
    // Handlers come after Configure and the alternate stack, since a signal may arrive as soon as
    // the first one is in place. The empty mask lets a different fatal signal interrupt the
    // handler; g_handling then prevents a second report.
    if ((info->flags & CRASHREPORTER_ALL_HANDLERS) != 0) {
        for (int i = 0; i < kSignalCount; ++i) {
            struct sigaction action = {};
            action.sa_sigaction = OnFatalSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            ::sigaction(kSignals[i], &action, &g_previous[i]);
        }
    }
    g_installed = true;
    g_lastError.clear();

    // std::thread copies the three strings, so the detached upload needs neither g_lock nor the
    // globals. The global curl set-up is done before that thread exists.
    if (!g_url.empty() && (info->flags & CRASHREPORTER_SEND_QUEUED_REPORTS) != 0) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::thread(CReportUploader::SendQueued, g_folder, g_url, g_caFile).detach();
    }
    return 0;
}

// Folder and URL keep their values, but the functions that hand them out or upload with them check
// g_installed first. The alternate stack stays in place too.
int CrashReporterUninstall(void)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_installed)
        return Fail("The crash reporter is not installed");
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
    return 0;
}

int CrashReporterGetLastError(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return -1;
    std::lock_guard<std::mutex> guard(g_lock);
    // snprintf cuts a long message and still ends it with a zero: size 8 turns "No file given"
    // into "No file".
    std::snprintf(buffer, static_cast<size_t>(size), "%s", g_lastError.c_str());
    return 0;
}

int CrashReporterAddFile(const char* path, const char* destName, const char* description, uint32_t flags)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_installed)
        return Fail("The crash reporter is not installed");
    if (path == nullptr || path[0] == '\0')
        return Fail("No file given");
    std::error_code ec;
    if ((flags & CRASHREPORTER_FILE_ALLOW_MISSING) == 0 && !std::filesystem::exists(path, ec))
        return Fail(std::string("The file \"") + path + "\" does not exist");
    if (!CReportWriter::AddFile(path, destName, description != nullptr ? description : "", flags))
        return Fail("Too many files for a crash report");
    return 0;
}

// The result points into g_folder and is used after the lock is gone; it holds until a later
// installation assigns a new folder.
const char* CrashReporterGetReportFolder(void)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_installed ? g_folder.c_str() : "";
}

// Works without an installation. The lock is taken only to store the error, so a slow upload does
// not hold up the other entry points.
int CrashReporterUploadReport(const char* reportFolder, const char* url, const char* caFile)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::string error;
    const int result = CReportUploader::Upload(reportFolder != nullptr ? reportFolder : "", url != nullptr ? url : "",
                                               caFile != nullptr ? caFile : "", &error);
    if (result != 0) {
        std::lock_guard<std::mutex> guard(g_lock);
        g_lastError = error;
    }
    return result;
}

// Returns the number of reports sent, or -1 without an endpoint; 0 may mean that nothing was
// queued or that every upload failed. The inner block copies the settings and drops the lock
// before the network work starts.
int CrashReporterSendQueuedReports(void)
{
    std::string folder;
    std::string url;
    std::string caFile;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_installed || g_url.empty()) {
            g_lastError = "No upload endpoint is configured";
            return -1;
        }
        folder = g_folder;
        url = g_url;
        caFile = g_caFile;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return CReportUploader::SendQueued(folder, url, caFile);
}

}  // extern "C"
