/*
 * Checks the library's version numbers, its allocator at zero, null and overflowing sizes, and the
 * exact bits of its unset value.
 */
#include "FacetMath/Library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

TEST(Library, VersionIsOneZero)
{
    int major = -1, minor = -1;
    GetFacetMathLibraryVersion(&major, &minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
}

TEST(Library, AllocateZeroGivesBlockAndNullDeallocates)
{
    void* p = vel::velAllocate(0, 16);
    EXPECT_NE(p, nullptr);
    vel::velDeallocate(p);
    vel::velDeallocate(nullptr);
}

TEST(Library, OverflowingByteSizeThrowsOutOfMemory)
{
    // The product, 2^67 - 16 bytes, does not fit in 64 bits.
    EXPECT_THROW(vel::velAllocate(UINT64_MAX / 2, 16), std::bad_alloc);
}

TEST(Library, UnsetValueHasItsBitPattern)
{
    std::uint64_t bits;
    std::memcpy(&bits, &vel::cUnset, sizeof bits);
    EXPECT_EQ(bits, 0x7E37E43C8800759Cull);
}
