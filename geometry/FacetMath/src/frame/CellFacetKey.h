// Key of a facet of an eight-vertex cell of the higher-dimensional hull: the cell's
// vertex indices without one, and a check value that makes unequal keys cheap to tell
// apart before comparing all seven indices.
#pragma once

namespace vel::detail {

struct CellFacetKey {
    unsigned index[7];
    unsigned check;

    // The facet opposite position k of the cell; for k above 7 only the check value
    // is recomputed.
    void set(unsigned k, const unsigned (&cell)[8])
    {
        if (k <= 7)
            for (unsigned i = 0, j = 0; i < 8; ++i)
                if (i != k)
                    index[j++] = cell[i];
        check = index[3] + index[4] + index[5] + index[6];
    }
};

}  // namespace vel::detail
