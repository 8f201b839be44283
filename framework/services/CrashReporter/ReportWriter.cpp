/*
 * Prepares crash reports in ordinary code and writes them from the signal handler. Configure and
 * AddFile run first: they allocate, escape for XML and store plain C strings in globals and a
 * fixed table. WriteReport later reads those pointers and builds paths and text in stack buffers,
 * going straight to system calls for output. The atomic file count links the two sides, because
 * the handler cannot take the mutex that the writers hold. Each stored text must therefore stay
 * valid until the process ends.
 */
#include "ReportWriter.h"

#include <CrashReporter/CrashReporter.h>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// One attached file, with its XML forms escaped in advance because escaping allocates. The
// pointers come from Keep and are never freed.
struct FileEntry {
    const char* source;
    const char* sourceXml;
    const char* destName;
    const char* destXml;
    const char* descriptionXml;
    uint32_t flags;
};

constexpr int kMaxFiles = 128;
FileEntry g_files[kMaxFiles];
std::atomic<int> g_fileCount{0};
std::mutex g_addLock;  // writers only; the handler reads up to the published count

// Strings the handler reads; set once at installation.
const char* g_folder = "";
const char* g_appNameXml = "";
const char* g_appVersionXml = "";

// Texts the handler may read at any time live for the rest of the process,
// also those that a later installation replaced.
std::vector<std::unique_ptr<char[]>>& KeptTexts()
{
    // Allocated with new and never destroyed, so a crash while static objects are being torn down
    // at exit still finds its texts.
    static auto* texts = new std::vector<std::unique_ptr<char[]>>();
    return *texts;
}

// Call with g_addLock held. The returned pointer survives growth of the vector, which moves the
// unique_ptrs but not the arrays they own.
char* Keep(const std::string& text)
{
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    KeptTexts().push_back(std::move(copy));
    return KeptTexts().back().get();
}

// Fixed-size text assembled without allocation.
class Text {
public:
    Text& operator<<(const char* s)
    {
        // A null s appends nothing. Text that does not fit is cut off silently; the + 1 keeps room
        // for the terminator.
        while (s != nullptr && *s != '\0' && m_length + 1 < sizeof m_buffer)
            m_buffer[m_length++] = *s++;
        m_buffer[m_length] = '\0';
        return *this;
    }
    Text& Number(uint64_t value, int base = 10, int width = 1)
    {
        char digits[24];
        int n = 0;
        // Digits are collected lowest first and copied out backwards. The do loop gives 0 one
        // digit, and width pads with zeros: 7 with width 2 becomes "07".
        do {
            digits[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && n < 24);
        while (n < width && n < 24)
            digits[n++] = '0';
        while (n > 0 && m_length + 1 < sizeof m_buffer)
            m_buffer[m_length++] = digits[--n];
        m_buffer[m_length] = '\0';
        return *this;
    }
    const char* c_str() const { return m_buffer; }
    size_t size() const { return m_length; }

private:
    char m_buffer[PATH_MAX + 256] = {};
    size_t m_length = 0;
};

void WriteAll(int fd, const char* data, size_t size)
{
    // write may take only part of the data, so the loop goes on from where it stopped. A failure
    // drops the rest without telling the caller.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void Put(int fd, const char* s) { WriteAll(fd, s, std::strlen(s)); }

void Put(int fd, const Text& t) { WriteAll(fd, t.c_str(), t.size()); }

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// UTC calendar time from seconds since the epoch, without localtime.
void AppendUtc(Text& t, int64_t seconds)
{
    // Counts days from 1 March of year 0, which puts the leap day at the end of a year, in eras of
    // 400 years (146097 days). For 1767225600: days 20454, shifted 739922, era 5, doe 9437, yoe
    // 25, doy 306, mp 10, hence day 1, month 1, year 2026 and the text "20260101-000000".
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    days += 719468;
    const int64_t era = days / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    t.Number(year, 10, 4).Number(month, 10, 2).Number(day, 10, 2) << "-";
    t.Number(rest / 3600, 10, 2).Number(rest / 60 % 60, 10, 2).Number(rest % 60, 10, 2);
}

// Only a regular file, and no more of it than it held when the copy began:
// an attached path that has become a FIFO would block the dying process for
// good, a device would fill the report folder without end.
void CopyFile(const char* source, const char* target)
{
    // O_NONBLOCK matters before the type check: opening a FIFO without a writer would otherwise
    // block in open itself. fstat then examines the very file that was opened, not whatever the
    // path names by then.
    const int in = ::open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return;
    struct stat info;
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return;
    }
    // O_EXCL leaves a target that already exists untouched.
    const int out = ::open(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out >= 0) {
        static char buffer[64 * 1024];  // only the one handler that wins the race uses it
        for (off_t left = info.st_size; left > 0;) {
            // A file of 100000 bytes is read as 65536 and then 34464. One that shrinks meanwhile
            // ends the loop early, when read returns 0.
            const size_t want = left < static_cast<off_t>(sizeof buffer) ? static_cast<size_t>(left) : sizeof buffer;
            const ssize_t n = ::read(in, buffer, want);
            if (n <= 0)
                break;
            WriteAll(out, buffer, static_cast<size_t>(n));
            left -= n;
        }
        ::close(out);
    }
    ::close(in);
}

}  // namespace

// Allocates, so it belongs to the preparation and not to the handler. Working byte by byte leaves
// UTF-8 sequences intact; the unsigned cast keeps bytes from 0x80 up from counting as control
// characters.
std::string CReportWriter::EscapeXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Characters that XML 1.0 cannot carry at all become a blank.
            out += (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ? ' ' : c;
        }
    }
    return out;
}

void CReportWriter::Configure(const std::string& folder, const std::string& appName, const std::string& appVersion)
{
    // The lock also guards the list behind Keep. Files added earlier stay in the table when the
    // folder or the names change.
    std::lock_guard<std::mutex> guard(g_addLock);
    g_folder = Keep(folder);
    g_appNameXml = Keep(EscapeXml(appName));
    g_appVersionXml = Keep(EscapeXml(appVersion));
}

bool CReportWriter::AddFile(const std::string& path, const char* destName, const std::string& description,
                            uint32_t flags)
{
    std::lock_guard<std::mutex> guard(g_addLock);
    const int count = g_fileCount.load(std::memory_order_relaxed);
    if (count >= kMaxFiles)
        return false;
    std::string name = destName != nullptr && *destName != '\0' ? destName : path;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        name = "file";
    // Two files of one name (the settings of two folders) both arrive.
    for (int i = 0; i < count; ++i) {
        if (name == g_files[i].destName) {
            // The prefix is the entry's position counted from 1: a second "config.xml" in slot 1
            // becomes "2-config.xml".
            name = std::to_string(count + 1) + "-" + name;
            break;
        }
    }
    // This slot lies beyond the published count, so the handler does not look at it yet. The
    // release store below makes it visible once all its fields are set.
    FileEntry& entry = g_files[count];
    entry.source = Keep(path);
    entry.sourceXml = Keep(EscapeXml(path));
    entry.destName = Keep(name);
    entry.destXml = Keep(EscapeXml(name));
    entry.descriptionXml = Keep(EscapeXml(description));
    entry.flags = flags;
    g_fileCount.store(count + 1, std::memory_order_release);
    return true;
}

void CReportWriter::WriteReport(int signal, const siginfo_t* info)
{
    const int64_t now = static_cast<int64_t>(::time(nullptr));
    Text name;
    name << kReportPrefix;
    AppendUtc(name, now);
    name << "-";
    name.Number(static_cast<uint64_t>(::getpid()));
    Text partial;
    // The hidden folder sits beside the final one, so the rename at the end stays within one
    // folder and copies nothing.
    partial << g_folder << "/." << name.c_str() << ".partial";
    Text complete;
    complete << g_folder << "/" << name.c_str();
    // Without the report folder, or with a partial folder of this name already there, no report is
    // written.
    if (::mkdir(partial.c_str(), 0700) != 0)
        return;

    Text path;
    path << partial.c_str() << "/" << kBacktraceFile;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Text head;
        head << SignalName(signal) << " (";
        head.Number(static_cast<uint64_t>(signal)) << ") at address 0x";
        head.Number(reinterpret_cast<uintptr_t>(info != nullptr ? info->si_addr : nullptr), 16) << "\n";
        Put(fd, head);
        void* frames[128];
        // backtrace_symbols_fd writes directly to the descriptor, whereas backtrace_symbols would
        // need malloc.
        const int count = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }

    Text files;
    files << partial.c_str() << "/" << kFilesFolder;
    ::mkdir(files.c_str(), 0700);
    // Read once, so that copying and listing cover the same entries even if another thread adds a
    // file in between.
    const int fileCount = g_fileCount.load(std::memory_order_acquire);
    for (int i = 0; i < fileCount; ++i) {
        // A file without this bit is not copied but still appears in the XML, as not present.
        if ((g_files[i].flags & CRASHREPORTER_FILE_COPY_AT_CRASH) == 0)
            continue;
        Text target;
        target << files.c_str() << "/" << g_files[i].destName;
        CopyFile(g_files[i].source, target.c_str());
    }

    path = Text();
    path << partial.c_str() << "/" << kInfoFile;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Text t;
        t << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<crashreport version=\"1\">\n";
        t << "    <application name=\"" << g_appNameXml << "\" version=\"" << g_appVersionXml << "\" />\n";
        t << "    <crash signal=\"";
        t.Number(static_cast<uint64_t>(signal)) << "\" name=\"" << SignalName(signal) << "\" code=\"";
        // Going through uint32_t keeps a negative code at 32 bits: -6 is written as 4294967290.
        t.Number(static_cast<uint64_t>(info != nullptr ? static_cast<uint32_t>(info->si_code) : 0)) << "\" pid=\"";
        t.Number(static_cast<uint64_t>(::getpid())) << "\" time=\"";
        t.Number(static_cast<uint64_t>(now)) << "\" />\n    <files>\n";
        Put(fd, t);
        for (int i = 0; i < fileCount; ++i) {
            Text target;
            target << files.c_str() << "/" << g_files[i].destName;
            struct stat copied;
            // Looks at the copy, not the source, so a skipped FIFO or an unreadable file is listed
            // as absent.
            const bool present = ::stat(target.c_str(), &copied) == 0;
            // These texts go out one by one because together they could exceed the fixed buffer of
            // Text.
            Put(fd, "        <file name=\"");
            Put(fd, g_files[i].destXml);
            Put(fd, "\" source=\"");
            Put(fd, g_files[i].sourceXml);
            Put(fd, "\" description=\"");
            Put(fd, g_files[i].descriptionXml);
            Put(fd, present ? "\" present=\"true\" />\n" : "\" present=\"false\" />\n");
        }
        Put(fd, "    </files>\n</crashreport>\n");
        ::close(fd);
    }

    // If the rename fails, the hidden partial folder stays behind and no message appears.
    if (::rename(partial.c_str(), complete.c_str()) == 0) {
        Text message;
        message << "Crash report written to " << complete.c_str() << "\n";
        Put(STDERR_FILENO, message);
    }
}
