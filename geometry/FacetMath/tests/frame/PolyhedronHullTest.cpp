// The polyhedron model on convex hulls built by qhull: edge table, planes and
// measures against qhull's own volume and area.
#include "FacetMath/PolyhedronTopology.h"
#include "FacetMath/VelPolyhedron.h"

#include <gtest/gtest.h>
#include <libqhull_r/qhull_ra.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

// If qhull fails, the hull stays empty and both measures stay 0.
struct QhullResult {
    VelPolyhedron hull;
    double volume = 0, area = 0;
    Vector3 centroid;  // of the hull's vertexes, an inner point
};

// Triangulated hull of the points with outward faces, numbered as the input points.
QhullResult qhullOf(std::vector<double> coords)
{
    QhullResult r;
    qhT qhStorage;
    qhT* qh = &qhStorage;
    qh_zero(qh, stderr);
    // Qt asks for triangulated facets, which the fixed loops of three below rely on; FA makes
    // qhull compute the total area and volume.
    char options[] = "qhull Qt FA";
    int n = int(coords.size() / 3);
    // False tells qhull that it does not own the coordinates. It works on the vector's memory, so
    // coords must live until the facets have been read.
    if (qh_new_qhull(qh, 3, n, coords.data(), False, options, nullptr, stderr) == 0) {
        r.volume = qh->totvol;
        r.area = qh->totarea;
        // All input points are kept, inner ones too, so that qhull's point ids can serve directly
        // as vertex indexes.
        r.hull.resizeVertexes(unsigned(n), false);
        for (int i = 0; i < n; ++i)
            r.hull.vertexes[i] = Vector3(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]);
        std::vector<std::vector<unsigned>> loops;
        // The qhull macros walk their lists through variables named qh, facet, vertex and vertexp,
        // so these names must stay. The order of a facet's vertexes need not be the outward one:
        // where the loop's normal points against the facet's, the last two entries are swapped.
        facetT* facet;
        FORALLfacets
        {
            std::vector<unsigned> loop;
            vertexT *vertex, **vertexp;
            FOREACHvertex_(facet->vertices) loop.push_back(unsigned(qh_pointid(qh, vertex->point)));
            const Vector3 &a = r.hull.vertexes[loop[0]], &b = r.hull.vertexes[loop[1]], &c = r.hull.vertexes[loop[2]];
            Vector3 n3 = (b - a) % (c - a);
            if (n3.x * facet->normal[0] + n3.y * facet->normal[1] + n3.z * facet->normal[2] < 0)
                std::swap(loop[1], loop[2]);
            loops.push_back(loop);
        }
        r.hull.resizeFaces(unsigned(loops.size()), false);
        for (unsigned f = 0; f < loops.size(); ++f)
            r.hull.faces[f].copyFrom(loops[f].data(), 3);
    }
    // The long memory blocks are freed first, then the short ones with the memory manager's own
    // data.
    qh_freeqhull(qh, !qh_ALL);
    int curlong, totlong;
    qh_memfreeshort(qh, &curlong, &totlong);
    return r;
}

}  // namespace

TEST(VelPolyhedronOnHulls, MeasuresAndTopologyAgreeWithQhull)
{
    std::mt19937 rng(31);
    std::normal_distribution<double> g(0, 1);
    // The shift moves the hull away from the origin, where a volume summed from signed parts loses
    // digits to cancellation. The volume tolerance grows with it, by a factor of 101 at shift 100.
    for (double shift : {0.0, 100.0}) {
        for (int t = 0; t < 10; ++t) {
            std::vector<double> coords;
            for (int i = 0; i < 200; ++i) {
                Vector3 p(g(rng), g(rng), 0.3 * g(rng));
                coords.insert(coords.end(), {p.x + shift, p.y, p.z});
            }
            QhullResult q = qhullOf(coords);
            VelPolyhedron& p = q.hull;
            // Stops on a failed or flat hull, for which the checks below would pass without
            // testing anything.
            ASSERT_GT(p.nFaces, 4u);
            p.initEdges().calcPlanes();

            // A closed triangulated surface: E = 3F/2, every edge with both faces.
            EXPECT_EQ(p.nEdges * 2, p.nFaces * 3);
            for (unsigned e = 0; e < p.nEdges; ++e) {
                EXPECT_NE(p.edges[e].face0, cNoIndex);
                EXPECT_NE(p.edges[e].face1, cNoIndex);
            }
            EXPECT_NEAR(p.volume(), q.volume, 1e-9 * q.volume * (1 + shift));
            EXPECT_NEAR(p.surfaceArea(), q.area, 1e-9 * q.area);

            // Every face plane is outward: all hull vertexes on its inner side.
            Def<Vector3> c = p.centerOfMass();
            ASSERT_EQ(c.status, 0);
            for (unsigned f = 0; f < p.nFaces; ++f) {
                // The centre of mass of a convex body lies strictly inside, so an outward plane
                // must give a negative value there.
                EXPECT_LT(p.faces[f].plane.value(c.value), 0);
                for (unsigned k = 0; k < 3; ++k) {
                    // Side k of a triangle must lead to another face, since the surface is closed.
                    unsigned g2 = neighborFace(p, f, k);
                    ASSERT_NE(g2, cNoIndex);
                    EXPECT_NE(g2, f);
                }
            }
        }
    }
}
