// ClipSolid: a closed solid as a face list, cut by planes one after another; each cut
// keeps the part on the negative side of its plane and closes every piece of the
// section with a face that carries the cut's tag. A face is cut as one loop, so a
// face that the plane crosses more than twice (a notched face) is not split apart.
#pragma once

#include "Vector.h"

#include <vector>

struct ClipSolidFace {
    static constexpr int kUnsetTag = -123456789;

    double plane[4];           // a x + b y + c z + d = 0, (a, b, c) outward
    std::vector<int> corners;  // counter-clockwise seen from outside, not closed
    int tag = kUnsetTag;
};

class ClipSolid {
public:
    // The cube [-h, h] on every axis.
    void MakeCube(double halfSize);
    // Cuts by each plane in turn, every section face tagged with tag; a plane with a
    // zero normal is ignored, and one that removes everything leaves an empty solid.
    // out may be this solid; false (out untouched) for corners that name no vertex
    // or a section that does not close.
    bool ClipByPlanes(int count, const double (*planes)[4], int tag, ClipSolid& out) const;

    std::vector<VECTOR> vertices;
    std::vector<ClipSolidFace> faces;

private:
    bool Cut(const double plane[4], int tag);
};
