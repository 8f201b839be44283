#include "OsgNotifyHandler.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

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

std::string OsgNotifyHandler::ResolvePath(const std::string& path) { return Utilities::GetLogFilePath(path); }

std::FILE* OsgNotifyHandler::OpenLogFile(const std::string& file)
{
    const int fd = FileSystem::OpenLogFile(file);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "w");
    if (stream == nullptr)
        ::close(fd);
    return stream;
}
