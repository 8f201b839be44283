#include "OsgNotifyHandler.h"

#include <qvl/utils/Utilities.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

OsgNotifyHandler::OsgNotifyHandler(const std::string& path, size_t maxBytes)
    : m_file(OpenLogFile(ResolvePath(path))), m_maxBytes(maxBytes)
{
}

OsgNotifyHandler::~OsgNotifyHandler()
{
    if (m_file == nullptr)
        return;
    WriteRepeats();
    std::fclose(m_file);
}

void OsgNotifyHandler::notify(osg::NotifySeverity, const char* message)
{
    if (message == nullptr || m_file == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_full)
        return;
    if (message == m_last) {
        ++m_repeats;
        return;
    }
    WriteRepeats();
    m_last = message;
    Write(m_last);
}

void OsgNotifyHandler::WriteRepeats()
{
    if (m_repeats == 0)
        return;
    const size_t repeats = m_repeats;
    m_repeats = 0;
    Write("(The message above came " + std::to_string(repeats) + " more times.)\n");
}

void OsgNotifyHandler::Write(const std::string& text)
{
    if (m_full)
        return;
    if (m_written + text.size() > m_maxBytes) {
        std::fprintf(m_file, "(The log stops here: it has reached its limit of %zu bytes.)\n", m_maxBytes);
        std::fflush(m_file);
        m_full = true;
        return;
    }
    std::fputs(text.c_str(), m_file);
    m_written += text.size();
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
