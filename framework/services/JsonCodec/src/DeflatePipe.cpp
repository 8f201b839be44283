#include "DeflatePipe.h"

#include <zlib.h>

namespace netvole {

DeflatePipe::DeflatePipe() : m_worker([this] { Run(); }) {}

DeflatePipe::~DeflatePipe()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopped = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable())
        m_worker.join();
}

void DeflatePipe::Push(std::string piece)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pieces.push_back(std::move(piece));
    }
    m_wake.notify_one();
}

bool DeflatePipe::Finish(std::string* packed)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closed = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable())
        m_worker.join();
    if (m_failed)
        return false;
    packed->swap(m_packed);
    return true;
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
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        m_failed = true;
        return;
    }
    std::string packed;
    size_t used = 0;
    // Deflates what the stream holds, growing the output as it fills.
    auto pump = [&](int flush) {
        int result = Z_OK;
        do {
            if (packed.size() - used < 65536)
                packed.resize(packed.size() + std::max<size_t>(packed.size() / 2, 1 << 20));
            stream.next_out = reinterpret_cast<Bytef*>(&packed[used]);
            stream.avail_out = static_cast<uInt>(packed.size() - used);
            result = deflate(&stream, flush);
            used = packed.size() - stream.avail_out;
        } while (result == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0 || flush == Z_FINISH));
        return result;
    };
    for (;;) {
        const std::string* piece = nullptr;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopped || m_closed || m_taken < m_pieces.size(); });
            if (m_stopped)
                break;
            if (m_taken < m_pieces.size())
                piece = &m_pieces[m_taken++];  // a deque keeps its elements in place as it grows
        }
        if (piece == nullptr) {
            m_failed = pump(Z_FINISH) != Z_STREAM_END;
            break;
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece->data()));
        stream.avail_in = static_cast<uInt>(piece->size());
        const int result = pump(Z_NO_FLUSH);
        if (result != Z_OK && result != Z_BUF_ERROR) {
            m_failed = true;
            break;
        }
    }
    deflateEnd(&stream);
    packed.resize(used);
    m_packed.swap(packed);
}

}  // namespace netvole
