// The walk shared by the largest inscribed circle and the largest inscribed copy: a
// chain of sites between two ends is split at the point found for it, and both parts
// are walked again from that point. The parts wait on a stack of their own instead of
// the call stack, whose depth would grow with the number of sites; they are taken in
// the order a recursion would take them (the part before the split first), so among
// results of equal size the same one wins.
#pragma once

#include "FacetMath/Def.h"

#include <vector>

namespace vel {

// split(from, s, t, M) gives the point for the chain s .. t seen from `from` (undefined
// when there is none) and the site M it splits at, M = t when it does not split;
// larger(a, b) says a beats b. Returns the winning point, undefined when the first
// chain gave none.
template <class T, class Split, class Larger>
Def<T> walkSplits(const T& from, unsigned s, unsigned t, Split split, Larger larger)
{
    struct Piece {
        T from;
        unsigned s, t;
    };
    std::vector<Piece> pending = {Piece{from, s, t}};
    Def<T> result;
    while (!pending.empty()) {
        const Piece p = pending.back();
        pending.pop_back();
        unsigned M = p.t;
        const Def<T> best = split(p.from, p.s, p.t, M);
        if (!best)
            continue;
        if (!result || larger(best.value, result.value))
            result = best;
        if (M == p.t)
            continue;
        if (M + 1 < p.t)
            pending.push_back(Piece{best.value, M, p.t});
        if (M > p.s + 1)
            pending.push_back(Piece{best.value, p.s, M});
    }
    return result;
}

}  // namespace vel
