// Boundary representation of a solid: vertexes, faces (loops with planes) and the
// edge table derived from the loops.
//
// Build sequence: resizeVertexes(n, true) and fill; resizeFaces(m, true); per face
// resize(k, true) and fill its loop; initEdges(); calcPlanes(). The library never
// rebuilds the edge table or the planes behind the caller's back.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Edge.h"
#include "FacetMath/Face.h"

namespace vel {

class FACETMATH_API VelPolyhedron {
public:
    VelPolyhedron() = default;
    VelPolyhedron(const VelPolyhedron& p);
    ~VelPolyhedron();
    VelPolyhedron& operator=(const VelPolyhedron& p);

    VelPolyhedron& clear();
    VelPolyhedron& resizeVertexes(unsigned n, bool keep);
    VelPolyhedron& resizeEdges(unsigned n, bool keep);
    VelPolyhedron& resizeFaces(unsigned n, bool keep);

    // Rebuilds the edge table, sorted by (vertex0, vertex1).
    VelPolyhedron& initEdges();
    VelPolyhedron& calcPlanes();

    double volume() const;
    double surfaceArea() const;
    Def<double> faceArea(unsigned i) const;
    Def<Vector3> centerOfMass() const;
    Def<Vector3> faceCenterOfMass(unsigned i) const;

    Vector3* vertexes = nullptr;
    Edge* edges = nullptr;
    Face* faces = nullptr;  // a counted array, so destruction can visit every face
    unsigned nVertexes = 0;
    unsigned nEdges = 0;
    unsigned nFaces = 0;
};

FACETMATH_API void swap(VelPolyhedron& a, VelPolyhedron& b);

// Growable array of polyhedra; owns its elements.
class FACETMATH_API VelPolyhedronArray {
public:
    VelPolyhedronArray() = default;
    VelPolyhedronArray(const VelPolyhedronArray&) = delete;
    VelPolyhedronArray& operator=(const VelPolyhedronArray&) = delete;
    ~VelPolyhedronArray();

    VelPolyhedronArray& resize(unsigned n, bool keep)
    {
        if (capacity < n)
            reserve(n, keep);
        for (unsigned i = n; i < count; ++i)
            items[i].clear();
        count = n;
        return *this;
    }
    VelPolyhedron& inc()
    {
        if (count == capacity)
            reserve(2 * count, true);
        return items[count++];
    }

    VelPolyhedron& operator[](unsigned i) { return items[i]; }
    const VelPolyhedron& operator[](unsigned i) const { return items[i]; }

    VelPolyhedron* items = nullptr;
    unsigned count = 0;
    unsigned capacity = 0;

private:
    void reserve(unsigned n, bool keep);
};

}  // namespace vel
