// OrientedBoundingBox: a box with its own axes, as the IG cube fits it to a stone: a
// centre, three axes (not necessarily unit or perpendicular) and the full extent
// along each, in units of its axis. Its polyhedron is built on first request and kept.
#pragma once

#include "Polyhedron.h"

class CKDTreeRayTracer;

class OrientedBoundingBox {
public:
    OrientedBoundingBox() = default;
    OrientedBoundingBox(const OrientedBoundingBox& other) { *this = other; }
    OrientedBoundingBox& operator=(const OrientedBoundingBox& other);
    ~OrientedBoundingBox();

    // The axes and the size each longer than 1e-10.
    bool IsValid() const;
    // Keeps the cached polyhedron, which the next Set replaces.
    void Reset();
    // Takes the values even when they make no valid box, and then says so.
    bool Set(const VECTOR& centre, const VECTOR& axis1, const VECTOR& axis2, const VECTOR& axis3, const VECTOR& size);
    // Faces 0 and 1 across +axis1 and -axis1, 2 and 3 across axis2, 4 and 5 across
    // axis3, planes outward; empty when it cannot be built.
    void ToPolyhedron(POLYHEDRON& out);

    VECTOR centre{0, 0, 0};
    VECTOR size{0, 0, 0};
    VECTOR axis1{0, 0, 0};
    VECTOR axis2{0, 0, 0};
    VECTOR axis3{0, 0, 0};
    // A tracer that travels with the box: copies clone it, Set lets it go. Nothing in
    // the library attaches one.
    CKDTreeRayTracer* tracer = nullptr;

private:
    POLYHEDRON m_box;
};
