// The distance interfaces of the surface library: signed distances from points to a
// closed triangulated polyhedron (negative inside, positive outside) and inside tests.
//
// The objects are plain abstract classes, not reference counted: AddRef returns 1 and
// does nothing, Release destroys the object at once. Objects come from the station
// (ISurfaceStation.h). The slot order of the three interfaces is fixed.
//
// Usual calling order: SetBox, BuildFromWrapInBox (non-zero is a failure), Distances
// one or more times, Release.
#pragma once

#include <cstdint>

class POLYHEDRON2;

// Build results.
enum SurfaceBuildResult : int {
    kSurfaceBuildOk = 0,
    kSurfaceBuildVertexOutside = -1,  // a vertex outside the cube, not a finite number, or no cube at all
    kSurfaceBuildNoMemory = -2,       // the face or edge records could not be allocated
};

// The value Distances writes for a point it cannot place: a point outside the cube, or
// any point while the object holds no usable grid (never built, failed build, SetBox
// after the build). Callers take any value above 999 for it.
constexpr double kSurfaceDistanceNotPlaced = 1000.0;

class ISurfaceDistance {
public:
    virtual int AddRef() = 0;
    // Fits the cube to the polyhedron's vertices, then builds the grid over it.
    virtual int BuildFromPolyhedron(const POLYHEDRON2& poly) = 0;
    // Writes the signed distance of each of count points (x, y, z each) to out, or
    // kSurfaceDistanceNotPlaced for a point it cannot place. True, unless count is
    // negative or an array is missing.
    virtual bool Distances(double* out, const double* points, int count) = 0;
    virtual void Release() = 0;
    // True when every vertex of poly is inside; false for a polyhedron without a vertex
    // array and while the object holds no usable grid.
    virtual bool ContainsPolyhedron(const POLYHEDRON2& poly) = 0;
    // Writes 1 (inside) or 0 for each point. Returns false, with every answer 0, while
    // the object holds no usable grid.
    virtual bool Inside(unsigned char* out, const double* points, int count) = 0;
    virtual void Reserved() = 0;

protected:
    ~ISurfaceDistance() = default;
};

class ISurfaceDistanceBox : public ISurfaceDistance {
public:
    // Fits the cube to a box: side 1.0001 times the largest extent, centred on the box.
    // A grid built before must be built again before further queries.
    virtual void SetBox(const double lower[3], const double upper[3]) = 0;
    virtual void GetBox(double lower[3], double upper[3]) = 0;
    // Builds inside the cube set before; kSurfaceBuildVertexOutside when a vertex is not in it.
    virtual int BuildFromPolyhedronInBox(const POLYHEDRON2& poly) = 0;

protected:
    ~ISurfaceDistanceBox() = default;
};

class ISurfaceDistance64 : public ISurfaceDistanceBox {
public:
    // The read-only view of a polyhedron that a caller hands to the builder. A pointer
    // it returns stays valid until the next call on the same wrap.
    class IPolyhedronWrap {
    public:
        virtual std::uint32_t GetVerticesCount() = 0;
        // Three doubles x, y, z.
        virtual const double* GetVertex(std::uint32_t i) = 0;
        virtual std::uint32_t GetSidesCount() = 0;
        // Faces are triangles; the builder never asks.
        virtual std::uint32_t GetSideVerticesCount(std::uint32_t i) = 0;
        // Three vertex indices V0, V1, V2.
        virtual const std::int32_t* GetSideInds(std::uint32_t i) = 0;
        // a, b, c, d with the normal (a, b, c) pointing out of the solid.
        virtual const double* GetSidePlane(std::uint32_t i) = 0;
        virtual std::uint32_t GetBonesCount() = 0;
        // First vertex, second vertex, first face, second face; -1 for a missing face.
        virtual const std::int32_t* GetBone(std::uint32_t i) = 0;

    protected:
        ~IPolyhedronWrap() = default;
    };

    // Fits the cube to the wrap's vertices, then builds the grid over it.
    virtual int BuildFromWrap(IPolyhedronWrap* wrap) = 0;
    // Builds over the wrap inside the cube set before.
    virtual int BuildFromWrapInBox(IPolyhedronWrap* wrap) = 0;

protected:
    ~ISurfaceDistance64() = default;
};
