/*
 * Finds connected regions of cells with value 1 in a shared grid and links them to adjoining cells
 * with value 2. The grid must be filled through RegionGrid before LabelGridRegions runs, which
 * gives provisional labels, merges those that touch, then tests one cell per region.
 */
#include "GridRegions.h"

#include <set>

namespace SharpnessMeasure {

// Returns the one grid itself, so changes made through the reference are what the next labelling
// reads.
CellGrid& RegionGrid()
{
    static CellGrid grid;
    return grid;
}

std::vector<GridLink>& LabelGridRegions(std::vector<GridLink>& links)
{
    links.clear();
    const CellGrid& grid = RegionGrid();
    const int n = static_cast<int>(grid.size());
    if (n == 0)
        return links;
    const int m = static_cast<int>(grid[0].size());
    CellGrid labels(n, std::vector<int>(m, 0));
    // Columns shorter than the first read as 0 beyond their end.
    auto cell = [&](int a, int b) { return b < static_cast<int>(grid[a].size()) ? grid[a][b] : 0; };
    int counter = 1;
    for (int b = 0; b < m; ++b) {
        for (int a = 0; a < n; ++a) {
            if (cell(a, b) != 1)
                continue;
            labels[a][b] = a > 0 && labels[a - 1][b] > 0 ? labels[a - 1][b] : counter++;
        }
    }
    // The labels are taken by value because the arguments come from the table being rewritten.
    auto relabel = [&](int from, int to) {
        for (auto& column : labels)
            for (int& label : column)
                if (label == from)
                    label = to;
    };
    // Each merge removes one label, so the sweeps end. Rows 1 0 1 and 1 1 1 start with labels 1, 2
    // and 3 and all end as 2.
    for (bool changed = true; changed;) {
        changed = false;
        for (int b = 0; b < m; ++b) {
            for (int a = 0; a < n; ++a) {
                if (labels[a][b] <= 0)
                    continue;
                if (a > 0 && labels[a - 1][b] > 0 && labels[a - 1][b] != labels[a][b]) {
                    relabel(labels[a][b], labels[a - 1][b]);
                    changed = true;
                }
                if (b > 0 && labels[a][b - 1] > 0 && labels[a][b - 1] != labels[a][b]) {
                    relabel(labels[a][b], labels[a][b - 1]);
                    changed = true;
                }
            }
        }
    }
    std::set<int> seen;
    for (int b = 0; b < m; ++b) {
        for (int a = 0; a < n; ++a) {
            const int label = labels[a][b];
            // Only a region's first cell in scan order is tested; if it has no 2 to the left,
            // above or diagonally between them, the region gets no link.
            if (label == 0 || !seen.insert(label).second)
                continue;
            // A link holds the position of the 2 and the step from there to the region's cell. The
            // order of the tests allows one link per region.
            if (a > 0 && cell(a - 1, b) == 2)
                links.push_back({a - 1, b, 1, 0});
            else if (b > 0 && cell(a, b - 1) == 2)
                links.push_back({a, b - 1, 0, 1});
            else if (a > 0 && b > 0 && cell(a - 1, b - 1) == 2)
                links.push_back({a - 1, b - 1, 1, 1});
        }
    }
    return links;
}

}  // namespace SharpnessMeasure
