/*
 * Opens the log once on construction and then appends each message under a lock, counting bytes
 * until the limit closes the log for good.
 */
#include "OsgNotifyHandler.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <cstring>

#include <unistd.h>

OsgNotifyHandler::OsgNotifyHandler(const std::string& path, size_t maxBytes)
    : m_file(OpenLogFile(ResolvePath(path))), m_maxBytes(maxBytes)
{
}

OsgNotifyHandler::~OsgNotifyHandler()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void OsgNotifyHandler::notify(osg::NotifySeverity, const char* message)
{
    if (message == nullptr || m_file == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_full)
        return;
    const size_t length = std::strlen(message);
    // With a limit of 100 and 90 bytes written, a message of 10 still fits and one of 11 ends the
    // log; the closing line is not counted.
    if (m_written + length > m_maxBytes) {
        std::fprintf(m_file, "(The log stops here: it has reached its limit of %zu bytes.)\n", m_maxBytes);
        std::fflush(m_file);
        m_full = true;
        return;
    }
    std::fputs(message, m_file);
    m_written += length;
}

std::string OsgNotifyHandler::ResolvePath(const std::string& path) { return Utilities::GetLogFilePath(path); }

std::FILE* OsgNotifyHandler::OpenLogFile(const std::string& file)
{
    const int fd = FileSystem::OpenLogFile(file);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "w");
    // A failed fdopen leaves the descriptor with its caller; on success the stream owns it.
    if (stream == nullptr)
        ::close(fd);
    return stream;
}
