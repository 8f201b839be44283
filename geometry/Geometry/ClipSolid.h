// ClipSolid: a closed solid as a face list with face adjacency, cut by planes one
// after another. Each cut keeps the part on the negative side of its plane and closes
// every piece of the section with a face that carries the cut's tag; a face that the
// plane cuts into several pieces becomes several faces. The cut itself works on a
// linked body of vertices, edges and faces (ClipSolid.cpp).
#pragma once

#include "Vector.h"

#include <vector>

struct ClipSolidFace {
    static constexpr int kUnsetTag = -123456789;

    // Sets the loop (counter-clockwise seen from outside, not closed); the neighbour
    // entries stay -1 until ClipSolid::RebuildAdjacency.
    void SetCorners(const std::vector<int>& corners);
    std::vector<int> Corners() const { return std::vector<int>(links.begin(), links.begin() + cornerCount); }

    double plane[4] = {0, 0, 0, 0};  // a x + b y + c z + d = 0, (a, b, c) outward
    unsigned cornerCount = 0;
    // 3n + 1 entries for n corners: the corners closed by repeating the first; for
    // edge k (corner k to k + 1) the neighbouring face across it; the position of the
    // same edge in that face's loop. -1 where there is no neighbour.
    std::vector<int> links;
    int tag = kUnsetTag;
};

class ClipSolid {
public:
    // The cube [-h, h] on every axis, with its adjacency.
    void MakeCube(double halfSize);
    // Closes each loop and recomputes the neighbour entries from the loops.
    void RebuildAdjacency();
    // Cuts by each plane in turn, every section face tagged with tag; a plane with a
    // zero normal is ignored, and one that removes everything leaves an empty solid.
    // out may be this solid. False, with both left as they were, for a solid that is
    // not closed: an edge without its neighbour, a neighbour out of range, or a
    // corner that names no vertex.
    bool ClipByPlanes(unsigned count, const double (*planes)[4], int tag, ClipSolid& out) const;

    std::vector<VECTOR> vertices;
    std::vector<ClipSolidFace> faces;
};
