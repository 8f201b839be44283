// The only unit of the library that includes CGAL.
#include "Triangulator2d.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <map>
#include <set>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Constraints may pass through input points but never need a new point.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds,
                                                       CGAL::No_constraint_intersection_requiring_constructions_tag>;

// Masks every floating-point exception on this thread for the scope, with the flags
// cleared on entry and exit, and puts back the caller's mask.
class MaskedFloatingPoint {
public:
    MaskedFloatingPoint() : m_enabled(fegetexcept())
    {
        std::feclearexcept(FE_ALL_EXCEPT);
        fedisableexcept(FE_ALL_EXCEPT);
    }
    ~MaskedFloatingPoint()
    {
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(m_enabled);
    }

private:
    int m_enabled;
};

}  // namespace

void Mesh2d::Clear()
{
    m_points.clear();
    m_faces.clear();
    m_edges.clear();
}

VECTOR2 Mesh2d::GetPoint(int i) const { return i >= 0 && i < GetPointCount() ? m_points[i] : VECTOR2(0, 0); }

const MeshFace2d& Mesh2d::GetFace(int i) const
{
    static const MeshFace2d empty;
    return i >= 0 && i < GetFaceCount() ? m_faces[i] : empty;
}

bool Mesh2d::BuildEdges()
{
    const int pointCount = GetPointCount();
    // The faces at each point, in increasing order: faces are visited in order, so
    // appending keeps each list sorted.
    std::vector<std::vector<int>> facesAt(pointCount);
    for (int f = 0; f < GetFaceCount(); ++f)
        for (int index : m_faces[f].indices) {
            if (index < 0 || index >= pointCount)
                return false;
            if (facesAt[index].empty() || facesAt[index].back() != f)
                facesAt[index].push_back(f);
        }
    auto uses = [&](int point, int face) {
        return std::binary_search(facesAt[point].begin(), facesAt[point].end(), face);
    };
    std::vector<MeshEdge2d> edges;
    std::set<std::pair<int, int>> recorded;
    for (int f = 0; f < GetFaceCount(); ++f) {
        const std::vector<int>& loop = m_faces[f].indices;
        const int length = static_cast<int>(loop.size());
        for (int e = 0; e < length; ++e) {
            MeshEdge2d edge;
            edge.vertexA = loop[e];
            edge.vertexB = loop[(e + 1) % length];
            edge.faceA = f;
            for (int g : facesAt[edge.vertexA]) {
                if (g <= f || !uses(edge.vertexB, g))
                    continue;
                const std::vector<int>& other = m_faces[g].indices;
                const int n = static_cast<int>(other.size());
                for (int k = 0; k < n; ++k) {
                    const int a = other[k], b = other[(k + 1) % n];
                    if ((a == edge.vertexA && b == edge.vertexB) || (a == edge.vertexB && b == edge.vertexA))
                        edge.faceB = g;
                }
            }
            const auto key = std::minmax(edge.vertexA, edge.vertexB);
            if (recorded.insert(key).second)
                edges.push_back(edge);
        }
    }
    m_edges = std::move(edges);
    return true;
}

bool SegmentsCross(const std::vector<Segment2d>& segments, bool* crossing)
{
    *crossing = true;
    for (size_t i = 0; i < segments.size(); ++i)
        for (size_t j = i + 1; j < segments.size(); ++j) {
            VECTOR2 p(0, 0);
            switch (IntersectSegments(segments[i], segments[j], &p)) {
            case 1:
                return true;
            case 3:
                for (const Segment2d* s : {&segments[i], &segments[j]}) {
                    int kind = 0;
                    if (!PointOnSegment(*s, p, &kind, 1e-6))
                        return false;
                    if (kind != 1)
                        return true;
                }
                break;
            case 2:
                break;
            default:
                return false;
            }
        }
    *crossing = false;
    return true;
}

void Triangulator2d::AddSegment(const IndexPair2& segment)
{
    const bool known = std::any_of(m_segments.begin(), m_segments.end(), [&](const IndexPair2& s) {
        return s.first == segment.first && s.second == segment.second;
    });
    if (!known)
        m_segments.push_back(segment);
}

IndexPair2 Triangulator2d::GetSegment(int i) const
{
    return i >= 0 && i < GetSegmentCount() ? m_segments[i] : IndexPair2{-1, -1};
}

bool Triangulator2d::HasDistinctPoints() const
{
    for (size_t i = 0; i < m_points.size(); ++i)
        for (size_t j = i + 1; j < m_points.size(); ++j)
            if ((m_points[i] - m_points[j]).abs() < 1e-10)
                return false;
    return true;
}

bool Triangulator2d::HasBadSegmentIndex() const
{
    const int n = static_cast<int>(m_points.size());
    return std::any_of(m_segments.begin(), m_segments.end(), [n](const IndexPair2& s) {
        return s.first < 0 || s.first >= n || s.second < 0 || s.second >= n;
    });
}

bool Triangulator2d::FindSegmentCrossing(bool* crossing) const
{
    std::vector<Segment2d> segments;
    segments.reserve(m_segments.size());
    for (const IndexPair2& s : m_segments)
        segments.emplace_back(m_points[s.first], m_points[s.second]);
    return SegmentsCross(segments, crossing);
}

bool Triangulator2d::IsValid() const
{
    bool crossing = true;
    return !HasBadSegmentIndex() && FindSegmentCrossing(&crossing) && !crossing;
}

bool Triangulator2d::Triangulate(Mesh2d& out) const
{
    out.Clear();
    // A point that is not finite (a face projected along a zero normal) would leave
    // the triangulation's predicates undefined.
    const bool finite = std::all_of(m_points.begin(), m_points.end(),
                                    [](const VECTOR2& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    if (m_points.size() < 3 || !finite || !HasDistinctPoints() || !IsValid())
        return false;
    std::vector<MeshFace2d> faces;
    {
        MaskedFloatingPoint masked;
        try {
            Cdt cdt;
            std::vector<Cdt::Vertex_handle> handles;
            handles.reserve(m_points.size());
            for (size_t i = 0; i < m_points.size(); ++i) {
                handles.push_back(cdt.insert(Kernel::Point_2(m_points[i].x, m_points[i].y)));
                handles.back()->info() = static_cast<int>(i);
            }
            for (const IndexPair2& s : m_segments)
                if (s.first != s.second)
                    cdt.insert_constraint(handles[s.first], handles[s.second]);
            for (auto face = cdt.finite_faces_begin(); face != cdt.finite_faces_end(); ++face)
                faces.push_back(
                    MeshFace2d{{face->vertex(0)->info(), face->vertex(1)->info(), face->vertex(2)->info()}});
        } catch (...) {
            return false;
        }
    }
    out.SetPoints(m_points);
    for (const MeshFace2d& face : faces)
        out.AddFace(face);
    return out.BuildEdges();
}
