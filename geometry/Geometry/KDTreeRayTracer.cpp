#include "KDTreeRayTracer.h"

#include "ErrorLine.h"
#include "PolyhedrEx.h"
#include "Triangulator3D.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

const char kUnit[] = "KDTreeRayTracer.cpp";

// The tree's tolerances, in model units.
constexpr double kEpsilon = 1e-5;
constexpr double kBoxMargin = 1e-4;
// The overlap test's tolerance, held in single precision, about the unit cube.
const double kOverlapTolerance = static_cast<float>(1e-4);

double RoundUp(double v) { return std::ceil(v * 100000.0) / 100000.0; }

// Moeller and Trumbore: the parameter along the line at which it meets the triangle
// abc; crossings behind the origin count.
bool LineMeetsTriangle(const VECTOR& a, const VECTOR& b, const VECTOR& c, const VECTOR& origin, const VECTOR& direction,
                       double epsilon, double& at)
{
    const VECTOR e1 = b - a;
    const VECTOR e2 = c - a;
    const VECTOR p = direction & e2;
    const double det = e1 | p;
    if (det > -epsilon && det < epsilon)
        return false;
    const VECTOR w = origin - a;
    const double u = (w | p) / det;
    if (u < -epsilon || u > 1 + epsilon)
        return false;
    const VECTOR q = w & e1;
    const double v = (direction | q) / det;
    if (v < -epsilon || u + v > 1 + epsilon)
        return false;
    at = (e2 | q) / det;
    return true;
}

}  // namespace

Ray MakeRay(const VECTOR& origin, const VECTOR& direction)
{
    const double length = direction.abs();
    return Ray{length > 1e-10 ? direction / length : VECTOR(1, 0, 0), origin};
}

namespace {

// Voorhies's triangle-cube test (Graphics Gems III) about the cube of side 1 centred at
// the origin. Each point gets outcodes against the cube's six face planes, the twelve
// planes that bevel its edges and the eight that bevel its corners; a triangle whose
// three corners lie beyond one common plane misses the cube.
std::uint32_t FaceOutcode(const VECTOR& p)
{
    std::uint32_t code = 0;
    if (p.x > 0.5)
        code |= 0x01;
    if (p.x < -0.5)
        code |= 0x02;
    if (p.y > 0.5)
        code |= 0x04;
    if (p.y < -0.5)
        code |= 0x08;
    if (p.z > 0.5)
        code |= 0x10;
    if (p.z < -0.5)
        code |= 0x20;
    return code;
}

std::uint32_t EdgeOutcode(const VECTOR& p)
{
    std::uint32_t code = 0;
    if (p.x + p.y > 1)
        code |= 0x001;
    if (p.x - p.y > 1)
        code |= 0x002;
    if (-p.x + p.y > 1)
        code |= 0x004;
    if (-p.x - p.y > 1)
        code |= 0x008;
    if (p.x + p.z > 1)
        code |= 0x010;
    if (p.x - p.z > 1)
        code |= 0x020;
    if (-p.x + p.z > 1)
        code |= 0x040;
    if (-p.x - p.z > 1)
        code |= 0x080;
    if (p.y + p.z > 1)
        code |= 0x100;
    if (p.y - p.z > 1)
        code |= 0x200;
    if (-p.y + p.z > 1)
        code |= 0x400;
    if (-p.y - p.z > 1)
        code |= 0x800;
    return code;
}

std::uint32_t CornerOutcode(const VECTOR& p)
{
    std::uint32_t code = 0;
    if (p.x + p.y + p.z > 1.5)
        code |= 0x01;
    if (p.x + p.y - p.z > 1.5)
        code |= 0x02;
    if (p.x - p.y + p.z > 1.5)
        code |= 0x04;
    if (p.x - p.y - p.z > 1.5)
        code |= 0x08;
    if (-p.x + p.y + p.z > 1.5)
        code |= 0x10;
    if (-p.x + p.y - p.z > 1.5)
        code |= 0x20;
    if (-p.x - p.y + p.z > 1.5)
        code |= 0x40;
    if (-p.x - p.y - p.z > 1.5)
        code |= 0x80;
    return code;
}

// Whether the point at alpha along p1 -> p2 lies on the cube's faces named by mask.
bool PointOnCubeFaces(const VECTOR& p1, const VECTOR& p2, double alpha, std::uint32_t mask)
{
    return (FaceOutcode(p1 + (p2 - p1) * alpha) & mask) == 0;
}

// Whether the segment p1 -> p2 pierces a face of the cube, trying only the face planes
// that its two ends lie on different sides of (codes). Each crossing is tested
// against the other five face planes only, so that rounding at its own plane cannot
// put it outside.
bool SegmentMeetsCube(const VECTOR& p1, const VECTOR& p2, std::uint32_t codes)
{
    if ((codes & 0x01) != 0 && PointOnCubeFaces(p1, p2, (0.5 - p1.x) / (p2.x - p1.x), 0x3e))
        return true;
    if ((codes & 0x02) != 0 && PointOnCubeFaces(p1, p2, (-0.5 - p1.x) / (p2.x - p1.x), 0x3d))
        return true;
    if ((codes & 0x04) != 0 && PointOnCubeFaces(p1, p2, (0.5 - p1.y) / (p2.y - p1.y), 0x3b))
        return true;
    if ((codes & 0x08) != 0 && PointOnCubeFaces(p1, p2, (-0.5 - p1.y) / (p2.y - p1.y), 0x37))
        return true;
    if ((codes & 0x10) != 0 && PointOnCubeFaces(p1, p2, (0.5 - p1.z) / (p2.z - p1.z), 0x2f))
        return true;
    if ((codes & 0x20) != 0 && PointOnCubeFaces(p1, p2, (-0.5 - p1.z) / (p2.z - p1.z), 0x1f))
        return true;
    return false;
}

}  // namespace

bool TriangleMeetsUnitCube(const VECTOR& v1, const VECTOR& v2, const VECTOR& v3)
{
    // A corner inside the cube.
    std::uint32_t t1 = FaceOutcode(v1), t2 = FaceOutcode(v2), t3 = FaceOutcode(v3);
    if (t1 == 0 || t2 == 0 || t3 == 0)
        return true;
    // All three corners beyond one face, edge or corner plane.
    if ((t1 & t2 & t3) != 0)
        return false;
    t1 |= EdgeOutcode(v1) << 8;
    t2 |= EdgeOutcode(v2) << 8;
    t3 |= EdgeOutcode(v3) << 8;
    if ((t1 & t2 & t3) != 0)
        return false;
    t1 |= CornerOutcode(v1) << 24;
    t2 |= CornerOutcode(v2) << 24;
    t3 |= CornerOutcode(v3) << 24;
    if ((t1 & t2 & t3) != 0)
        return false;
    // A side of the triangle through a face of the cube.
    if ((t1 & t2) == 0 && SegmentMeetsCube(v1, v2, t1 | t2))
        return true;
    if ((t1 & t3) == 0 && SegmentMeetsCube(v1, v3, t1 | t3))
        return true;
    if ((t2 & t3) == 0 && SegmentMeetsCube(v2, v3, t2 | t3))
        return true;
    // The cube through the inside of the triangle: then one of the cube's four
    // diagonals meets the triangle's plane inside the cube, at a point inside the
    // triangle. A diagonal (nearly) parallel to the plane is left out; another one
    // crosses it. The point is tested by a ray cast from it along the triangle's unit
    // normal, as every ray of the tree has a unit direction: along the cross product
    // itself the test's determinant would be the square of twice the area, and a
    // triangle a twentieth of the box across that cuts off one of its corners would be
    // taken for one that misses the box.
    const VECTOR normal = (v1 - v2) & (v1 - v3);
    const double length = normal.abs();
    if (!(length > 0))
        return false;
    const VECTOR unitNormal = normal / length;
    const double offset = normal | v1;
    static const VECTOR kDiagonals[4] = {VECTOR(1, 1, 1), VECTOR(1, 1, -1), VECTOR(1, -1, 1), VECTOR(1, -1, -1)};
    for (const VECTOR& diagonal : kDiagonals) {
        const double denominator = normal | diagonal;
        if (!(std::fabs(denominator) > kOverlapTolerance))
            continue;
        const double at = offset / denominator;
        double ignored;
        if (std::fabs(at) <= 0.5 + kOverlapTolerance &&
            LineMeetsTriangle(v1, v2, v3, diagonal * at, unitNormal, kOverlapTolerance, ignored))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------
// TriangleKDTree

bool TriangleKDTree::Hit(const TriangleRecord& t, const VECTOR& origin, const VECTOR& direction, double& at) const
{
    return LineMeetsTriangle(m_vertices[t.a], m_vertices[t.b], m_vertices[t.c], origin, direction, kEpsilon, at);
}

// The triangle is taken into the frame in which the box is the cube of side 1 about
// the origin, each axis scaled by its rounded inverse extent, and tested against that
// cube.
bool TriangleKDTree::TriangleMeetsBox(const TriangleRecord& t, const Box& box) const
{
    double centre[3], scale[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = (box.lo[i] + box.hi[i]) / 2;
        scale[i] = RoundUp(1 / (box.hi[i] - box.lo[i]));
    }
    VECTOR v[3];
    const int corners[3] = {t.a, t.b, t.c};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            v[k][i] = (m_vertices[corners[k]][i] - centre[i]) * scale[i];
    return TriangleMeetsUnitCube(v[0], v[1], v[2]);
}

bool TriangleKDTree::Build(const std::vector<VECTOR>& vertices, const std::vector<TriangleRecord>& triangles)
{
    m_root.reset();
    m_triangles = triangles;
    for (TriangleRecord& t : m_triangles)
        t.visited = 0;
    m_vertices = vertices;
    if (vertices.empty() || triangles.empty())
        return false;
    const int vertexCount = static_cast<int>(vertices.size());
    for (const TriangleRecord& t : m_triangles)
        if (std::min({t.a, t.b, t.c}) < 0 || std::max({t.a, t.b, t.c}) >= vertexCount)
            return false;

    VECTOR lo = vertices[0], hi = vertices[0];
    for (const VECTOR& p : vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    // A vertex that is not finite would make every box meet every triangle, and the
    // tree would copy all of them into each of its million nodes.
    if (!std::isfinite((hi - lo).abs()))
        return false;
    for (int i = 0; i < 3; ++i) {
        m_box.lo[i] = RoundUp(lo[i] - kBoxMargin);
        m_box.hi[i] = RoundUp(hi[i] + kBoxMargin);
    }
    const double x0 = m_box.lo[0], x1 = m_box.hi[0], y0 = m_box.lo[1], y1 = m_box.hi[1], z0 = m_box.lo[2],
                 z1 = m_box.hi[2];
    m_boxCorners = {VECTOR(x0, y0, z0), VECTOR(x1, y0, z0), VECTOR(x1, y1, z0), VECTOR(x0, y1, z0),
                    VECTOR(x0, y0, z1), VECTOR(x1, y0, z1), VECTOR(x1, y1, z1), VECTOR(x0, y1, z1)};

    struct Task {
        int depth;
        std::vector<int> triangles;
        Box box;
        KDNode* node;
    };
    m_root = std::make_unique<KDNode>();
    std::vector<Task> stack;
    Task first{0, std::vector<int>(m_triangles.size()), m_box, m_root.get()};
    for (size_t i = 0; i < m_triangles.size(); ++i)
        first.triangles[i] = static_cast<int>(i);
    stack.push_back(std::move(first));
    while (!stack.empty()) {
        Task task = std::move(stack.back());
        stack.pop_back();
        const Box& box = task.box;
        double extent[3];
        for (int i = 0; i < 3; ++i)
            extent[i] = box.hi[i] - box.lo[i];
        if (static_cast<int>(task.triangles.size()) < kLeafLimit || task.depth >= kDepthLimit ||
            std::min({extent[0], extent[1], extent[2]}) < 2 * kEpsilon) {
            task.node->own = std::move(task.triangles);
            continue;
        }
        int axis = 0;
        if (extent[1] > extent[axis])
            axis = 1;
        if (extent[2] > extent[axis])
            axis = 2;
        const double offset = RoundUp(-(box.lo[axis] + box.hi[axis]) / 2);
        KDNode& node = *task.node;
        node.axis = axis;
        node.offset = offset;
        Task a{task.depth + 1, {}, box, nullptr};
        Task b{task.depth + 1, {}, box, nullptr};
        a.box.lo[axis] = -offset - kEpsilon;
        b.box.hi[axis] = -offset + kEpsilon;
        for (int t : task.triangles) {
            const bool inA = TriangleMeetsBox(m_triangles[t], a.box);
            const bool inB = TriangleMeetsBox(m_triangles[t], b.box);
            if (inA)
                a.triangles.push_back(t);
            if (inB)
                b.triangles.push_back(t);
            if (!inA && !inB)
                node.own.push_back(t);
        }
        if (!a.triangles.empty()) {
            node.childA = std::make_unique<KDNode>();
            a.node = node.childA.get();
            stack.push_back(std::move(a));
        }
        if (!b.triangles.empty()) {
            node.childB = std::make_unique<KDNode>();
            b.node = node.childB.get();
            stack.push_back(std::move(b));
        }
    }
    return true;
}

bool TriangleKDTree::Query(RayQuery& query)
{
    query.points.clear();
    query.triangles.clear();
    query.hit = false;
    if (!m_root)
        return false;
    const double length = query.direction.abs();
    if (!(length >= kEpsilon))
        return false;
    query.direction = query.direction / length;
    const VECTOR origin = query.origin, direction = query.direction;

    // The line clipped to the root box through the box's own twelve triangles, over
    // its whole length (crossings behind the origin count).
    static const int kBoxTriangles[12][3] = {{0, 1, 2}, {2, 3, 0}, {1, 5, 6}, {6, 2, 1}, {2, 3, 7}, {7, 6, 2},
                                             {0, 1, 4}, {1, 4, 5}, {0, 3, 7}, {7, 4, 0}, {4, 7, 6}, {6, 5, 4}};
    double tmin = HUGE_VAL, tmax = -HUGE_VAL;
    for (const auto& corner : kBoxTriangles) {
        double t;
        if (LineMeetsTriangle(m_boxCorners[corner[0]], m_boxCorners[corner[1]], m_boxCorners[corner[2]], origin,
                              direction, kEpsilon, t)) {
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
        }
    }
    if (tmin > tmax || std::fabs(tmax - tmin) < kEpsilon)
        return true;

    struct Visit {
        const KDNode* node;
        double t0, t1;
    };
    std::vector<Visit> stack{{m_root.get(), tmin, tmax}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        if (visit.node == nullptr)
            continue;
        const KDNode& node = *visit.node;
        for (int t : node.own) {
            TriangleRecord& triangle = m_triangles[t];
            double at;
            if (triangle.visited != 0 || !Hit(triangle, origin, direction, at))
                continue;
            triangle.visited = 1;
            query.hit = true;
            query.points.push_back(origin + direction * at);
            query.triangles.push_back(t);
        }
        if (node.IsLeaf())
            continue;
        const int axis = node.axis;
        const bool nearIsA = origin[axis] + visit.t0 * direction[axis] + node.offset > 0;
        const KDNode* nearChild = nearIsA ? node.childA.get() : node.childB.get();
        const KDNode* farChild = nearIsA ? node.childB.get() : node.childA.get();
        const double denom = direction[axis];
        const double tplane = std::fabs(denom) >= kEpsilon ? (-node.offset - origin[axis]) / denom : 0;
        if (std::fabs(denom) >= kEpsilon && visit.t0 <= tplane && tplane <= visit.t1) {
            stack.push_back({farChild, tplane, visit.t1});
            stack.push_back({nearChild, visit.t0, tplane});
        } else {
            stack.push_back({nearChild, visit.t0, visit.t1});
        }
    }
    for (int t : query.triangles)
        m_triangles[t].visited = 0;
    return true;
}

std::unique_ptr<TriangleKDTree::KDNode> TriangleKDTree::CloneNode(const KDNode& node)
{
    auto copy = std::make_unique<KDNode>();
    copy->axis = node.axis;
    copy->offset = node.offset;
    copy->own = node.own;
    if (node.childA)
        copy->childA = CloneNode(*node.childA);
    if (node.childB)
        copy->childB = CloneNode(*node.childB);
    return copy;
}

std::unique_ptr<TriangleKDTree> TriangleKDTree::Clone() const
{
    auto copy = std::make_unique<TriangleKDTree>();
    if (m_root)
        copy->m_root = CloneNode(*m_root);
    copy->m_box = m_box;
    copy->m_triangles = m_triangles;
    copy->m_vertices = m_vertices;
    copy->m_boxCorners = m_boxCorners;
    return copy;
}

// ---------------------------------------------------------------------------------
// CKDTreeRayTracer

bool CKDTreeRayTracer::Build(const POLYHEDRON& polyhedron)
{
    if (polyhedron.IsEmpty()) {
        GeometryErrorLine(kUnit, 41);
        return false;
    }
    CTriangulator3D triangulator(polyhedron);
    std::vector<VECTOR> vertices;
    std::vector<TriangleIndices> split;
    triangulator.SplitFaces(vertices, split);
    if (vertices.empty()) {
        GeometryErrorLine(kUnit, 52);
        return false;
    }
    if (split.empty()) {
        GeometryErrorLine(kUnit, 61);
        return false;
    }
    // The traced polyhedron's counts are 16-bit.
    if (vertices.size() > POLYHEDRON::kMaxCount || split.size() > POLYHEDRON::kMaxCount) {
        GeometryErrorLine(kUnit, 73);
        return false;
    }
    std::vector<std::uint16_t> entries;
    std::vector<int> starts;
    std::vector<TriangleKDTree::TriangleRecord> triangles;
    entries.reserve(split.size() * 4);
    starts.reserve(split.size() + 1);
    triangles.reserve(split.size());
    for (const TriangleIndices& t : split) {
        starts.push_back(static_cast<int>(entries.size()));
        for (std::uint32_t v : {t.a, t.b, t.c, t.a})
            entries.push_back(static_cast<std::uint16_t>(v));
        triangles.push_back({static_cast<int>(t.a), static_cast<int>(t.b), static_cast<int>(t.c), 0});
    }
    starts.push_back(static_cast<int>(entries.size()));
    m_traced.Clear();
    m_traced.SetVertices(vertices);
    m_traced.SetFaces(newFaceArray(entries, starts), static_cast<int>(split.size()));
    if (!rebuildEdges(m_traced) || !fitFacePlanes(m_traced)) {
        GeometryErrorLine(kUnit, 73);
        return false;
    }
    if (!orientLoopsToPlanes(m_traced, true)) {
        GeometryErrorLine(kUnit, 74);
        return false;
    }
    triangulator.GetTriangleFaces(m_facetMap);
    m_tree = std::make_unique<TriangleKDTree>();
    if (!m_tree->Build(vertices, triangles)) {
        GeometryErrorLine(kUnit, 100);
        return false;
    }
    return true;
}

CKDTreeRayTracer* CKDTreeRayTracer::Clone() const
{
    auto* copy = new (std::nothrow) CKDTreeRayTracer();
    if (copy == nullptr)
        return nullptr;
    copy->m_facetMap = m_facetMap;
    copy->m_tree = m_tree->Clone();
    return copy;
}

bool CKDTreeRayTracer::FindNearestHit(const Ray& ray, VECTOR* point, int* facet)
{
    *facet = -1;
    *point = VECTOR(0, 0, 0);
    m_query.origin = ray.origin;
    m_query.direction = ray.direction;
    if (!m_tree->Query(m_query)) {
        GeometryErrorLine(kUnit, 140);
        return false;
    }
    double best = HUGE_VAL;
    for (size_t i = 0; i < m_query.points.size(); ++i) {
        const VECTOR offset = m_query.points[i] - ray.origin;
        const double distance = (offset | ray.direction) > 0 ? offset.abs() : -offset.abs();
        if (distance < best) {
            best = distance;
            *point = m_query.points[i];
            *facet = m_facetMap[m_query.triangles[i]];
        }
    }
    return true;
}

bool CKDTreeRayTracer::FindAllHits(const Ray& ray, std::vector<VECTOR>* points, std::vector<int>* facets)
{
    points->clear();
    facets->clear();
    m_query.origin = ray.origin;
    m_query.direction = ray.direction;
    if (!m_tree->Query(m_query)) {
        GeometryErrorLine(kUnit, 218);
        return false;
    }
    *points = m_query.points;
    facets->resize(m_query.triangles.size());
    for (size_t i = 0; i < m_query.triangles.size(); ++i)
        (*facets)[i] = m_facetMap[m_query.triangles[i]];
    return true;
}
