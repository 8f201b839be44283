/*
 * Splits polyhedron faces into triangles over the polyhedron's own vertices and builds new
 * polyhedra from them. The class and the free functions share SplitFace; they differ in the
 * direction of the outline segments and in what a failed face means: SplitFaces leaves it out,
 * splitPolyhedronFaces gives up. BuildPolyhedron takes each plane through the face list that
 * SplitFaces recorded, so it must run after that call with the triangles in the same order.
 */
#include "Triangulator3D.h"

#include "Geometry2d.h"
#include "ErrorLine.h"
#include "PolyhedrEx.h"
#include "Triangulator2d.h"

namespace {

const char kUnit[] = "Triangulator3D.cpp";

enum class SplitResult { kSplit, kSkipped, kFailed };

// Splits face f of p into triangles of its loop's vertex indices, appended to out.
// reversedSegments gives the outline segments as (k + 1, k) instead of (k, k + 1).
SplitResult SplitFace(const POLYHEDRON& p, int f, bool reversedSegments, std::vector<int>& out)
{
    std::vector<int> loop;
    getFaceLoop(p, f, loop);
    const int length = static_cast<int>(loop.size());
    // The loop is closed, its first index repeated at the end, so a triangle has length 4 and a
    // quad 5; anything shorter encloses no area.
    if (length < 4)
        return SplitResult::kSkipped;
    // A loop that visits each vertex once has at most vertexCount + 1 entries with the closing
    // one, so a longer loop must repeat a vertex.
    if (length > p.vertexCount + 1)
        return SplitResult::kFailed;
    // A triangle keeps the direction of its loop, whatever reversedSegments says.
    if (length == 4) {
        out.insert(out.end(), loop.begin(), loop.begin() + 3);
        return SplitResult::kSplit;
    }
    loop.pop_back();
    const int n = length - 1;
    // Measuring from the mean of the corners keeps the projected coordinates small for a body far
    // from the origin.
    VECTOR c(0, 0, 0);
    for (int index : loop)
        c += p.vertices[index];
    c = c / n;
    const VECTOR normal = p.faces[f].plane.normal;
    VECTOR e1, e2;
    supplement_reper(normal, e1, e2);
    std::vector<VECTOR2> projected;
    projected.reserve(n);
    for (int index : loop) {
        const VECTOR d = p.vertices[index] - c;
        projected.emplace_back(e1 | d, e2 | d);
    }
    Triangulator2d triangulator;
    triangulator.SetPoints(projected);
    for (int k = 0; k < n; ++k) {
        // The modulo closes the outline: with n = 5 the last segment is (4, 0), or (0, 4) when
        // reversed.
        const int next = (k + 1) % n;
        triangulator.AddSegment(reversedSegments ? IndexPair2{next, k} : IndexPair2{k, next});
    }
    Mesh2d mesh;
    if (!triangulator.Triangulate(mesh))  // which checks the outline first
        return SplitResult::kFailed;
    // The notches of a concave face are triangulated too; a triangle whose centroid
    // lies outside the outline is one of theirs.
    std::vector<VECTOR2> centroids;
    centroids.reserve(mesh.GetFaceCount());
    for (int t = 0; t < mesh.GetFaceCount(); ++t) {
        const MeshFace2d& face = mesh.GetFace(t);
        centroids.push_back((projected[face.indices[0]] + projected[face.indices[1]] + projected[face.indices[2]]) /
                            3.0);
    }
    // Receives positions in centroids, which are also mesh face indices because one centroid was
    // pushed per face.
    std::vector<int> inside;
    PointsInPolygon(projected, centroids, inside);
    // Mesh corners count along the outline, and loop turns them back into vertex indices: with
    // loop 7, 3, 9, 4 the mesh triangle (0, 2, 3) becomes 7, 9, 4.
    for (int t : inside)
        for (int corner : mesh.GetFace(t).indices)
            out.push_back(loop[corner]);
    return SplitResult::kSplit;
}

}  // namespace

CTriangulator3D::CTriangulator3D(const POLYHEDRON& polyhedron) : m_source(polyhedron) {}

bool CTriangulator3D::SplitFaces(std::vector<VECTOR>& points, std::vector<TriangleIndices>& triangles)
{
    m_triangleFaces.clear();
    const int faceCount = m_source.faceCount;
    triangles.clear();
    triangles.reserve(3 * static_cast<size_t>(faceCount));
    m_triangleFaces.reserve(3 * static_cast<size_t>(faceCount));
    getVertices(m_source, points);
    std::vector<int> corners;
    for (int f = 0; f < faceCount; ++f) {
        corners.clear();
        // Skipped and failed faces are treated alike here.
        if (SplitFace(m_source, f, false, corners) != SplitResult::kSplit)
            continue;
        for (size_t k = 0; k + 2 < corners.size(); k += 3) {
            triangles.push_back({static_cast<std::uint32_t>(corners[k]), static_cast<std::uint32_t>(corners[k + 1]),
                                 static_cast<std::uint32_t>(corners[k + 2])});
            // Pushed together with the triangle, so entry k names the source face of triangle k.
            m_triangleFaces.push_back(f);
        }
    }
    return true;
}

bool CTriangulator3D::BuildPolyhedron(const std::vector<VECTOR>& points, const std::vector<TriangleIndices>& triangles,
                                      POLYHEDRON& out)
{
    // Indices and counts are narrowed to 16 bits below, so larger input is refused first.
    if (points.size() > static_cast<size_t>(POLYHEDRON::kMaxCount) ||
        triangles.size() > static_cast<size_t>(POLYHEDRON::kMaxCount)) {
        GeometryErrorLine(kUnit, 202);
        return false;
    }
    POLYHEDRON built;
    built.SetVertices(points);
    std::vector<std::uint16_t> entries;
    std::vector<int> starts{0};
    entries.reserve(4 * triangles.size());
    for (const TriangleIndices& t : triangles) {
        // Each triangle becomes a closed loop of four entries, so starts runs 0, 4, 8 and so on.
        for (const std::uint32_t index : {t.a, t.b, t.c, t.a})
            entries.push_back(static_cast<std::uint16_t>(index));
        starts.push_back(static_cast<int>(entries.size()));
    }
    if (!triangles.empty()) {
        POLY_FACE* faces = newFaceArray(entries, starts);
        for (size_t k = 0; k < triangles.size(); ++k)
            faces[k].plane = m_source.faces[m_triangleFaces[k]].plane;
        built.SetFaces(faces, static_cast<int>(triangles.size()));
    }
    if (!rebuildEdges(built)) {
        GeometryErrorLine(kUnit, 217);
        return false;
    }
    // out is assigned only here, so a failure leaves it as it was.
    out.Assign(built);
    return true;
}

bool splitPolyhedronFaces(const POLYHEDRON& p, std::vector<double>& coordinates, std::vector<int>& triangles,
                          std::vector<VECTOR>* normals)
{
    coordinates.clear();
    triangles.clear();
    if (normals != nullptr) {
        normals->clear();
        normals->reserve(3 * static_cast<size_t>(p.faceCount));
    }
    triangles.reserve(9 * static_cast<size_t>(p.faceCount));
    coordinates.resize(3 * static_cast<size_t>(p.vertexCount));
    for (int i = 0; i < p.vertexCount; ++i)
        for (int k = 0; k < 3; ++k)
            coordinates[3 * i + k] = p.vertices[i][k];
    for (int f = 0; f < p.faceCount; ++f) {
        // The growth of triangles tells how many triangles this face gave: 12 new indices mean 4
        // triangles and 4 copies of the normal, and a skipped face adds none.
        const size_t before = triangles.size();
        if (SplitFace(p, f, true, triangles) == SplitResult::kFailed)
            return false;
        if (normals != nullptr)
            normals->insert(normals->end(), (triangles.size() - before) / 3, p.faces[f].plane.normal);
    }
    return true;
}

bool triangulatePolyhedron(POLYHEDRON& p)
{
    if (p.IsEmpty() || !weldVertices(p))
        return false;
    std::vector<double> coordinates;
    std::vector<int> triangles;
    std::vector<VECTOR> normals;
    if (!splitPolyhedronFaces(p, coordinates, triangles, &normals))
        return false;
    const size_t triangleCount = triangles.size() / 3;
    // Checked before the face count and loop entries are built for the 16-bit record.
    if (triangleCount > static_cast<size_t>(POLYHEDRON::kMaxCount))
        return false;
    POLYHEDRON q;
    std::vector<VECTOR> vertices(coordinates.size() / 3);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = VECTOR(coordinates[3 * i], coordinates[3 * i + 1], coordinates[3 * i + 2]);
    q.SetVertices(vertices);
    std::vector<std::uint16_t> entries;
    std::vector<int> starts{0};
    entries.reserve(4 * triangleCount);
    for (size_t t = 0; t < triangleCount; ++t) {
        for (const int corner : {0, 1, 2, 0})
            entries.push_back(static_cast<std::uint16_t>(triangles[3 * t + corner]));
        starts.push_back(static_cast<int>(entries.size()));
    }
    if (triangleCount > 0)
        q.SetFaces(newFaceArray(entries, starts), static_cast<int>(triangleCount));
    if (!fitFacePlanes(q) || !rebuildEdges(q))
        return false;
    // Normals are matched to faces by position, which only holds while the counts agree.
    if (q.faceCount != static_cast<int>(normals.size()))
        return false;
    // A fitted plane may face either way, so it is turned to the side of the source normal. The
    // loops are oriented to the planes afterwards and would follow the wrong side if the two steps
    // were swapped.
    for (int i = 0; i < q.faceCount; ++i)
        if ((q.faces[i].plane.normal | normals[i]) < 0)
            q.faces[i].plane = -q.faces[i].plane;
    if (!orientLoopsToPlanes(q, false))
        return false;
    p.Assign(q);
    return true;
}
