#include "OsgNotifyHandler.h"

#include <qvl/utils/Utilities.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

OsgNotifyHandler::OsgNotifyHandler(const std::string& path) : m_file(OpenLogFile(ResolvePath(path))) {}

OsgNotifyHandler::~OsgNotifyHandler()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void OsgNotifyHandler::notify(osg::NotifySeverity, const char* message)
{
    if (message != nullptr && m_file != nullptr)
        std::fputs(message, m_file);
}

std::string OsgNotifyHandler::LogFolder() { return Utilities::GetLogDirectory(); }

std::string OsgNotifyHandler::ResolvePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return LogFolder() + "/" + path;
}

std::FILE* OsgNotifyHandler::OpenLogFile(const std::string& file)
{
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::error_code ignored;
        std::filesystem::create_directories(file.substr(0, slash), ignored);
    }
    // Without O_TRUNC until the file is known to be regular; O_NONBLOCK so
    // that a FIFO without a reader fails instead of blocking the start.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "w");
    if (stream == nullptr)
        ::close(fd);
    return stream;
}
