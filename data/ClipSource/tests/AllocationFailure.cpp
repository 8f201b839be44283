/*
 * Routes every replaced form of operator new through AllocateOrFail, which compares the request
 * with a size armed per thread and otherwise takes the memory from the C heap. The nothrow forms
 * go through AllocateOrNullptr, which turns the exception into a null pointer. Under a sanitizer
 * none of this is compiled, and arming does nothing.
 */
#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

namespace cliptest {
bool AllocationsCanFail() { return false; }
void FailNextAllocationOf(std::size_t) {}
}  // namespace cliptest

#else

namespace {

// Zero means nothing is armed. Being per thread, it is neither used up nor triggered by a
// same-sized request on another thread.
thread_local std::size_t t_failingSize = 0;

void* AllocateOrFail(std::size_t size, std::size_t alignment = 0)
{
    if (t_failingSize != 0 && size == t_failingSize) {
        // Disarmed before the throw, so a retry of the same size gets its memory.
        t_failingSize = 0;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for a shortage below.
    const std::size_t bytes = size != 0 ? size : 1;
    // aligned_alloc gets a multiple of the alignment: 100 bytes at 64 become 128, though the armed
    // size is compared with 100. Alignment 0 marks the plain forms.
    void* memory = alignment == 0 ? std::malloc(bytes)
                                  : std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* AllocateOrNullptr(std::size_t size, std::size_t alignment = 0) noexcept
{
    try {
        return AllocateOrFail(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace cliptest {
bool AllocationsCanFail() { return true; }
// A second call replaces a size still waiting; 0 disarms.
void FailNextAllocationOf(std::size_t bytes) { t_failingSize = bytes; }
}  // namespace cliptest

void* operator new(std::size_t size) { return AllocateOrFail(size); }
void* operator new[](std::size_t size) { return AllocateOrFail(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNullptr(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNullptr(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateOrFail(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateOrFail(size, std::size_t(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateOrNullptr(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateOrNullptr(size, std::size_t(alignment));
}
// free takes memory from malloc and aligned_alloc alike, so the deletes ignore size and alignment.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }

#endif
