// The system logger: one line per record to the console and to a file per
// channel, with settings per channel from the export's configuration.
#pragma once

#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ILogger.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <ctime>

namespace qvl {

struct ChannelSettings {
    bool ToStdOut = true;
    bool ToFile = false;
    int MinLevel = LOG_INFO;
    int LogFlushThreshold = 200;
    std::string Filename = "log.txt";
};

struct LogChannel {
    ChannelSettings Settings;
    std::shared_ptr<std::FILE> File;  // none when it could not be opened
    int LinesSinceFlush = 0;
};

class CBasicLogger : public ILogger,
                     public IConfigurable,
                     public IImportsContainer,
                     public ConfigurableImpl<CBasicLogger>,
                     public ImportsContainerImpl<CBasicLogger>,
                     public Singleton<CBasicLogger, ILogger>,
                     public ObjectImpl {
public:
    static constexpr const char* kExportId = "com.velquor.general.qvl.BasicLogger/1.0";

    CBasicLogger() = default;
    virtual ~CBasicLogger() = default;

    QVL_IMPLEMENT_OBJECT(CBasicLogger)
    QVL_IMPLEMENT_CONFIGURABLE(CBasicLogger)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CBasicLogger)
    int QueryInterface(const char* id, void** out) override;

    int Log(const char* channel, int level, const char* source, const char* function, const char* file, int line,
            const char* message) override;
    int SetMinLevel(const char* channel, int level) override;
    int GetMinLevel(const char* channel, int* out) override;
    void SubscribeMessageLogged(INotifiable3* receiver, uintptr_t cookie, bool subscribe) override;
    virtual void FireMessageLogged(ILogData* record);

    int OnConfigChanged(IConfig* config) override;
    int OnImportsLoaded() override;
    int OnShutdown() override { return STATUS_OK; }

    // Reads the keys of channel over settings; absent keys keep their value.
    static bool ReadChannelSettings(IConfig* config, const std::string& channel, ChannelSettings& settings);
    static int RegisterLogFile(const char* path);

    // The five-character text of a level; five blanks outside 1 to 6.
    static const char* LevelText(int level);
    // The last element of a path; "." when it ends in a separator.
    static std::string FileNameOf(const char* path);
    // The line a record gives, without reading the clock or the thread.
    static std::string FormatLine(const std::string& time, int level, const char* source, const char* function,
                                  const char* file, int line, uint32_t threadId, const char* message);
    static void AppendLine(std::string& text, const std::string& time, int level, const char* source,
                           const char* function, const char* file, int line, uint32_t threadId, const char* message);

private:
    // The record of channel, created on first use. The caller holds m_lock.
    // A new channel that writes to a file names it in registerPath.
    LogChannel& ChannelLocked(std::string_view channel, std::string* registerPath);
    // The time text of this second; formatted once a second. The caller
    // holds m_lock.
    const std::string& TimeTextLocked();

    // Callers on any thread share the tables, counters and streams.
    std::mutex m_lock;
    std::map<std::string, std::unique_ptr<LogChannel>, std::less<>> m_channels;
    std::map<std::string, std::shared_ptr<std::FILE>> m_files;
    ChannelSettings m_defaults;
    Ref<IConfig> m_config;
    std::time_t m_timeSecond = -1;
    std::string m_timeText;
    std::string m_line;
};

}  // namespace qvl
