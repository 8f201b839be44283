// IRayTracer: where a straight line crosses the surface of one closed polyhedron, and
// through which facet. Every layer of a modeling context owns one; threads that trace
// at once each take their own Clone, because a query marks the triangles it tests.
#pragma once

#include "Polyhedron.h"

#include <vector>

struct Ray {
    VECTOR direction;  // unit length
    VECTOR origin;
};

// A ray from origin along direction made unit; a direction not longer than 1e-10
// becomes (1, 0, 0).
Ray MakeRay(const VECTOR& origin, const VECTOR& direction);

// A pure interface without AddRef and Release: the tracer is not exported, and its
// holders count their references on the implementation.
class IRayTracer {
public:
    virtual ~IRayTracer() = default;
    // Triangulates the polyhedron and builds the search tree over its triangles.
    virtual bool Build(const POLYHEDRON& polyhedron) = 0;
    // An independent tracer (count 0) that answers as this one does; its traced
    // polyhedron stays empty.
    virtual IRayTracer* Clone() const = 0;
    // The crossing nearest along the whole line in the ray's direction: crossings
    // behind the origin count with negative distance, so a ray started inside a body
    // finds the crossing behind it. facet -1 and point (0, 0, 0) when the line misses.
    // False when the query cannot run (no tree, direction shorter than 1e-5).
    virtual bool FindNearestHit(const Ray& ray, VECTOR* point, int* facet) = 0;
    // Every crossing of the line with its facet, in the order the tree met them.
    virtual bool FindAllHits(const Ray& ray, std::vector<VECTOR>* points, std::vector<int>* facets) = 0;
};
