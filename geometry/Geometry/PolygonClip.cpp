/*
 * Runs boolean operations on polygons by moving them onto an integer grid, clipping there and
 * scaling the result back. ClipPolygons rejects bad input, picks one scale for both operands, and
 * lets Collect walk the result tree into rings with hole flags. IntersectContoursWithContour
 * repeats this for each piece against the same window and joins the results.
 */
#include "PolygonClip.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Clipper works on integers: every coordinate is scaled by one power of two chosen
// from the largest coordinate, so that it keeps about 50 bits of it.
double ScaleFor(const ClipPolygon& a, const ClipPolygon& b)
{
    double largest = 0;
    for (const ClipPolygon* p : {&a, &b})
        for (const auto& ring : p->contours)
            for (const VECTOR2& v : ring)
                largest = std::max({largest, std::fabs(v.x), std::fabs(v.y)});
    // Empty or all-zero input has no usable exponent, so the scale falls back to 1.
    if (!(largest > 0) || !std::isfinite(largest))
        return 1;
    // The largest coordinate is below 2^(ilogb + 1), so scaled values stay below 2^50. For 100,
    // ilogb is 6, the scale is 2^43 and the result about 8.8e14.
    return std::ldexp(1.0, 50 - std::ilogb(largest) - 1);
}

ClipperLib::Paths ToPaths(const ClipPolygon& polygon, double scale)
{
    ClipperLib::Paths paths;
    for (const auto& ring : polygon.contours) {
        ClipperLib::Path path;
        path.reserve(ring.size());
        for (const VECTOR2& v : ring)
            path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(v.x * scale)),
                              static_cast<ClipperLib::cInt>(std::llround(v.y * scale)));
        paths.push_back(std::move(path));
    }
    return paths;
}

void Collect(const ClipperLib::PolyNode& node, double scale, ClipPolygon& out)
{
    // The root of the tree carries no ring, so the walk starts at its children. A ring is stored
    // before its descendants, which puts holes behind their outer ring and islands behind the hole
    // around them.
    for (const ClipperLib::PolyNode* child : node.Childs) {
        ClipperLib::Path path = child->Contour;
        const bool hole = child->IsHole();
        // Orientation is true for a counter-clockwise ring. An outer ring that is clockwise, or a
        // hole that is counter-clockwise, is therefore reversed.
        if (ClipperLib::Orientation(path) == hole)
            std::reverse(path.begin(), path.end());
        std::vector<VECTOR2> ring;
        ring.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path)
            ring.emplace_back(p.X / scale, p.Y / scale);
        out.contours.push_back(std::move(ring));
        out.holes.push_back(hole);
        Collect(*child, scale, out);
    }
}

}  // namespace

bool ClipPolygons(int operation, const ClipPolygon& subject, const ClipPolygon& clip, ClipPolygon& result)
{
    static const ClipperLib::ClipType kTypes[] = {ClipperLib::ctDifference, ClipperLib::ctIntersection,
                                                  ClipperLib::ctXor, ClipperLib::ctUnion};
    // Emptied before the operands are read, so result must be a different object from both; on
    // failure it stays empty.
    result = ClipPolygon();
    if (operation < 0 || operation > 3)
        return false;
    // The clipper's integer grid holds finite coordinates only (it throws otherwise).
    for (const ClipPolygon* p : {&subject, &clip})
        for (const auto& ring : p->contours)
            for (const VECTOR2& v : ring)
                if (!std::isfinite(v.x) || !std::isfinite(v.y))
                    return false;
    const double scale = ScaleFor(subject, clip);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(ToPaths(subject, scale), ClipperLib::ptSubject, true);
    clipper.AddPaths(ToPaths(clip, scale), ClipperLib::ptClip, true);
    // A tree is requested instead of flat paths because it tells holes from outer rings.
    ClipperLib::PolyTree tree;
    if (!clipper.Execute(kTypes[operation], tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
        return false;
    Collect(tree, scale, result);
    return true;
}

void CContour2d::ToGpcPolygon(ClipPolygon& out) const
{
    out = ClipPolygon();
    if (IsEmpty())
        return;
    out.contours.push_back(Points());
    out.holes.push_back(false);
}

bool IntersectContoursWithContour(const CContour2d& window, const std::vector<CContour2d>& pieces,
                                  std::vector<CContour2d>& out, std::vector<bool>* holes)
{
    // Results gather in locals, so out and holes stay untouched when a clip fails. An empty window
    // yields an empty result and true.
    std::vector<CContour2d> collected;
    std::vector<bool> flags;
    if (!window.IsEmpty()) {
        ClipPolygon subject, clip, result;
        window.ToGpcPolygon(subject);
        // Pieces are clipped one by one and not united, so overlapping pieces give overlapping
        // results.
        for (const CContour2d& piece : pieces) {
            piece.ToGpcPolygon(clip);
            if (!ClipPolygons(kClipIntersection, subject, clip, result))
                return false;
            for (size_t i = 0; i < result.contours.size(); ++i) {
                collected.emplace_back(std::move(result.contours[i]));
                flags.push_back(result.holes[i]);
            }
        }
    }
    out = std::move(collected);
    if (holes != nullptr)
        *holes = std::move(flags);
    return true;
}
