/*
 * Marks the walked grid cells as unmatched (0), interior (1) or border (2) in the shared region
 * grid, has that grid labelled, and turns a walk along border cells from each returned link into
 * smoothed segments. The marks must be complete before labelling, and the traces read the same
 * grid afterwards, so two runs must not overlap. Segments and disparity pairs of successive traces
 * are appended in matching order.
 */
#include "SharpAreas.h"

#include "GridRegions.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace SharpnessMeasure {
namespace {

// Consecutive entries, last and first included, lie side by side around a cell, so adding one
// modulo 8 turns the search by 45 degrees. The trace depends on this order.
const cv::Point kTurns[] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};

int TurnIndex(const cv::Point& direction)
{
    for (int k = 0; k < 8; ++k)
        if (kTurns[k] == direction)
            return k;
    // Reached for a step that is none of the eight, such as (0, 0).
    return 0;
}

void TraceArea(const CellValues& cells, const GridLink& link, int netWidth, int netHeight, SSharpAreas* out)
{
    const CellGrid& region = RegionGrid();
    const int columns = static_cast<int>(region.size());
    const int rows = columns > 0 ? static_cast<int>(region[0].size()) : 0;
    auto isBorder = [&](int o, int i) { return o >= 0 && o < columns && i >= 0 && i < rows && region[o][i] == 2; };
    int o = link.outer, i = link.inner;
    cv::Point position(cells[o][i].x, cells[o][i].y);
    std::set<std::pair<int, int>> visited{{o, i}};
    int turn = TurnIndex(cv::Point(link.outerStep, link.innerStep));
    std::vector<cv::Point> points;
    std::vector<cv::Vec2i> pairs;
    while (true) {
        int previous = turn;
        bool found = false;
        for (int k = 0; k < 8; ++k) {
            previous = turn;
            turn = (turn + 1) % 8;
            if (isBorder(o + kTurns[turn].x, i + kTurns[turn].y)) {
                found = true;
                break;
            }
        }
        if (!found)
            break;
        const cv::Point step = kTurns[turn];
        const cv::Point next(position.x + netWidth * step.x, position.y + netHeight * step.y);
        if (points.empty())
            points.push_back(position);
        points.push_back(next);
        position = next;
        const int o2 = o + step.x, i2 = i + step.y;
        pairs.emplace_back(cells[o][i].d, cells[o2][i2].d);
        // The next search resumes from the cell probed just before the hit, seen from the new
        // cell. From (5, 5) with a hit at turn 1, the new cell is (6, 5) and the earlier probe (6,
        // 6): direction (0, 1), turn 7, so turn 0 is tried first.
        const cv::Point before = kTurns[previous];
        turn = TurnIndex(cv::Point(o + before.x - o2, i + before.y - i2));
        // The step is already recorded here, so a walk that meets a visited cell keeps the segment
        // leading to it.
        if (!visited.insert({o2, i2}).second || o2 <= 0 || o2 >= columns - 1 || i2 <= 0 || i2 >= rows - 1)
            break;
        o = o2;
        i = i2;
    }
    if (points.size() < 2)
        return;
    // Weights 1-2-1 with both ends fixed: x of 16, 116, 116 moves the middle point to 91. The
    // number of points stays the same, which keeps one disparity pair per segment.
    std::vector<cv::Point> smooth{points.front()};
    for (size_t k = 1; k + 1 < points.size(); ++k) {
        smooth.emplace_back(
            static_cast<int>(std::nearbyint((points[k - 1].x + 2.0 * points[k].x + points[k + 1].x) * 0.25)),
            static_cast<int>(std::nearbyint((points[k - 1].y + 2.0 * points[k].y + points[k + 1].y) * 0.25)));
    }
    smooth.push_back(points.back());
    for (size_t k = 0; k + 1 < smooth.size(); ++k)
        out->segments.emplace_back(smooth[k].x, smooth[k].y, smooth[k + 1].x, smooth[k + 1].y);
    out->disparities.insert(out->disparities.end(), pairs.begin(), pairs.end());
}

}  // namespace

SSharpAreas TraceSharpAreas(const CellValues& cells, int walkedColumns, int walkedRows, int netWidth, int netHeight)
{
    SSharpAreas areas;
    const int columns = static_cast<int>(cells.size());
    const int rows = columns > 0 ? static_cast<int>(cells[0].size()) : 0;
    walkedColumns = std::clamp(walkedColumns, 0, columns);
    walkedRows = std::clamp(walkedRows, 0, rows);
    auto matched = [&](int c, int r) { return c >= 0 && c < columns && r >= 0 && r < rows && cells[c][r].Matched(); };
    CellGrid& region = RegionGrid();
    region.assign(walkedColumns, std::vector<int>(walkedRows, 0));
    for (int r = 0; r < walkedRows; ++r) {
        for (int c = 0; c < walkedColumns; ++c) {
            if (!matched(c, r))
                continue;
            const bool interior = c > 0 && c < columns - 1 && r > 0 && r < rows - 1 && matched(c - 1, r) &&
                                  matched(c + 1, r) && matched(c, r - 1) && matched(c, r + 1);
            region[c][r] = interior ? 1 : 2;
            if (!interior)
                areas.border.push_back(cells[c][r]);
        }
    }
    std::vector<GridLink> links;
    for (const GridLink& link : LabelGridRegions(links))
        TraceArea(cells, link, netWidth, netHeight, &areas);
    return areas;
}

}  // namespace SharpnessMeasure
