// Storage of the incremental 3D hull: the points still outside it, kept in blocks by
// the triangle they lie above, and the triangles themselves. A cloud of a million points
// on a sphere moves its points some twenty million times between triangles and makes six
// million triangles, so both are taken again as soon as they are given up: the block of
// a dead triangle is the next one written, while it is still in the cache.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vel {
namespace hullstore {

// A point outside the hull: its coordinates beside its input index, so that the points
// of a triangle are read together rather than from random places of the cloud.
struct Outside {
    double x, y, z;
    unsigned index;
};

// Blocks of 2^k points. A block given back is the first taken for its size; a larger one
// is split when none of the size is free, and new space is cut from arenas that never
// move, so a block stays where it is while its triangle lives.
class OutsideBlocks {
public:
    OutsideBlocks() = default;
    OutsideBlocks(const OutsideBlocks&) = delete;
    OutsideBlocks& operator=(const OutsideBlocks&) = delete;
    ~OutsideBlocks()
    {
        for (Outside* a : arenas_)
            ::operator delete(a);
    }

    // A block for count points (at least 1) and its size class.
    Outside* take(unsigned count, unsigned char& size)
    {
        unsigned k = 0;
        while ((std::size_t(1) << k) < count)
            ++k;
        size = static_cast<unsigned char>(k);
        if (free_[k])
            return pop(k);
        for (unsigned j = k + 1; j < cClasses; ++j) {
            if (!free_[j])
                continue;
            Outside* block = pop(j);
            while (j-- > k)
                give(block + (std::size_t(1) << j), static_cast<unsigned char>(j));
            return block;
        }
        const std::size_t need = std::size_t(1) << k;
        if (left_ < need) {
            // What is left of the arena goes to the free lists in blocks of powers of two.
            for (unsigned j = cClasses; j-- > 0;)
                if (left_ & (std::size_t(1) << j)) {
                    give(next_, static_cast<unsigned char>(j));
                    next_ += std::size_t(1) << j;
                }
            left_ = std::max(cArena, need);
            next_ = static_cast<Outside*>(::operator new(left_ * sizeof(Outside)));
            arenas_.push_back(next_);
        }
        Outside* block = next_;
        next_ += need;
        left_ -= need;
        return block;
    }

    void give(Outside* block, unsigned char size)
    {
        std::memcpy(block, &free_[size], sizeof(Outside*));
        free_[size] = block;
    }

private:
    static constexpr unsigned cClasses = 40;
    static constexpr std::size_t cArena = std::size_t(1) << 16;

    Outside* pop(unsigned k)
    {
        Outside* block = free_[k];
        std::memcpy(&free_[k], block, sizeof(Outside*));
        return block;
    }

    Outside* free_[cClasses] = {};  // each free block holds the next one's address
    std::vector<Outside*> arenas_;
    Outside* next_ = nullptr;
    std::size_t left_ = 0;
};

// Items in chunks that never move, numbered from 0: growing copies nothing.
template <class T>
class ChunkedArray {
public:
    T& operator[](unsigned i) { return chunks_[i >> cShift][i & cMask]; }
    const T& operator[](unsigned i) const { return chunks_[i >> cShift][i & cMask]; }
    unsigned size() const { return size_; }
    unsigned grow()
    {
        if ((size_ >> cShift) == chunks_.size())
            chunks_.emplace_back(new T[std::size_t(1) << cShift]);
        return size_++;
    }

private:
    static constexpr unsigned cShift = 12;
    static constexpr unsigned cMask = (1u << cShift) - 1;
    std::vector<std::unique_ptr<T[]>> chunks_;
    unsigned size_ = 0;
};

}  // namespace hullstore
}  // namespace vel
