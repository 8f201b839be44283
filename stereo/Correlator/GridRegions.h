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

// One link per 4-connected region of value-1 cells whose first cell (inner
// index outermost in the scan) has a value-2 neighbour before it.
std::vector<GridLink> LabelGridRegions(const CellGrid& grid);

}  // namespace SharpnessMeasure
