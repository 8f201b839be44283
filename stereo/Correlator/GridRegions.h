// Connected regions of a coarse cell grid, and for the first cell of each
// region a neighbouring cell of the second kind to start a trace from.
#pragma once

#include <vector>

namespace SharpnessMeasure {

// grid[a][b]: 1 a region cell, 2 a cell of the second kind, else background.
using CellGrid = std::vector<std::vector<int>>;

struct GridLink {
    int outer;
    int inner;
    int outerStep;
    int innerStep;
};

// The library's one region grid. The Fourier path fills it before it labels
// the regions and traces them, and it keeps the last run's cells until the
// next run: two objects must not run the Fourier path at the same time.
CellGrid& RegionGrid();

// Reads the region grid and replaces the content of `links` with one link
// per 4-connected region of value-1 cells whose first cell (inner index
// outermost in the scan) has a value-2 neighbour before it; returns `links`.
std::vector<GridLink>& LabelGridRegions(std::vector<GridLink>& links);

}  // namespace SharpnessMeasure
