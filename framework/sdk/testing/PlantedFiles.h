// What anyone who can write the user's log folder can plant where the
// program writes one of its files there: a FIFO without a reader, or a
// symbolic link to a file of the user's elsewhere. A writer must neither wait
// on the one nor write through the other.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>

namespace qvltest {

// The file a planted link points at, with the text it must keep.
constexpr const char* kLinkedText = "the user's own file\n";

// Plants a FIFO at path (its folder made, what stood there replaced).
inline bool PlantFifo(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::filesystem::remove(path, error);
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Plants at path a link to linked, a file holding kLinkedText (what stood at
// either replaced).
inline bool PlantLink(const std::string& path, const std::string& linked)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::filesystem::create_directories(std::filesystem::path(linked).parent_path(), error);
    std::filesystem::remove(path, error);
    std::ofstream(linked, std::ios::binary | std::ios::trunc) << kLinkedText;
    std::filesystem::create_symlink(linked, path, error);
    return !error;
}

// The planted link is still there and its file holds what it held.
inline bool LinkKeptItsFile(const std::string& path, const std::string& linked)
{
    std::ifstream file(linked, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return std::filesystem::is_symlink(path) && text == kLinkedText;
}

// Runs use, which opens the file at path (a FIFO, or another file that is
// no regular one) among its files: true when it returns by itself. One that
// waits on the FIFO for its other end is given that end, again and again,
// after the patience, so that the test fails instead of hanging; whatever it
// writes into the FIFO meanwhile is read away.
inline bool ReturnsWithoutAReader(const std::string& path, const std::function<void()>& use,
                                  std::chrono::seconds patience = std::chrono::seconds(30))
{
    // A writer that got its reader writes on after the reader went.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread user([&] {
        use();
        finished.set_value();
    });
    const bool byItself = done.wait_for(patience) == std::future_status::ready;
    struct stat info;
    const bool fifo = ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    while (fifo && done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // Both ends at once: an open that waits for either returns, and the
        // close ends a read (at the end of the data) and a write (EPIPE).
        const int end = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        char buffer[4096];
        while (end >= 0 && ::read(end, buffer, sizeof buffer) > 0) {
        }
        if (end >= 0)
            ::close(end);
    }
    user.join();
    std::signal(SIGPIPE, previous);
    return byItself;
}

}  // namespace qvltest
