// Deflates text on a worker thread while the text is still being written,
// so that a compressed document costs little more than deflating it. The
// stream is zlib's at its default level, exactly what compress() makes of
// the whole text: deflate's output does not depend on how its input is cut.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace netvole {

class DeflatePipe {
public:
    DeflatePipe();
    ~DeflatePipe();
    DeflatePipe(const DeflatePipe&) = delete;
    DeflatePipe& operator=(const DeflatePipe&) = delete;

    // Hands over the next piece of text; it is kept until the pipe goes.
    void Push(std::string piece);
    // Ends the text and hands the deflated bytes to `take` in order, piece
    // by piece as they are ready, so that the caller's work on them overlaps
    // with the deflating of the rest; false when zlib failed.
    bool Finish(const std::function<void(const char* bytes, size_t size)>& take);
    // Every piece pushed so far, in order.
    std::string Text() const;

private:
    void Run();
    // Passes deflated bytes on to the caller of Finish.
    void Publish(const char* bytes, size_t size);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::string> m_pieces;
    size_t m_taken = 0;
    bool m_closed = false;
    bool m_stopped = false;
    bool m_failed = false;
    bool m_done = false;
    std::string m_ready;
    std::thread m_worker;
};

}  // namespace netvole
