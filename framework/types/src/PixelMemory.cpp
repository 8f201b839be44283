#include "ImageBase.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qvl {
namespace pixelmemory {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

size_t PageRounded(size_t bytes)
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

size_t PhysicalBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(page) : 0;
}

// Buffers given back are kept for the next buffer of the same length: a
// movie frees a frame's buffer about as often as it makes a new one, and a
// mapping whose pages are already in place costs a clear instead of a page
// fault per page (and the system's zeroing of each fresh page behind it).
// Frames are freed in runs (a block of them leaves the read-ahead at once)
// while new ones come one by one, so what is kept may reach half of the
// memory still in use; as that memory goes, so does what is kept, and a
// program that lets go of all its images keeps nothing.
class Keeper {
public:
    void* Take(size_t length)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = m_kept.size(); i-- > 0;) {
            if (m_kept[i].length == length) {
                void* data = m_kept[i].data;
                m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(i));
                m_keptBytes -= length;
                m_liveBytes += length;
                return data;
            }
        }
        return nullptr;
    }

    void Made(size_t length)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_liveBytes += length;
    }

    // Keeps the buffer or gives it back to the system, with whatever no
    // longer fits.
    void Give(void* data, size_t length)
    {
        std::vector<Block> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_liveBytes -= std::min(m_liveBytes, length);
            m_kept.push_back({data, length});
            m_keptBytes += length;
            const size_t limit = std::min(m_liveBytes / 2, PhysicalShare());
            size_t n = 0;
            while (m_keptBytes > limit && n < m_kept.size()) {
                m_keptBytes -= m_kept[n].length;
                ++n;
            }
            dropped.assign(m_kept.begin(), m_kept.begin() + static_cast<std::ptrdiff_t>(n));
            m_kept.erase(m_kept.begin(), m_kept.begin() + static_cast<std::ptrdiff_t>(n));
        }
        for (const Block& block : dropped)
            munmap(block.data, block.length);
    }

    size_t KeptBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keptBytes;
    }

private:
    struct Block {
        void* data;
        size_t length;
    };
    // At most this share of the machine's memory is kept.
    static constexpr size_t kMaxKeptShare = 8;
    static size_t PhysicalShare()
    {
        static const size_t share = PhysicalBytes() / kMaxKeptShare;
        return share;
    }

    std::mutex m_mutex;
    std::vector<Block> m_kept;  // oldest first
    size_t m_keptBytes = 0;
    size_t m_liveBytes = 0;
};

Keeper& Kept()
{
    // Never destroyed: images may die after static destructors have run.
    static Keeper* keeper = new Keeper();
    return *keeper;
}

// Clears a kept buffer without first reading it into the caches: a frame
// is far larger than they are, and is written again in full right after.
void Clear(void* data, size_t bytes)
{
#ifdef __SSE2__
    auto* to = static_cast<uint8_t*>(data);
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    if ((reinterpret_cast<uintptr_t>(to) & 15u) == 0) {
        for (; i + 64 <= bytes; i += 64) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), zero);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), zero);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), zero);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), zero);
        }
        // Streamed stores reach other threads only after a fence.
        _mm_sfence();
    }
    std::memset(to + i, 0, bytes - i);
#else
    std::memset(data, 0, bytes);
#endif
}

void* MapFresh(size_t length)
{
    // Room to move the start up to the next huge-page boundary; the unused
    // head and tail are given back at once.
    const size_t span = length + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
    if (start > first)
        munmap(raw, start - first);
    const uintptr_t end = first + span;
    if (end > start + length)
        munmap(reinterpret_cast<void*>(start + length), end - (start + length));
    // Only advice: without huge pages the mapping works as any other.
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

}  // namespace

void* Map(size_t bytes, bool zeroed)
{
    const size_t length = PageRounded(bytes);
    if (void* kept = Kept().Take(length)) {
        if (zeroed)
            Clear(kept, bytes);
        return kept;
    }
    void* fresh = MapFresh(length);
    Kept().Made(length);
    return fresh;
}

void Unmap(void* data, size_t bytes)
{
    if (data != nullptr)
        Kept().Give(data, PageRounded(bytes));
}

size_t KeptBytes() { return Kept().KeptBytes(); }

}  // namespace pixelmemory
}  // namespace qvl
