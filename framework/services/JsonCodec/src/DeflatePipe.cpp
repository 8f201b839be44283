/*
 * Runs zlib on a worker thread fed through a queue. Push() appends pieces, Run() deflates them in
 * order and Publish() gathers the output, which Finish() drains on the caller's thread until the
 * worker reports its end. One mutex guards the queue, the flags and the gathered output, and one
 * condition variable serves both directions, hence notify_all throughout.
 */
#include "DeflatePipe.h"

#include <zlib.h>

namespace netvole {

// The thread is the last member declared, so the lock, queue and flags that Run() uses exist
// before it starts.
DeflatePipe::DeflatePipe() : m_worker([this] { Run(); }) {}

// Abandons unfinished work: the worker sees m_stopped between pieces, not within one. After
// Finish() the thread is already joined and joinable() is false.
DeflatePipe::~DeflatePipe()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopped = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void DeflatePipe::Push(std::string piece)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pieces.push_back(std::move(piece));
    }
    m_wake.notify_all();
}

// To be called once, after the last Push(), since it joins the worker.
bool DeflatePipe::Finish(const std::function<void(const char* bytes, size_t size)>& take)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closed = true;
    }
    m_wake.notify_all();
    std::string ready;
    for (bool done = false; !done;) {
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_done || !m_ready.empty(); });
            ready.swap(m_ready);
            // Read under the same lock as the swap. The worker sets m_done after its last
            // Publish(), so when done is true, ready holds the final bytes. `take` then runs
            // without the lock and does not hold up the worker.
            done = m_done;
        }
        if (!ready.empty())
            take(ready.data(), ready.size());
        ready.clear();
    }
    m_worker.join();
    return !m_failed;
}

void DeflatePipe::Publish(const char* bytes, size_t size)
{
    if (size == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ready.append(bytes, size);
    }
    m_wake.notify_all();
}

std::string DeflatePipe::Text() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text;
    for (const std::string& piece : m_pieces)
        text += piece;
    return text;
}

void DeflatePipe::Run()
{
    z_stream stream{};
    const bool started = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK;
    bool failed = !started;
    std::string out(256 * 1024, '\0');
    // Deflates what the stream holds and passes the output on.
    auto pump = [&](int flush) {
        int result = Z_OK;
        // A full buffer may hide more output, so deflate is called again. If the piece's output
        // exactly filled the 256 KiB, that extra call returns Z_BUF_ERROR, which the main loop
        // therefore does not count as failure.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
            stream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&stream, flush);
            Publish(out.data(), out.size() - stream.avail_out);
        } while (result == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0 || flush == Z_FINISH));
        return result;
    };
    while (!failed) {
        const std::string* piece = nullptr;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopped || m_closed || m_taken < m_pieces.size(); });
            if (m_stopped)
                break;
            if (m_taken < m_pieces.size())
                piece = &m_pieces[m_taken++];  // a deque keeps its elements in place as it grows
        }
        // No piece after the wait means that the text is closed and all pieces are taken, so the
        // stream is ended.
        if (piece == nullptr) {
            failed = pump(Z_FINISH) != Z_STREAM_END;
            break;
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece->data()));
        stream.avail_in = static_cast<uInt>(piece->size());
        const int result = pump(Z_NO_FLUSH);
        failed = result != Z_OK && result != Z_BUF_ERROR;
    }
    if (started)
        deflateEnd(&stream);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_failed = failed;
        m_done = true;
    }
    m_wake.notify_all();
}
}  // namespace netvole
