// CKDTreeRayTracer: the polyhedron split into triangles, kept in a KD tree of
// axis-aligned boxes, each hit triangle mapped back to the facet it came from.
//
// Like every tolerance of the library, the tree's are absolute, in model units: box
// bounds and split planes rounded to 1e-5, boxes widened by 1e-4, lines and triangles
// that meet by less than 1e-5 taken as not meeting. Stones are modelled in
// millimetres.
#pragma once

#include "PvxExport.h"
#include "RayTracer.h"

#include <cstdint>
#include <memory>
#include <vector>

// Whether the triangle meets the cube of side 1 centred at the origin (Voorhies's
// test), with the tree's overlap tolerance at the cube's diagonals.
bool TriangleMeetsUnitCube(const VECTOR& a, const VECTOR& b, const VECTOR& c);

// The working record of one query: the line, and the crossings found, as points in
// model coordinates and triangle indices in step.
struct RayQuery {
    bool hit = false;
    VECTOR origin{0, 0, 0};
    VECTOR direction{0, 0, 0};
    std::vector<VECTOR> points;
    std::vector<int> triangles;
};

class TriangleKDTree {
public:
    struct TriangleRecord {
        int a, b, c;
        std::uint8_t visited;
    };

    // Empty tree: every query fails.
    bool Build(const std::vector<VECTOR>& vertices, const std::vector<TriangleRecord>& triangles);
    bool IsEmpty() const { return !m_root; }
    // The root's shape: whether it is a leaf, and the axis of its split plane.
    bool IsLeafRoot() const { return m_root && m_root->IsLeaf(); }
    int RootAxis() const { return m_root ? m_root->axis : -1; }
    // The crossings of the query's line with the triangles; false without a tree or
    // for a direction shorter than 1e-5.
    bool Query(RayQuery& query);
    std::unique_ptr<TriangleKDTree> Clone() const;

    // Splitting stops at this many triangles or this depth.
    static constexpr int kLeafLimit = 10;
    static constexpr int kDepthLimit = 20;

private:
    struct KDNode {
        int axis = 0;
        double offset = 0;               // the plane lies at -offset on the axis
        std::unique_ptr<KDNode> childA;  // the side beyond the plane
        std::unique_ptr<KDNode> childB;
        std::vector<int> own;
        bool IsLeaf() const { return !childA && !childB; }
    };
    struct Box {
        double lo[3], hi[3];
    };

    static std::unique_ptr<KDNode> CloneNode(const KDNode& node);
    bool TriangleMeetsBox(const TriangleRecord& t, const Box& box) const;
    // The crossing parameter along the line, when the line meets the triangle.
    bool Hit(const TriangleRecord& t, const VECTOR& origin, const VECTOR& direction, double& at) const;

    std::unique_ptr<KDNode> m_root;
    Box m_box{};
    std::vector<TriangleRecord> m_triangles;
    std::vector<VECTOR> m_vertices;
    std::vector<VECTOR> m_boxCorners;  // the root box, to clip lines against
};

// Reference counted like the library's exported objects, count 0 when made; its holders
// keep it by this class, since the interface has no AddRef or Release.
class CKDTreeRayTracer final : public IRayTracer, public pvx::SmartObject {
public:
    std::int32_t AddRef()
    {
        ++m_refCount;
        return 0;
    }
    std::int32_t Release()
    {
        if (--m_refCount == 0)
            delete static_cast<pvx::SmartObject*>(this);
        return 0;
    }

    bool Build(const POLYHEDRON& polyhedron) override;
    CKDTreeRayTracer* Clone() const override;
    bool FindNearestHit(const Ray& ray, VECTOR* point, int* facet) override;
    bool FindAllHits(const Ray& ray, std::vector<VECTOR>* points, std::vector<int>* facets) override;
    // The triangles that Build traced, one facet each; empty on a clone. Whoever
    // builds a tracer reads it right after Build.
    const POLYHEDRON& GetTracedPolyhedron() const { return m_traced; }

    // The tree, for tests of its shape.
    const TriangleKDTree* GetTree() const { return m_tree.get(); }

private:
    POLYHEDRON m_traced;
    std::vector<int> m_facetMap;  // source facet of each triangle
    std::unique_ptr<TriangleKDTree> m_tree = std::make_unique<TriangleKDTree>();
    RayQuery m_query;  // scratch of one query
};
