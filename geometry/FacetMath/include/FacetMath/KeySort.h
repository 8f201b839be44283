// In-place quicksort of the library's tables (edge tables, keyed records): middle
// element as pivot, ranges of 24 or fewer finished by insertion sort, an explicit
// stack that always defers the larger part, so it never holds more than log2(n)
// ranges. Equal elements may change their order.
#pragma once

#include "FacetMath/Sets.h"

#include <utility>

namespace vel {

template <class T, class Less>
void quickSort(T* a, unsigned n, Less less)
{
    if (n < 2)
        return;
    struct Range {
        unsigned lo, hi;
    };
    Range stack[64];
    unsigned depth = 0;
    unsigned lo = 0, hi = n;
    for (;;) {
        if (hi - lo <= 24) {
            for (unsigned i = lo + 1; i < hi; ++i) {
                T item = std::move(a[i]);
                unsigned j = i;
                for (; j > lo && less(item, a[j - 1]); --j)
                    a[j] = std::move(a[j - 1]);
                a[j] = std::move(item);
            }
            if (depth == 0)
                return;
            --depth;
            lo = stack[depth].lo;
            hi = stack[depth].hi;
            continue;
        }
        std::swap(a[lo], a[lo + (hi - lo) / 2]);
        const T& pivot = a[lo];
        unsigned i = lo + 1, j = hi - 1;
        for (;;) {
            while (i <= j && !less(pivot, a[i]))
                ++i;
            while (i <= j && !less(a[j], pivot))
                --j;
            if (i >= j)
                break;
            std::swap(a[i], a[j]);
            ++i;
            --j;
        }
        std::swap(a[lo], a[j]);
        // [lo, j) and [j + 1, hi): defer the larger one, sort the smaller next.
        if (j - lo > hi - (j + 1)) {
            stack[depth++] = {lo, j};
            lo = j + 1;
        } else {
            stack[depth++] = {j + 1, hi};
            hi = j;
        }
    }
}

// Ascending by key.
template <class K, class V>
void sortByKey(SortItem<K, V>* items, unsigned n)
{
    quickSort(items, n, [](const SortItem<K, V>& a, const SortItem<K, V>& b) { return a.key < b.key; });
}

}  // namespace vel
