// Sends OpenSceneGraph's diagnostic messages, unchanged, to the OSG log file.
// A relative path names a file in the log folder, never in the folder the
// program was started from.
#pragma once

#include <osg/Notify>

#include <cstdio>
#include <string>

class OsgNotifyHandler : public osg::NotifyHandler {
public:
    explicit OsgNotifyHandler(const std::string& path);
    void notify(osg::NotifySeverity severity, const char* message) override;

    // $QVL_LOG_DIR, else FacetDesk in the user's cache folder.
    static std::string LogFolder();
    // The file that a configured path names.
    static std::string ResolvePath(const std::string& path);
    // The log file opened afresh (emptied), or null. A symbolic link, a FIFO
    // or any other file that is not regular is refused, so that the log
    // never truncates or blocks on what a link or a planted file points at.
    static std::FILE* OpenLogFile(const std::string& file);

protected:
    ~OsgNotifyHandler() override;

private:
    std::FILE* m_file = nullptr;
};
