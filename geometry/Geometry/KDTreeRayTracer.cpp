#include "KDTreeRayTracer.h"

#include "ErrorLine.h"
#include "PolyhedrEx.h"
#include "Triangulator3D.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

const char kUnit[] = "KDTreeRayTracer.cpp";

// Tolerances of the tree, in its unit-size frame.
constexpr double kEpsilon = 1e-5;
constexpr double kBoxMargin = 1e-4;

double RoundUp(double v) { return std::ceil(v * 100000.0) / 100000.0; }

}  // namespace

Ray MakeRay(const VECTOR& origin, const VECTOR& direction)
{
    const double length = direction.abs();
    return Ray{length > 1e-10 ? direction / length : VECTOR(1, 0, 0), origin};
}

// ---------------------------------------------------------------------------------
// TriangleKDTree

bool TriangleKDTree::Hit(const Triangle& t, const VECTOR& origin, const VECTOR& direction, double& at) const
{
    const VECTOR& a = m_vertices[t.a];
    const VECTOR e1 = m_vertices[t.b] - a;
    const VECTOR e2 = m_vertices[t.c] - a;
    const VECTOR p = direction & e2;
    const double det = e1 | p;
    // det is |e1| |e2| times the sine between the ray and the triangle (direction is
    // unit), so the test does not depend on the size of the triangle.
    if (std::fabs(det) <= kEpsilon * e1.abs() * e2.abs())
        return false;
    const VECTOR w = origin - a;
    const double u = (w | p) / det;
    if (u < -kEpsilon || u > 1 + kEpsilon)
        return false;
    const VECTOR q = w & e1;
    const double v = (direction | q) / det;
    if (v < -kEpsilon || u + v > 1 + kEpsilon)
        return false;
    at = (e2 | q) / det;
    return true;
}

// Separating axes of a triangle and a box (Akenine-Moeller): the three box axes,
// the triangle's normal and the nine cross products of edges and axes. The box is
// widened by a small margin so that a triangle on a face of it counts as inside.
bool TriangleKDTree::TriangleMeetsBox(const Triangle& t, const Box& box) const
{
    double centre[3], half[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = (box.lo[i] + box.hi[i]) / 2;
        half[i] = (box.hi[i] - box.lo[i]) / 2 * (1 + 2 * kBoxMargin) + kEpsilon;
    }
    const VECTOR c(centre[0], centre[1], centre[2]);
    const VECTOR v[3] = {m_vertices[t.a] - c, m_vertices[t.b] - c, m_vertices[t.c] - c};
    for (int i = 0; i < 3; ++i) {
        const double lo = std::min({v[0][i], v[1][i], v[2][i]});
        const double hi = std::max({v[0][i], v[1][i], v[2][i]});
        if (lo > half[i] || hi < -half[i])
            return false;
    }
    const VECTOR edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    auto separates = [&](const VECTOR& axis) {
        const double p0 = axis | v[0], p1 = axis | v[1], p2 = axis | v[2];
        const double r = half[0] * std::fabs(axis.x) + half[1] * std::fabs(axis.y) + half[2] * std::fabs(axis.z);
        return std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r;
    };
    if (separates(edges[0] & edges[1]))
        return false;
    const VECTOR unit[3] = {VECTOR(1, 0, 0), VECTOR(0, 1, 0), VECTOR(0, 0, 1)};
    for (const VECTOR& e : edges)
        for (const VECTOR& u : unit)
            if (separates(e & u))
                return false;
    return true;
}

bool TriangleKDTree::Build(const std::vector<VECTOR>& vertices, const std::vector<Triangle>& triangles)
{
    m_root.reset();
    m_triangles = triangles;
    for (Triangle& t : m_triangles)
        t.visited = 0;
    m_vertices.clear();
    if (vertices.empty() || triangles.empty())
        return false;
    const int vertexCount = static_cast<int>(vertices.size());
    for (const Triangle& t : m_triangles)
        if (std::min({t.a, t.b, t.c}) < 0 || std::max({t.a, t.b, t.c}) >= vertexCount)
            return false;

    VECTOR lo = vertices[0], hi = vertices[0];
    for (const VECTOR& p : vertices)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    const double size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (!std::isfinite(size))
        return false;
    m_centre = (lo + hi) / 2;
    m_scale = size > 0 ? 1 / size : 1;
    m_vertices.reserve(vertices.size());
    for (const VECTOR& p : vertices)
        m_vertices.push_back((p - m_centre) * m_scale);
    for (int i = 0; i < 3; ++i) {
        m_box.lo[i] = RoundUp((lo[i] - m_centre[i]) * m_scale - kBoxMargin);
        m_box.hi[i] = RoundUp((hi[i] - m_centre[i]) * m_scale + kBoxMargin);
    }

    struct Task {
        int depth;
        std::vector<int> triangles;
        Box box;
        Node* node;
    };
    m_root = std::make_unique<Node>();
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
        Node& node = *task.node;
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
            node.childA = std::make_unique<Node>();
            a.node = node.childA.get();
            stack.push_back(std::move(a));
        }
        if (!b.triangles.empty()) {
            node.childB = std::make_unique<Node>();
            b.node = node.childB.get();
            stack.push_back(std::move(b));
        }
    }
    return true;
}

bool TriangleKDTree::Query(const VECTOR& modelOrigin, const VECTOR& modelDirection, std::vector<VECTOR>& points,
                           std::vector<int>& triangles)
{
    points.clear();
    triangles.clear();
    if (!m_root)
        return false;
    const double length = modelDirection.abs();
    if (!(length >= kEpsilon))
        return false;
    const VECTOR direction = modelDirection / length;
    const VECTOR origin = (modelOrigin - m_centre) * m_scale;

    // The line clipped to the root box, over its whole length (crossings behind the
    // origin count).
    double tmin = -HUGE_VAL, tmax = HUGE_VAL;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(direction[i]) < 1e-300) {
            if (origin[i] < m_box.lo[i] || origin[i] > m_box.hi[i])
                return true;
            continue;
        }
        double t0 = (m_box.lo[i] - origin[i]) / direction[i];
        double t1 = (m_box.hi[i] - origin[i]) / direction[i];
        if (t0 > t1)
            std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
    }
    if (!(tmax >= tmin) || tmax - tmin < kEpsilon)
        return true;

    struct Visit {
        const Node* node;
        double t0, t1;
    };
    std::vector<Visit> stack{{m_root.get(), tmin, tmax}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        if (visit.node == nullptr)
            continue;
        const Node& node = *visit.node;
        for (int t : node.own) {
            Triangle& triangle = m_triangles[t];
            double at;
            if (triangle.visited != 0 || !Hit(triangle, origin, direction, at))
                continue;
            triangle.visited = 1;
            points.push_back(modelOrigin + direction * (at / m_scale));
            triangles.push_back(t);
        }
        if (node.IsLeaf())
            continue;
        const int axis = node.axis;
        const bool nearIsA = origin[axis] + visit.t0 * direction[axis] + node.offset > 0;
        const Node* nearChild = nearIsA ? node.childA.get() : node.childB.get();
        const Node* farChild = nearIsA ? node.childB.get() : node.childA.get();
        const double denom = direction[axis];
        const double tplane = std::fabs(denom) >= kEpsilon ? (-node.offset - origin[axis]) / denom : 0;
        if (std::fabs(denom) >= kEpsilon && visit.t0 <= tplane && tplane <= visit.t1) {
            stack.push_back({farChild, tplane, visit.t1});
            stack.push_back({nearChild, visit.t0, tplane});
        } else {
            stack.push_back({nearChild, visit.t0, visit.t1});
        }
    }
    for (int t : triangles)
        m_triangles[t].visited = 0;
    return true;
}

std::unique_ptr<TriangleKDTree::Node> TriangleKDTree::CloneNode(const Node& node)
{
    auto copy = std::make_unique<Node>();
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
    copy->m_centre = m_centre;
    copy->m_scale = m_scale;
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
    // A face that cannot be split would leave a hole through which rays pass unseen;
    // the triangulator names the face, and the tracer refuses the body.
    if (!triangulator.SplitFaces(vertices, split)) {
        GeometryErrorLine(kUnit, 61);
        return false;
    }
    if (vertices.empty()) {
        GeometryErrorLine(kUnit, 52);
        return false;
    }
    if (split.empty()) {
        GeometryErrorLine(kUnit, 61);
        return false;
    }
    if (vertices.size() > POLYHEDRON::kMaxCount || split.size() > POLYHEDRON::kMaxCount) {
        GeometryErrorLine(kUnit, 73);
        GeometryErrorDetail("the triangulation is too big for the polyhedron record");
        return false;
    }
    std::vector<std::uint16_t> entries;
    std::vector<int> starts;
    std::vector<TriangleKDTree::Triangle> triangles;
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

IRayTracer* CKDTreeRayTracer::Clone() const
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
    if (!m_tree->Query(ray.origin, ray.direction, m_points, m_hitTriangles)) {
        GeometryErrorLine(kUnit, 140);
        return false;
    }
    double best = HUGE_VAL;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const VECTOR offset = m_points[i] - ray.origin;
        const double distance = (offset | ray.direction) > 0 ? offset.abs() : -offset.abs();
        if (distance < best) {
            best = distance;
            *point = m_points[i];
            *facet = m_facetMap[m_hitTriangles[i]];
        }
    }
    return true;
}

bool CKDTreeRayTracer::FindAllHits(const Ray& ray, std::vector<VECTOR>* points, std::vector<int>* facets)
{
    if (!m_tree->Query(ray.origin, ray.direction, *points, m_hitTriangles)) {
        GeometryErrorLine(kUnit, 218);
        return false;
    }
    facets->resize(m_hitTriangles.size());
    for (size_t i = 0; i < m_hitTriangles.size(); ++i)
        (*facets)[i] = m_facetMap[m_hitTriangles[i]];
    return true;
}
