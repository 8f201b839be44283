#include "ImageBase.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace qvl {
namespace pixelmemory {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

size_t PageRounded(size_t bytes)
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* Map(size_t bytes)
{
    const size_t length = PageRounded(bytes);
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

void Unmap(void* data, size_t bytes)
{
    if (data != nullptr)
        munmap(data, PageRounded(bytes));
}

}  // namespace pixelmemory
}  // namespace qvl
