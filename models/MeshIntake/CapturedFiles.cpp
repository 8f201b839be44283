#include "CapturedFiles.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vk {

namespace {

int OpenReadEnd(const std::string& path)
{
    // Non-blocking, so that the open needs no writer; until a writer has
    // come and gone, poll reports nothing for this end.
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

CCapturedFiles::~CCapturedFiles()
{
    for (Pipe& pipe : m_pipes) {
        if (pipe.fd >= 0)
            ::close(pipe.fd);
    }
    if (!m_folder.empty())
        FileSystem::DeleteTree(m_folder.c_str());
}

bool CCapturedFiles::Open(const std::vector<std::string>& names)
{
    const std::string base = Utilities::GetAppTempDirectory();
    if (base.empty())
        return false;
    std::string pattern = base + "model-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return false;
    m_folder = pattern;
    for (const std::string& name : names) {
        Pipe pipe;
        pipe.name = name;
        if (::mkfifo(PathOf(name).c_str(), 0600) != 0 || (pipe.fd = OpenReadEnd(PathOf(name))) < 0)
            return false;
        m_pipes.push_back(std::move(pipe));
    }
    return true;
}

std::string CCapturedFiles::PathOf(const std::string& name) const { return m_folder + "/" + name; }

bool CCapturedFiles::Capture(const std::function<bool()>& write)
{
    const int stop = ::eventfd(0, EFD_CLOEXEC);
    if (stop < 0)
        return false;
    std::thread collector([this, stop] { Collect(stop); });
    // Every write of the writer has returned, so what it wrote is in the
    // pipes: the collector drains them and ends. A writer that throws ends
    // the collector too, and its exception goes on to the caller.
    auto finish = [&] {
        const uint64_t one = 1;
        while (::write(stop, &one, sizeof one) < 0 && errno == EINTR) {
        }
        collector.join();
        ::close(stop);
    };
    bool written = false;
    try {
        written = write();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return written && !m_failed && OnlyOurPipes();
}

void CCapturedFiles::Collect(int stop)
{
    for (;;) {
        std::vector<pollfd> watched;
        for (const Pipe& pipe : m_pipes)
            watched.push_back({pipe.fd, POLLIN, 0});
        watched.push_back({stop, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            m_failed = true;
            return;
        }
        const bool stopping = (watched.back().revents & POLLIN) != 0;
        for (size_t i = 0; i < m_pipes.size(); ++i)
            if (stopping || watched[i].revents != 0)
                m_failed = !Drain(m_pipes[i], (watched[i].revents & POLLHUP) != 0) || m_failed;
        if (stopping || m_failed)
            return;
    }
}

// Reads what the pipe holds. A writer that has come and gone, even without
// writing a byte, made the file. Once it has closed the pipe, the read end is
// opened afresh, so that a writer that opens the file again is heard too.
bool CCapturedFiles::Drain(Pipe& pipe, bool hungUp)
{
    pipe.written = pipe.written || hungUp;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(pipe.fd, buffer, sizeof buffer);
        if (got > 0) {
            pipe.written = true;
            pipe.content.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno == EAGAIN;
        // No writer any more (or none yet).
        if (!hungUp)
            return true;
        ::close(pipe.fd);
        pipe.fd = OpenReadEnd(PathOf(pipe.name));
        return pipe.fd >= 0;
    }
}

bool CCapturedFiles::OnlyOurPipes() const
{
    std::vector<std::string> names;
    if (!FileSystem::ListDirectory(m_folder, names))
        return false;
    for (const std::string& name : names)
        if (Find(name) == nullptr)
            return false;
    return true;
}

const CCapturedFiles::Pipe* CCapturedFiles::Find(const std::string& name) const
{
    for (const Pipe& pipe : m_pipes)
        if (pipe.name == name)
            return &pipe;
    return nullptr;
}

bool CCapturedFiles::Written(const std::string& name) const
{
    const Pipe* pipe = Find(name);
    return pipe != nullptr && pipe->written;
}

const std::string& CCapturedFiles::Content(const std::string& name) const
{
    static const std::string none;
    const Pipe* pipe = Find(name);
    return pipe != nullptr ? pipe->content : none;
}

}  // namespace vk
