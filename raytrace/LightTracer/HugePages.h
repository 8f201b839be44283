// An allocator for the tree builder's large arrays: blocks of two megabytes and
// more are mapped on their own, aligned to and advised as huge pages, so that
// the first touch of a large tree costs one fault per two megabytes instead of
// one per page (on some machines a fault costs tens of microseconds). Smaller
// blocks come from the ordinary heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace gem {

namespace hugepages {

constexpr std::size_t kSize = std::size_t(2) << 20;

// A block of at least bytes (>= kSize) on huge-page boundaries; throws
// std::bad_alloc when the system has no room.
void* Map(std::size_t bytes);
void Unmap(void* block, std::size_t bytes);

}  // namespace hugepages

template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        return static_cast<T*>(bytes >= hugepages::kSize ? hugepages::Map(bytes) : ::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= hugepages::kSize)
            hugepages::Unmap(p, bytes);
        else
            ::operator delete(p);
    }
    // An element made without arguments is default-initialised rather than
    // zeroed: the builder sizes its arrays and then writes every element, in
    // parallel, and a zeroing pass on the calling thread would touch all the
    // memory once more first. A type with default member initialisers still
    // gets them.
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const HugePageAllocator<U>&) const
    {
        return false;
    }
};

}  // namespace gem
