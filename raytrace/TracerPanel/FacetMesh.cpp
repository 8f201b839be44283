/*
 * Turns drawable geometry into facets and these into one of two forms for the tracer.
 * ConvertGeometry moves the vertices to root coordinates and checks each face index;
 * MakePolyhedron indexes its points by those faces without checking again, so it needs a mesh that
 * passed there. It builds face planes and shared edges within 16-bit limits, while FanTriangles
 * writes flat arrays with int indices and has no such limit.
 */
#include "FacetMesh.h"

#include <Polyhedron.h>

#include <osg/TriangleIndexFunctor>

#include <map>
#include <utility>

namespace tracerpanel {
namespace {

// Strips often repeat an index to join two runs, which yields triangles without area. They are
// dropped here, since two equal corners span no plane.
struct TriangleCollector {
    std::vector<std::vector<std::uint32_t>>* faces = nullptr;
    void operator()(unsigned a, unsigned b, unsigned c)
    {
        if (a != b && b != c && a != c)
            faces->push_back({a, b, c});
    }
};

// Faces of one primitive set: a polygon is one facet; triangles and quads
// are one face each; strips and fans go through OpenSceneGraph's own
// triangle enumeration. Points and lines bound nothing.
void AddFaces(const osg::PrimitiveSet& set, std::vector<std::vector<std::uint32_t>>& faces)
{
    const unsigned count = set.getNumIndices();
    switch (set.getMode()) {
    case osg::PrimitiveSet::POLYGON: {
        if (count < 3)
            return;
        std::vector<std::uint32_t> loop(count);
        for (unsigned j = 0; j < count; ++j)
            loop[j] = set.index(j);
        faces.push_back(std::move(loop));
        return;
    }
    case osg::PrimitiveSet::TRIANGLES:
    case osg::PrimitiveSet::QUADS: {
        const unsigned corners = set.getMode() == osg::PrimitiveSet::TRIANGLES ? 3 : 4;
        // An incomplete group at the end is ignored: 7 indices drawn as triangles give two faces,
        // and the last index is left over.
        for (unsigned first = 0; first + corners <= count; first += corners) {
            std::vector<std::uint32_t> loop(corners);
            for (unsigned j = 0; j < corners; ++j)
                loop[j] = set.index(first + j);
            faces.push_back(std::move(loop));
        }
        return;
    }
    case osg::PrimitiveSet::TRIANGLE_STRIP:
    case osg::PrimitiveSet::TRIANGLE_FAN:
    case osg::PrimitiveSet::QUAD_STRIP: {
        osg::TriangleIndexFunctor<TriangleCollector> collector;
        collector.faces = &faces;
        set.accept(collector);
        return;
    }
    default:
        return;
    }
}

}  // namespace

int ConvertGeometry(const osg::Geometry& geometry, const osg::Matrixd& toRoot, FacetMesh& out)
{
    // The mesh is built aside and moved into out at the very end, so a failure leaves out as it
    // was.
    FacetMesh mesh;
    const osg::Array* array = geometry.getVertexArray();
    if (const auto* floats = dynamic_cast<const osg::Vec3Array*>(array)) {
        for (const osg::Vec3f& v : *floats)
            mesh.vertices.push_back(osg::Vec3d(v) * toRoot);
    } else if (const auto* doubles = dynamic_cast<const osg::Vec3dArray*>(array)) {
        for (const osg::Vec3d& v : *doubles)
            mesh.vertices.push_back(v * toRoot);
    } else {
        return -1;
    }
    for (unsigned i = 0; i < geometry.getNumPrimitiveSets(); ++i)
        if (const osg::PrimitiveSet* set = geometry.getPrimitiveSet(i))
            AddFaces(*set, mesh.faces);
    // One bad index rejects the whole geometry, because a face that has lost a corner would no
    // longer bound the same solid.
    for (const auto& face : mesh.faces)
        for (std::uint32_t index : face)
            if (index >= mesh.vertices.size())
                return -1;
    out = std::move(mesh);
    return 0;
}

int MakePolyhedron(const FacetMesh& mesh, std::shared_ptr<POLYHEDRON>& out)
{
    const size_t vertexCount = mesh.vertices.size();
    const size_t faceCount = mesh.faces.size();
    if (vertexCount > POLYHEDRON::kMaxCount || faceCount > POLYHEDRON::kMaxCount)
        return -1;
    auto polyhedron = std::make_shared<POLYHEDRON>();
    std::vector<VECTOR> points;
    points.reserve(vertexCount);
    for (const osg::Vec3d& v : mesh.vertices)
        points.emplace_back(v.x(), v.y(), v.z());
    polyhedron->SetVertices(points);

    // The faces and their loops belong to this function until SetFaces takes them over, so a
    // return before that has to free them by hand.
    auto* faces = new POLY_FACE[faceCount > 0 ? faceCount : 1];
    std::map<std::pair<std::uint16_t, std::uint16_t>, size_t> edgeOf;
    std::vector<POLY_EDGE> edges;
    for (size_t f = 0; f < faceCount; ++f) {
        const auto& loop = mesh.faces[f];
        const size_t n = loop.size();
        // One slot more than the corners: the first index is repeated at the end, so edge j runs
        // from loop[j] to loop[j + 1] without a wrap-around. Corners 4, 7, 9 are stored as 4, 7,
        // 9, 4.
        faces[f].loop = new std::uint16_t[n + 1];
        for (size_t j = 0; j < n; ++j)
            faces[f].loop[j] = static_cast<std::uint16_t>(loop[j]);
        faces[f].loop[n] = faces[f].loop[0];
        // Plane: the normalised sum of the corner fan's cross products.
        const VECTOR& c0 = points[loop[0]];
        // For corners (0,0,0), (1,0,0), (0,1,0) the single cross product is (0,0,1), so a
        // counter-clockwise loop faces the viewer. Summing over the fan lets a facet with some
        // corners in one line still get a normal.
        VECTOR normal(0, 0, 0);
        for (size_t k = 2; k < n; ++k) {
            const VECTOR a = points[loop[k - 1]] - c0;
            const VECTOR b = points[loop[k]] - c0;
            normal += VECTOR(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        }
        // A face without area keeps the zero normal instead of being divided by zero.
        if (normal.abs() > 0)
            normal = normal / normal.abs();
        faces[f].plane = PLANE(normal, -(normal | c0));
        for (size_t j = 0; j < n; ++j) {
            const std::uint16_t a = faces[f].loop[j], b = faces[f].loop[j + 1];
            // Neighbouring faces usually run along their common edge in opposite directions. With
            // the smaller index first, 4-7 and 7-4 find the same entry.
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const auto found = edgeOf.find(key);
            if (found != edgeOf.end()) {
                edges[found->second].faceB = static_cast<std::uint16_t>(f);
            } else {
                edgeOf.emplace(key, edges.size());
                // A new edge names its own face on both sides. The second side is replaced when
                // another face meets the edge, so an edge on an open border keeps the same face
                // twice.
                edges.push_back({a, b, static_cast<std::uint16_t>(f), static_cast<std::uint16_t>(f)});
            }
        }
    }
    // The edges need a check of their own: a closed triangle mesh has three edges for every two
    // faces, so they can exceed the limit where faces and vertices fit.
    if (edges.size() > POLYHEDRON::kMaxCount) {
        for (size_t f = 0; f < faceCount; ++f)
            delete[] faces[f].loop;
        delete[] faces;
        return -1;
    }
    if (faceCount > 0)
        polyhedron->SetFaces(faces, static_cast<int>(faceCount));
    else
        delete[] faces;
    if (!edges.empty()) {
        polyhedron->edges = new POLY_EDGE[edges.size()];
        std::copy(edges.begin(), edges.end(), polyhedron->edges);
        polyhedron->edgeCount = static_cast<std::uint16_t>(edges.size());
    }
    out = std::move(polyhedron);
    return 0;
}

// Each face fans out from its first corner: 5, 6, 7, 8 becomes 5-6-7 and 5-7-8. The vertices keep
// their order, so the indices stay valid in the flat array, where vertex i starts at 3 * i.
void FanTriangles(const FacetMesh& mesh, std::vector<double>& vertices, std::vector<int>& triangles)
{
    vertices.clear();
    triangles.clear();
    vertices.reserve(3 * mesh.vertices.size());
    for (const osg::Vec3d& v : mesh.vertices) {
        vertices.push_back(v.x());
        vertices.push_back(v.y());
        vertices.push_back(v.z());
    }
    for (const auto& face : mesh.faces)
        for (size_t k = 2; k < face.size(); ++k) {
            triangles.push_back(static_cast<int>(face[0]));
            triangles.push_back(static_cast<int>(face[k - 1]));
            triangles.push_back(static_cast<int>(face[k]));
        }
}

}  // namespace tracerpanel
