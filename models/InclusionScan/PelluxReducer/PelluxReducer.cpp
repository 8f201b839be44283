// Our stand-in for the makers' mesh reducer: a quadric edge collapse on
// CGAL's surface mesh simplification (Garland-Heckbert plane quadrics), which
// stops before the first collapse that would move the surface further than
// the asked accuracy. No exception leaves the library: every failure is a
// non-zero result.
#include "IPelluxReducer.h"

#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Edge_collapse_visitor_base.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_plane_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
namespace SMS = CGAL::Surface_mesh_simplification;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr unsigned kCollapsesPerProgressCall = 4096;

// The quadric cost is a sum of squared distances to the planes around an
// edge, so it is compared with the square of the accuracy.
struct QuadricStop {
    double limit;
    template <class Profile>
    bool operator()(const double& cost, const Profile&, std::size_t, std::size_t current) const
    {
        return cost > limit || current == 0;
    }
};

struct ProgressVisitor : SMS::Edge_collapse_visitor_base<Mesh> {
    pellux::ProgressCallback progress = nullptr;
    unsigned collapses = 0;
    template <class Profile, class VertexHandle>
    void OnCollapsed(const Profile&, const VertexHandle&)
    {
        if (progress != nullptr && ++collapses % kCollapsesPerProgressCall == 0)
            progress();
    }
};

// The plane quadrics of CGAL's GarlandHeckbert_plane_policies, made, summed and
// weighed with the same arithmetic, so that the collapses and their order stay
// the same. A quadric is a sum of outer products of a plane with itself, so it
// is symmetric, bit for bit, and is kept as its ten entries on and above the
// diagonal: 80 bytes a vertex in one array instead of 128 in a property of the
// mesh, which the collapse reads at random. The sum of an edge's two quadrics
// is formed once where the collapse asks for the edge's placement and then,
// with it, for its cost. The collapse copies its cost and placement objects,
// so all copies share one state.
class PlaneQuadrics {
public:
    using Update_tag = CGAL::Tag_true;
    using Mat4 = SMS::internal::GarlandHeckbert_matrix_types<Kernel>::Mat_4;
    using Col4 = SMS::internal::GarlandHeckbert_matrix_types<Kernel>::Col_4;

    PlaneQuadrics() : m_state(std::make_shared<State>()) {}

    template <class PointMap>
    void initialize(const Mesh& mesh, const PointMap points, const Kernel& traits) const
    {
        State& state = *m_state;
        state.quadrics.assign(mesh.num_vertices(), Packed{});
        state.summed = false;
        for (Mesh::Face_index f : mesh.faces()) {
            const Mesh::Halfedge_index h = mesh.halfedge(f);
            const Packed quadric = Pack(state.calculator.construct_quadric_from_face(f, mesh, points, traits));
            for (Mesh::Halfedge_index side : CGAL::halfedges_around_face(h, mesh)) {
                Packed& source = state.quadrics[mesh.source(side)];
                source = Add(source, quadric);
                if (!CGAL::is_border_edge(side, mesh))
                    continue;
                // A border edge holds the surface there, as the policies' own
                // weight of the edge's plane does.
                const Packed border =
                    Pack(kBorderWeight * state.calculator.construct_quadric_from_edge(side, mesh, points, traits));
                source = Add(source, border);
                Packed& target = state.quadrics[mesh.target(side)];
                target = Add(target, border);
            }
        }
    }

    template <class Profile>
    void update_after_collapse(const Profile& profile, const Mesh::Vertex_index kept) const
    {
        State& state = *m_state;
        state.quadrics[kept] = Add(state.quadrics[profile.v0()], state.quadrics[profile.v1()]);
        state.summed = false;
    }

    // The placement.
    template <class Profile>
    boost::optional<Point> operator()(const Profile& profile) const
    {
        const Mat4& sum = Sum(profile);
        const Col4 p0{profile.p0().x(), profile.p0().y(), profile.p0().z(), 1.0};
        const Col4 p1{profile.p1().x(), profile.p1().y(), profile.p1().z(), 1.0};
        const Col4 best = SMS::internal::construct_optimal_point_singular<Kernel>(sum, p0, p1);
        return Point(best(0) / best(3), best(1) / best(3), best(2) / best(3));
    }

    // The cost of the placement.
    template <class Profile>
    boost::optional<double> operator()(const Profile& profile, const boost::optional<Point>& placement) const
    {
        if (!placement)
            return boost::optional<double>();
        const Mat4& sum = Sum(profile);
        const Col4 point{placement->x(), placement->y(), placement->z(), 1.0};
        return boost::optional<double>((point.transpose() * sum * point)(0, 0));
    }

private:
    static constexpr double kBorderWeight = 100;

    // Rows 0 to 3, from the diagonal on.
    struct Packed {
        std::array<double, 10> q{};
    };
    static Packed Pack(const Mat4& m)
    {
        Packed p;
        for (int i = 0, k = 0; i < 4; ++i)
            for (int j = i; j < 4; ++j)
                p.q[k++] = m(i, j);
        return p;
    }
    static Packed Add(const Packed& a, const Packed& b)
    {
        Packed sum;
        for (int k = 0; k < 10; ++k)
            sum.q[k] = a.q[k] + b.q[k];
        return sum;
    }

    // The sum of the quadrics of the edge's two vertices, kept for the next
    // question about the same edge.
    template <class Profile>
    const Mat4& Sum(const Profile& profile) const
    {
        State& state = *m_state;
        if (!state.summed || state.v0 != profile.v0() || state.v1 != profile.v1()) {
            const Packed sum = Add(state.quadrics[profile.v0()], state.quadrics[profile.v1()]);
            for (int i = 0, k = 0; i < 4; ++i)
                for (int j = i; j < 4; ++j, ++k)
                    state.sum(i, j) = state.sum(j, i) = sum.q[k];
            state.v0 = profile.v0();
            state.v1 = profile.v1();
            state.summed = true;
        }
        return state.sum;
    }

    struct State {
        std::vector<Packed> quadrics;
        SMS::internal::Plane_quadric_calculator<Mesh, Kernel> calculator;
        Mat4 sum;
        Mesh::Vertex_index v0, v1;
        bool summed = false;
    };
    std::shared_ptr<State> m_state;
};

template <class Self>
class Counted {
public:
    int Retain() { return ++m_count; }
    void Release()
    {
        if (--m_count == 0)
            delete static_cast<Self*>(this);
    }

private:
    std::atomic<int> m_count{1};
};

class CReducer final : public pellux::ISimplygon, public Counted<CReducer> {
public:
    int Retain() override { return Counted::Retain(); }
    void Release() override { Counted::Release(); }
    void Reserved3() override {}
    void Reserved4() override {}
    void Reserved5() override {}
    void Reserved6() override {}
    void Reserved7() override {}
    void Reserved8() override {}

    int CreateObject(int vertexCount, int triangleCount, const double* coordinates, const unsigned* indices) override
    {
        m_ready = false;
        if (vertexCount < 0 || triangleCount < 0 || (vertexCount > 0 && coordinates == nullptr) ||
            (triangleCount > 0 && indices == nullptr))
            return 1;
        try {
            std::vector<Point> points;
            points.reserve(vertexCount);
            for (int i = 0; i < vertexCount; ++i) {
                const double* c = coordinates + 3 * static_cast<std::size_t>(i);
                if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
                    return 2;
                points.emplace_back(c[0], c[1], c[2]);
            }
            std::vector<std::array<std::size_t, 3>> triangles;
            triangles.reserve(triangleCount);
            for (int t = 0; t < triangleCount; ++t) {
                const unsigned* k = indices + 3 * static_cast<std::size_t>(t);
                if (k[0] >= static_cast<unsigned>(vertexCount) || k[1] >= static_cast<unsigned>(vertexCount) ||
                    k[2] >= static_cast<unsigned>(vertexCount))
                    return 3;
                if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2])
                    continue;  // a triangle without area carries no surface
                triangles.push_back({k[0], k[1], k[2]});
            }
            if (!BuildDirectly(points, triangles)) {
                // A soup that is no proper surface (pinched vertices, inconsistent
                // orientation) is split and oriented first.
                PMP::orient_polygon_soup(points, triangles);
                m_mesh.clear();
                PMP::polygon_soup_to_polygon_mesh(points, triangles, m_mesh);
            }
            m_ready = true;
            return 0;
        } catch (...) {
            return 4;
        }
    }

    int GetReducedTriangleCount() override { return static_cast<int>(m_triangles.size() / 3); }
    int GetReducedVertexCount() override { return static_cast<int>(m_vertices.size() / 3); }
    void GetReducedVertices(double* out) override
    {
        if (out != nullptr && !m_vertices.empty())
            std::memcpy(out, m_vertices.data(), m_vertices.size() * sizeof(double));
    }
    void GetReducedIndices(unsigned* out) override
    {
        if (out != nullptr && !m_triangles.empty())
            std::memcpy(out, m_triangles.data(), m_triangles.size() * sizeof(unsigned));
    }

    int ReducerInitialize(int, double, pellux::ProgressCallback progress) override
    {
        m_progress = progress;
        return 0;
    }

    int Reduce(int, int, double accuracy) override
    {
        if (!m_ready || !(accuracy > 0) || !std::isfinite(accuracy))
            return 1;
        try {
            // A mesh reduced before is taken as compacting would leave it.
            m_mesh.collect_garbage();
            const PlaneQuadrics quadrics;
            ProgressVisitor visitor;
            visitor.progress = m_progress;
            SMS::edge_collapse(m_mesh, QuadricStop{accuracy * accuracy},
                               CGAL::parameters::get_cost(quadrics).get_placement(quadrics).visitor(visitor));
            Collect();
            return 0;
        } catch (...) {
            return 2;
        }
    }

private:
    // The common case of a proper surface, face by face; false, with the mesh
    // left for the caller to rebuild, at the first face that does not fit.
    bool BuildDirectly(const std::vector<Point>& points, const std::vector<std::array<std::size_t, 3>>& triangles)
    {
        m_mesh.clear();
        m_mesh.reserve(points.size(), 3 * triangles.size() / 2, triangles.size());
        for (const Point& p : points)
            m_mesh.add_vertex(p);
        for (const auto& t : triangles)
            if (m_mesh.add_face(Mesh::Vertex_index(static_cast<Mesh::size_type>(t[0])),
                                Mesh::Vertex_index(static_cast<Mesh::size_type>(t[1])),
                                Mesh::Vertex_index(static_cast<Mesh::size_type>(t[2]))) == Mesh::null_face())
                return false;
        // Vertices no face uses carry no surface and are not handed back.
        for (Mesh::Vertex_index v : m_mesh.vertices())
            if (m_mesh.is_isolated(v))
                m_mesh.remove_vertex(v);
        m_mesh.collect_garbage();
        return true;
    }

    // The old indices of the elements that survive, at the places compacting
    // the mesh gives them: the last survivor fills the first hole, and so on,
    // as Surface_mesh::collect_garbage moves them. The mesh is read out in that
    // order without first moving its every element and link.
    template <class Removed>
    static std::vector<std::uint32_t> CompactedOrder(std::uint32_t count, Removed removed)
    {
        std::vector<std::uint32_t> at(count);
        for (std::uint32_t k = 0; k < count; ++k)
            at[k] = k;
        if (count == 0)
            return at;
        std::uint32_t first = 0, last = count - 1;
        while (true) {
            while (!removed(at[first]) && first < last)
                ++first;
            while (removed(at[last]) && first < last)
                --last;
            if (first >= last)
                break;
            std::swap(at[first], at[last]);
        }
        at.resize(removed(at[first]) ? first : first + 1);
        return at;
    }

    void Collect()
    {
        const auto vertices = CompactedOrder(static_cast<std::uint32_t>(m_mesh.num_vertices()),
                                             [&](std::uint32_t v) { return m_mesh.is_removed(Mesh::Vertex_index(v)); });
        const auto faces = CompactedOrder(static_cast<std::uint32_t>(m_mesh.num_faces()),
                                          [&](std::uint32_t f) { return m_mesh.is_removed(Mesh::Face_index(f)); });
        std::vector<unsigned> place(m_mesh.num_vertices(), 0);
        m_vertices.clear();
        m_vertices.reserve(3 * vertices.size());
        for (std::size_t k = 0; k < vertices.size(); ++k) {
            place[vertices[k]] = static_cast<unsigned>(k);
            const Point& p = m_mesh.point(Mesh::Vertex_index(vertices[k]));
            m_vertices.insert(m_vertices.end(), {p.x(), p.y(), p.z()});
        }
        m_triangles.clear();
        m_triangles.reserve(3 * faces.size());
        for (std::uint32_t f : faces)
            for (Mesh::Vertex_index v : CGAL::vertices_around_face(m_mesh.halfedge(Mesh::Face_index(f)), m_mesh))
                m_triangles.push_back(place[v]);
    }

    Mesh m_mesh;
    bool m_ready = false;
    pellux::ProgressCallback m_progress = nullptr;
    std::vector<double> m_vertices;
    std::vector<unsigned> m_triangles;
};

class CStation final : public pellux::IReducerStation, public Counted<CStation> {
public:
    int Retain() override { return Counted::Retain(); }
    void Release() override { Counted::Release(); }
    void Reserved3() override {}
    bool Query(const pellux::Guid* iid, void** out) override
    {
        if (iid == nullptr || out == nullptr || std::memcmp(iid, &pellux::kReducerId, sizeof(pellux::Guid)) != 0)
            return false;
        *out = static_cast<pellux::ISimplygon*>(new (std::nothrow) CReducer);
        return true;
    }
};

}  // namespace

extern "C" int PelluxCompanionVersion();

extern "C" __attribute__((visibility("default"))) pellux::IReducerStation* MakeStation()
{
    // Without the companion it was built with, the reducer offers nothing.
    if (PelluxCompanionVersion() != pellux::kCompanionVersion)
        return nullptr;
    return new (std::nothrow) CStation;
}
