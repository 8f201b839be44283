#include "HugePages.h"

#include <sys/mman.h>

namespace gem {
namespace hugepages {

namespace {

std::size_t Rounded(std::size_t bytes) { return (bytes + kSize - 1) / kSize * kSize; }

}  // namespace

void* Map(std::size_t bytes)
{
    const std::size_t length = Rounded(bytes);
    // One huge page more than needed, so that the block can start on a boundary;
    // what lies before and after it is handed back.
    void* mapped = mmap(nullptr, length + kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (base + kSize - 1) & ~(kSize - 1);
    if (aligned != base)
        munmap(mapped, aligned - base);
    if (aligned + length != base + length + kSize)
        munmap(reinterpret_cast<void*>(aligned + length), base + kSize - aligned);
    // Advice only: where huge pages are off the block works all the same.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void Unmap(void* block, std::size_t bytes)
{
    if (block != nullptr)
        munmap(block, Rounded(bytes));
}

}  // namespace hugepages
}  // namespace gem
