// The border cells of the matched region of the Fourier path, and a
// smoothed closed line along the border of each matched area.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace SharpnessMeasure {

struct SCellMatch {
    int x = 0;
    int y = 0;
    int d = 0;
    bool Matched() const { return x != 0 || y != 0; }
};

// [column][row] of the grid's matched points; unmatched cells are zero.
using CellValues = std::vector<std::vector<SCellMatch>>;

struct SSharpAreas {
    std::vector<SCellMatch> border;
    std::vector<cv::Vec4i> segments;     // x1, y1, x2, y2 in working pixels
    std::vector<cv::Vec2i> disparities;  // one pair per segment
};

// Over the cells the grid match walked (the first `walkedColumns` columns
// and `walkedRows` rows): a matched cell is a border cell unless all four
// neighbours matched and it is not on the grid's edge. The cells go into the
// library's region grid (GridRegions.h), each region of interior cells of
// which is traced along its border cells by whole net steps from its first
// border neighbour; the trace ends at the walked cells' edge.
SSharpAreas TraceSharpAreas(const CellValues& cells, int walkedColumns, int walkedRows, int netWidth, int netHeight);

}  // namespace SharpnessMeasure
