// Sends OpenSceneGraph's diagnostic messages, unchanged, to the OSG log file.
// A relative path names a file in the log folder, never in the folder the
// program was started from. A damaged model can make OpenSceneGraph report
// the same failure millions of times a second: the file stops growing at
// its limit, with a line that says so, so that no input can fill the disk.
#pragma once

#include <osg/Notify>

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

class OsgNotifyHandler : public osg::NotifyHandler {
public:
    static constexpr size_t kMaxLogBytes = 64u << 20;

    explicit OsgNotifyHandler(const std::string& path, size_t maxBytes = kMaxLogBytes);
    void notify(osg::NotifySeverity severity, const char* message) override;

    // The file that a configured path names.
    static std::string ResolvePath(const std::string& path);
    // The log file opened afresh (emptied), or null: FileSystem::OpenLogFile,
    // which refuses links and files that are not regular and says why.
    static std::FILE* OpenLogFile(const std::string& file);

protected:
    ~OsgNotifyHandler() override;

private:
    std::FILE* m_file = nullptr;
    size_t m_maxBytes;
    size_t m_written = 0;
    bool m_full = false;
    std::mutex m_mutex;
};
