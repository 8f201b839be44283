// Surface_distance: signed distances to a closed triangulated polyhedron, with a fixed
// grid of 27 x 27 x 27 cells, grouped into 9 x 9 x 9 blocks, over the cube.
//
// Each cell lists the triangles and the edges that touch it; each block lists its cells
// that hold triangles. The grid places a point (a point outside the cube gets the
// marker) and carries the rays of the inside test. The nearest element of a point is
// found in a tree of boxes over the same elements (ElementTree.h), so every placed point
// gets its true distance however the polyhedron fills the cells; the rays try the faces of
// their bins (RayBins.h) and count those that the walk along the grid's cells would meet.
#pragma once

#include "ElementTree.h"
#include "ISurfaceDistance.h"
#include "RayBins.h"
#include "SurfaceElements.h"
#include "Vec3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class Surface_distance final : public ISurfaceDistance64 {
public:
    Surface_distance();
    ~Surface_distance();
    Surface_distance(const Surface_distance&) = delete;
    Surface_distance& operator=(const Surface_distance&) = delete;

    int AddRef() override;
    int BuildFromPolyhedron(const POLYHEDRON2& poly) override;
    bool Distances(double* out, const double* points, int count) override;
    void Release() override;
    bool ContainsPolyhedron(const POLYHEDRON2& poly) override;
    bool Inside(unsigned char* out, const double* points, int count) override;
    void Reserved() override;
    void SetBox(const double lower[3], const double upper[3]) override;
    void GetBox(double lower[3], double upper[3]) override;
    int BuildFromPolyhedronInBox(const POLYHEDRON2& poly) override;
    int BuildFromWrap(IPolyhedronWrap* wrap) override;
    int BuildFromWrapInBox(IPolyhedronWrap* wrap) override;

    // The most recent value computed by Distances.
    double LastDistance() const { return lastDistance_; }

    static constexpr int kCellsPerSide = 27;
    static constexpr int kBlocksPerSide = 9;
    static constexpr int kCellCount = kCellsPerSide * kCellsPerSide * kCellsPerSide;
    static constexpr int kBlockCount = kBlocksPerSide * kBlocksPerSide * kBlocksPerSide;

private:
    struct Cell {
        Vec3 centre;
        const FaceRecord** faceBegin;
        const FaceRecord** faceEnd;
        const EdgeRecord** edgeBegin;
        const EdgeRecord** edgeEnd;
        Cell* next;  // in its block's list of cells that hold faces
    };
    struct Block {
        Vec3 centre;
        bool hasFaces;
        Cell* head;
    };
    using Registrations = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // (cell, element)

    void fitCube(const Vec3& lower, const Vec3& upper);
    bool cubeUsable() const;
    void freeGrid();
    int build(IPolyhedronWrap* wrap, bool fitToVertices);
    bool makeFaceRecord(const double plane[4], const Vec3& v0, const Vec3& v1, const Vec3& v2, FaceRecord& r) const;
    void registerEdge(const EdgeRecord& e, std::uint32_t index, Registrations& out) const;
    void registerFace(const FaceRecord& f, const Vec3 v[3], std::uint32_t index, Registrations& out) const;
    // Fills the cells' slices from the registrations of records that moved to moves[record].
    template <typename Record>
    void sortIntoCells(const Registrations& registrations, const Record* records,
                       const std::vector<std::uint32_t>& moves, std::vector<const Record*>& pointers,
                       const Record** Cell::*begin, const Record** Cell::*end);

    int buildCellCoordinate(double c, int axis) const;
    Vec3 cellLower(int x, int y, int z) const;
    bool cellContains(const Vec3& lower, const Vec3& p) const;
    bool lineCrossesCell(const Vec3& p, const Vec3& d, const Vec3& lower, const double threshold[3]) const;
    // How a ray's crossing q of the face's plane meets the triangle: kRayMisses,
    // kRayCrosses inside it, or kRayGrazes within a rounding margin of its sides, where
    // the neighbouring face evaluated on its own numbers may see the same point outside
    // itself, so that the crossing cannot be counted once for sure.
    enum RayHit { kRayMisses, kRayCrosses, kRayGrazes };
    static RayHit rayHit(const FaceRecord& f, const Vec3& q)
    {
        constexpr double kMargin = 1e-9;
        const double u = dot(f.a, q) + f.a0;
        const double v = dot(f.b, q) + f.b0;
        const double w = 1 - u - v;
        if (u < -kMargin || v < -kMargin || w < -kMargin)
            return kRayMisses;
        return u > kMargin && v > kMargin && w > kMargin ? kRayCrosses : kRayGrazes;
    }

    // How the ray from p along axis meets the face: kRayMisses also for a face parallel
    // to the axis or one behind p; t is the way along the ray to the face's plane.
    static RayHit axisRayHit(const FaceRecord& f, const Vec3& p, int axis, double& t)
    {
        const double nk = f.n[axis];
        if (std::fabs(nk) < 1e-18)
            return kRayMisses;
        t = -(dot(f.n, p) + f.d) / nk;
        if (!(t > 0))
            return kRayMisses;
        Vec3 hit = p;
        hit[axis] += t;
        return rayHit(f, hit);
    }

    double signedDistance(const Vec3& p, bool& placed) const;
    bool inside(const Vec3& p) const;
    int rayCount(const Vec3& p, int axis, bool& ambiguous) const;
    // The same count by a walk along the grid's cells.
    int cellRayCount(const Vec3& p, int axis, bool& ambiguous) const;
    // Whether the face lies in one of the cells first, first + stride, ..., last.
    bool registeredAlong(std::uint32_t face, int first, int last, int stride) const
    {
        for (std::uint32_t c = faceCellStart_[face]; c < faceCellStart_[face + 1]; ++c) {
            const int cell = faceCells_[c];
            if (cell >= first && cell <= last && (cell - first) % stride == 0)
                return true;
        }
        return false;
    }
    // How the ray from p in the direction meets the face; nk is the slope of the ray to
    // the face's plane.
    static RayHit slantedRayHit(const FaceRecord& f, const Vec3& p, const Vec3& direction, double& t, double& nk)
    {
        nk = dot(f.n, direction);
        if (std::fabs(nk) < 1e-18)
            return kRayMisses;
        t = -(dot(f.n, p) + f.d) / nk;
        if (!(t > 0))
            return kRayMisses;
        return rayHit(f, p + direction * t);
    }
    // The counts of the slanted ray m, from its bins and by trying every face.
    int slantedRayCount(const Vec3& p, int m, bool& ambiguous) const;
    int everyFaceRayCount(const Vec3& p, const Vec3& direction, bool& ambiguous) const;

    Vec3 minCorner_{0, 0, 0};
    Vec3 maxCorner_{0, 0, 0};
    double side_ = 0;
    double h_ = 0;
    double invH_ = 0;
    double cellHalfDiagonal_ = 0;
    bool hasGrid_ = false;

    Cell cells_[kCellCount];
    Block blocks_[kBlockCount];
    FaceRecord* faces_ = nullptr;
    std::size_t faceCount_ = 0;
    EdgeRecord* edges_ = nullptr;
    std::size_t edgeCount_ = 0;
    std::vector<const FaceRecord*> facePointers_;
    std::vector<const EdgeRecord*> edgePointers_;
    // The sum of the two faces' unit normals of each edge, in the polyhedron's order: for a
    // point whose nearest point lies inside the edge, its side tells inside from outside.
    std::vector<Vec3> edgeNormals_;
    ElementTree tree_;
    // The cells each face record is registered in: faceCells_[faceCellStart_[r], faceCellStart_[r + 1]).
    std::vector<std::uint32_t> faceCellStart_;
    std::vector<std::uint16_t> faceCells_;
    // The rays' bins, made from the corners of the faces (in record order) once the rays
    // ask often enough (inside()), on the one thread that uses the object.
    void makeRays() const;
    mutable std::size_t rayWalks_ = 0;
    double scale_ = 0;  // the largest coordinate of a point in the cube
    mutable std::vector<std::array<Vec3, 3>> rayCorners_;
    mutable RayBins rays_;
    mutable bool raysMade_ = false;

    double lastDistance_ = 0;
};
