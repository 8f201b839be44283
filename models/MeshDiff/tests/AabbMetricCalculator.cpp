/*
 * Measures signed distances from single points, or from the vertices of one polyhedron, to the
 * surface of another. SetPolyhedron fills one of two slots and drops the surface kept for it; the
 * distance calls then go through SurfaceOf, which builds the target's triangle tree when it is
 * first needed and keeps it for later calls. Both slots have to be filled before a distance is
 * asked for: an empty slot, or a surface that cannot be built, ends in a false return.
 */
#include "AabbMetricCalculator.h"

#include <FacetMath/Edge.h>
#include <FacetMath/Plane3.h>
#include <FacetMath/Vector3.h>
#include <qvl/ObjectImpl.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <tbb/parallel_for.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace meshdiff::testing {

namespace {

using Kernel = CGAL::Epick;
using Point = Kernel::Point_3;
using Triangle = Kernel::Triangle_3;
using Iterator = std::vector<Triangle>::const_iterator;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, Iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

// The surface of one polyhedron, built on first use.
struct Surface {
    // The tree holds iterators into this vector, so it must not change once the tree is filled.
    // Declared first, it also outlives the tree.
    std::vector<Triangle> triangles;
    Tree tree;

    explicit Surface(InclusionScan::IPolyhedron& p)
    {
        const unsigned faces = p.GetSidesCount();
        triangles.reserve(faces);
        for (unsigned f = 0; f < faces; ++f) {
            // The throw ends in SurfaceOf, which turns it into a null surface.
            if (p.GetSideVerticesCount(f) != 3)
                throw std::runtime_error("CSurfacePolyhedr::GetSideVerticesCount - more than 3 vertices");
            const unsigned* loop = p.GetSideInds(f);
            Point corner[3];
            for (int k = 0; k < 3; ++k) {
                const vel::Vector3& v = *p.GetVertex(loop[k]);
                corner[k] = Point(v.x, v.y, v.z);
            }
            Triangle t(corner[0], corner[1], corner[2]);
            // A triangle without area has no normal to take a sign from.
            if (!t.is_degenerate())
                triangles.push_back(t);
        }
        tree.insert(triangles.begin(), triangles.end());
        tree.accelerate_distance_queries();
    }

    // Only the sign of the dot product is used, so the normal needs no unit length. With the
    // nearest face at z = 5 facing +z, a point at z = 5.1 gives 0.1 and one at z = 4.9 gives -0.1;
    // a zero product leaves the distance positive.
    double Distance(const Point& q) const
    {
        const auto hit = tree.closest_point_and_primitive(q);
        const double d = std::sqrt(CGAL::to_double(CGAL::squared_distance(q, hit.first)));
        const Triangle& t = *hit.second;
        const auto normal = CGAL::cross_product(t[1] - t[0], t[2] - t[0]);
        return (q - hit.first) * normal < 0 ? -d : d;
    }
};

class CAabbMetricCalculator : public InclusionScan::IPolyhedronMetricCalculator, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CAabbMetricCalculator)
public:
    virtual ~CAabbMetricCalculator() = default;

    int QueryInterface(const char* id, void** out) override
    {
        using I = InclusionScan::IPolyhedronMetricCalculator;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
    }

    bool SetPolyhedron(unsigned which, InclusionScan::IPolyhedron* polyhedron) override
    {
        if (which > 1)
            return false;
        m_polyhedra[which] = polyhedron;
        // A surface copies the coordinates it reads, so a polyhedron that changes afterwards has
        // to be set again before it is measured.
        m_surfaces[which].reset();
        return true;
    }

    bool CalculatePointDistance(unsigned from, unsigned to, const double point[3], double* out) override
    {
        Surface* s = SurfaceOf(from, to);
        if (s == nullptr || out == nullptr)
            return false;
        *out = s->Distance(Point(point[0], point[1], point[2]));
        return true;
    }

    bool CalculateMetric(unsigned, unsigned, int, double*) override { return false; }

    // The caller provides room in out for one double per vertex of the source, filled in vertex
    // order.
    bool CalculateVertexDistances(unsigned from, unsigned to, double* out) override
    {
        Surface* s = SurfaceOf(from, to);
        if (s == nullptr || out == nullptr)
            return false;
        InclusionScan::IPolyhedron& source = *m_polyhedra[from];
        const unsigned n = source.GetVerticesCount();
        // Copied up front, so the parallel loop calls nothing on the polyhedron. The surface is
        // complete by then as well, and each index writes just its own element of out.
        std::vector<Point> points(n);
        for (unsigned i = 0; i < n; ++i) {
            const vel::Vector3& v = *source.GetVertex(i);
            points[i] = Point(v.x, v.y, v.z);
        }
        tbb::parallel_for(tbb::blocked_range<unsigned>(0, n), [&](const tbb::blocked_range<unsigned>& r) {
            for (unsigned i = r.begin(); i < r.end(); ++i)
                out[i] = s->Distance(points[i]);
        });
        return true;
    }

private:
    Surface* SurfaceOf(unsigned from, unsigned to)
    {
        if (from > 1 || to > 1 || !m_polyhedra[from] || !m_polyhedra[to])
            return nullptr;
        try {
            // If the build throws, the assignment does not happen: the slot stays empty and the
            // next call tries again.
            if (!m_surfaces[to])
                m_surfaces[to] = std::make_unique<Surface>(*m_polyhedra[to]);
        } catch (const std::exception&) {
            return nullptr;
        }
        return m_surfaces[to].get();
    }

    qvl::Ref<InclusionScan::IPolyhedron> m_polyhedra[2];
    // Each is either empty or built from the polyhedron in the same slot.
    std::unique_ptr<Surface> m_surfaces[2];
};

}  // namespace

qvl::Ref<InclusionScan::IPolyhedronMetricCalculator> MakeAabbMetricCalculator()
{
    return qvl::Ref<InclusionScan::IPolyhedronMetricCalculator>(new CAabbMetricCalculator);
}

}  // namespace meshdiff::testing
