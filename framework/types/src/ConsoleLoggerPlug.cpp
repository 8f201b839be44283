#include "ConsoleLoggerPlug.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include "LogData.h"
#include <qvl/interfaces/ICrashDumpServer.h>
#include <qvl/interfaces/ILibManager.h>

#include <qvl/helpers/Environment.h>
#include <qvl/platform/Platform.h>

#include <cstdio>
#include <ctime>
#include <iostream>

#include <unistd.h>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/ConsoleLoggerPlug";

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
// A log file opened afresh, or none: a link, a FIFO or any other file that
// is not regular is refused. Like any file that cannot be opened, it drops
// its lines without a word; the channel's console lines still show.
std::shared_ptr<std::FILE> OpenLog(const std::string& path)
{
    const int fd =
        FileSystem::OpenLogFile(path, nullptr, FileSystem::LogFileMode::Emptied, FileSystem::LogFileRefusal::Unsaid);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "w");
    if (stream == nullptr) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<std::FILE>(stream, [](std::FILE* file) { std::fclose(file); });
}
}  // namespace

int CBasicLogger::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ILogger>(ILogger::IID(), this), QueryPart<ILogger>(IObject::IID(), this),
         QueryPart<ILogger>(IObjectBase::IID(), this), QueryPart<IConfigurable>(IConfigurable::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

const char* CBasicLogger::LevelText(int level)
{
    static const char* const kTexts[] = {"TRACE", "DEBUG", "INFO ", "WARN ", "ERROR", "FATAL"};
    return level >= 1 && level <= 6 ? kTexts[level - 1] : "     ";
}

std::string CBasicLogger::FileNameOf(const char* path)
{
    const std::string text = OrEmpty(path);
    size_t separator = text.find_last_of("\\/");
    // A colon ends a drive name ("C:name") only; elsewhere it belongs to the name.
    const bool drive = text.size() >= 2 && text[1] == ':' &&
                       ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    if (separator == std::string::npos && drive)
        separator = 1;
    if (separator == std::string::npos)
        return text;
    if (separator + 1 == text.size())
        return ".";
    return text.substr(separator + 1);
}

std::string CBasicLogger::FormatLine(const std::string& time, int level, const char* source, const char* function,
                                     const char* file, int line, uint32_t threadId, const char* message)
{
    std::string text;
    AppendLine(text, time, level, source, function, file, line, threadId, message);
    return text;
}

void CBasicLogger::AppendLine(std::string& text, const std::string& time, int level, const char* source,
                              const char* function, const char* file, int line, uint32_t threadId, const char* message)
{
    text += time;
    text += ' ';
    text += LevelText(level);
    text += " [";
    text += OrEmpty(source);
    text += "] ";
    if (level == LOG_TRACE) {
        text += '[';
        text += OrEmpty(function);
        text += "] [";
        text += FileNameOf(file);
        text += ':';
        text += std::to_string(line);
        text += "] [ThreadID=";
        text += std::to_string(threadId);
        text += "] ";
    }
    text += OrEmpty(message);
    text += '\n';
}

const std::string& CBasicLogger::TimeTextLocked()
{
    const std::time_t now = std::time(nullptr);
    if (now != m_timeSecond) {
        std::tm local{};
        localtime_r(&now, &local);
        char buffer[32];
        const size_t length = std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &local);
        m_timeText.assign(buffer, length);
        m_timeSecond = now;
    }
    return m_timeText;
}

bool CBasicLogger::ReadChannelSettings(IConfig* config, const std::string& channel, ChannelSettings& settings)
{
    int number = 0;
    bool flag = false;
    if (config->GetInt((channel + "\\MinLevel").c_str(), &number, 0) >= 0)
        settings.MinLevel = number;
    if (config->GetBool((channel + "\\ToStdOut").c_str(), &flag, 0) >= 0)
        settings.ToStdOut = flag;
    if (config->GetBool((channel + "\\ToFile").c_str(), &flag, 0) >= 0)
        settings.ToFile = flag;
    if (config->GetInt((channel + "\\LogFlushThreshold").c_str(), &number, 0) >= 0)
        settings.LogFlushThreshold = number;
    Ref<IString> name;
    if (config->GetString((channel + "\\Filename").c_str(), name.OutParam(), 0) >= 0 && name &&
        name->GetString() != nullptr) {
        settings.Filename = name->GetString();
        ExpandEnvironmentReferences(settings.Filename);
    }
    return true;
}

int CBasicLogger::RegisterLogFile(const char* path)
{
    Ref<ICrashDumpServer> server = GetImport<ICrashDumpServer>("CrashDumpServer");
    if (!server)
        return STATUS_OK;
    QVL_FORWARD_FAILURE_AT(server->AddFile(path, "Log File"), kFile, 169);
    return STATUS_OK;
}

LogChannel& CBasicLogger::ChannelLocked(std::string_view channel, std::string* registerPath)
{
    auto found = m_channels.find(channel);
    if (found != m_channels.end())
        return *found->second;
    auto record = std::make_unique<LogChannel>();
    record->Settings = m_defaults;
    if (m_config)
        ReadChannelSettings(m_config.Get(), std::string(channel), record->Settings);
    if (record->Settings.ToFile) {
        // A relative name is a file of the log folder, never one of the
        // folder the program was started from.
        record->Settings.Filename = Utilities::GetLogFilePath(record->Settings.Filename);
        auto found = m_files.find(record->Settings.Filename);
        // Opened once per process and name, emptying the file of the
        // previous run; a failed open is not retried.
        if (found == m_files.end())
            found = m_files.emplace(record->Settings.Filename, OpenLog(record->Settings.Filename)).first;
        record->File = found->second;
        *registerPath = record->Settings.Filename;
    }
    LogChannel& result = *record;
    m_channels.emplace(std::string(channel), std::move(record));
    return result;
}

int CBasicLogger::Log(const char* channel, int level, const char* source, const char* function, const char* file,
                      int line, const char* message)
{
    const std::string_view name = channel != nullptr ? channel : "Main";
    std::string registerPath;
    LogChannel* target = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        target = &ChannelLocked(name, &registerPath);
    }
    // A new channel's file goes to the crash-report service before the
    // channel's first line, outside the lock: the service may log itself.
    // Channel records stay where they are for the logger's lifetime.
    if (!registerPath.empty())
        RegisterLogFile(registerPath.c_str());
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const ChannelSettings& settings = target->Settings;
        if ((settings.ToStdOut || settings.ToFile) && level >= settings.MinLevel) {
            m_line.clear();
            AppendLine(m_line, TimeTextLocked(), level, source, function, file, line, platform::GetCurrentThreadId(),
                       message);
            // An error is in the log at once, as it opens its box: a line
            // left in a buffer is not in the log that the box points to, and
            // is lost if the program is ended before the buffer fills.
            const bool urgent = level > LOG_WARN;
            if (settings.ToStdOut) {
                std::cout << m_line;
                if (urgent)
                    std::cout.flush();
            }
            if (settings.ToFile && target->File) {
                std::fwrite(m_line.data(), 1, m_line.size(), target->File.get());
                if (urgent || ++target->LinesSinceFlush >= settings.LogFlushThreshold) {
                    std::fflush(target->File.get());
                    target->LinesSinceFlush = 0;
                }
            }
        }
    }
    // Outside the lock: the receivers may log themselves.
    // The record exists for the receivers; without any it is not made.
    if (m_events.GetCount() > 0) {
        Ref<ILogData> record(new CLogData(channel, level, source, function, file, line, message));
        FireMessageLogged(record.Get());
    }
    return STATUS_OK;
}

int CBasicLogger::SetMinLevel(const char* channel, int level)
{
    std::string registerPath;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ChannelLocked(channel != nullptr ? channel : "Main", &registerPath).Settings.MinLevel = level;
    }
    if (!registerPath.empty())
        RegisterLogFile(registerPath.c_str());
    return STATUS_OK;
}

int CBasicLogger::GetMinLevel(const char* channel, int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 76);
    std::string registerPath;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        *out = ChannelLocked(channel != nullptr ? channel : "Main", &registerPath).Settings.MinLevel;
    }
    if (!registerPath.empty())
        RegisterLogFile(registerPath.c_str());
    return STATUS_OK;
}

void CBasicLogger::SubscribeMessageLogged(INotifiable3* receiver, uintptr_t cookie, bool subscribe)
{
    if (subscribe)
        m_events.Subscribe(ILogger::IID(), "MessageLogged", receiver, cookie);
    else
        m_events.Unsubscribe(ILogger::IID(), "MessageLogged", receiver);
}

void CBasicLogger::FireMessageLogged(ILogData* record)
{
    m_events.Fire(ILogger::IID(), "MessageLogged", static_cast<ILogger*>(this), record);
}

int CBasicLogger::OnConfigChanged(IConfig* config)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(config, "qvl/src/coretypes/src/ConsoleLoggerPlug", 92);
    ChannelSettings defaults;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        defaults = m_defaults;
    }
    ReadChannelSettings(config, "Default", defaults);
    std::lock_guard<std::mutex> guard(m_lock);
    m_defaults = defaults;
    m_config = config;
    return STATUS_OK;
}

int CBasicLogger::OnImportsLoaded()
{
    Ref<ILibManager> manager = GetImport<ILibManager>("LibManager");
    if (!manager)
        return STATUS_OK;
    int level = LOG_INFO;
    GetMinLevel("Main", &level);
    if (level > LOG_DEBUG)
        return STATUS_OK;
    Ref<IString> listing;
    if (manager->GeneralPluginsVersionsListing(listing.OutParam()) < 0 || !listing)
        return STATUS_OK;
    Log("Main", LOG_DEBUG, kExportId, nullptr, nullptr, 0, "Printing installed plugins version...");
    Log("Main", LOG_DEBUG, kExportId, nullptr, nullptr, 0, listing->GetString());
    return STATUS_OK;
}

}  // namespace qvl
