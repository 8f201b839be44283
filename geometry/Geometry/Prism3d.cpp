#include "Prism3d.h"

#include "ErrorLine.h"
#include "PolyhedrEx.h"
#include "Triangulator3D.h"

namespace {

const char kUnit[] = "Prism3d.cpp";

}  // namespace

bool Prism3d::Build(const std::vector<VECTOR>& outline, VECTOR& sweep, double thickness)
{
    direction = VECTOR(0, 0, 0);
    const double length = sweep.abs();
    if (length < 1e-10) {
        GeometryErrorLine(kUnit, 29);
        return false;
    }
    sweep = sweep / length;
    const VECTOR half = sweep * thickness / 2.0;
    base.resize(outline.size());
    top.resize(outline.size());
    for (size_t i = 0; i < outline.size(); ++i) {
        base[i] = outline[i] - half;
        top[i] = outline[i] + half;
    }
    direction = sweep;
    return true;
}

bool Prism3d::ToPolyhedron(POLYHEDRON& out) const
{
    out.Clear();
    if (!IsValid()) {
        GeometryErrorLine(kUnit, 139);
        return false;
    }
    const int n = static_cast<int>(base.size());
    std::vector<VECTOR> vertices(2 * n);
    for (int i = 0; i < n; ++i) {
        vertices[2 * i] = base[i];
        vertices[2 * i + 1] = top[i];
    }
    out.SetVertices(vertices);
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        out.AddFace({2 * i, 2 * i + 1, 2 * j + 1, 2 * j}, nullptr);
    }
    std::vector<int> baseCap, topCap;
    for (int i = 0; i < n; ++i) {
        baseCap.push_back(2 * i);
        topCap.push_back(2 * i + 1);
    }
    out.AddFace(baseCap, nullptr);
    out.AddFace(topCap, nullptr);
    if (!rebuildEdges(out) || !fitFacePlanes(out)) {
        GeometryErrorLine(kUnit, 172);
        return false;
    }
    const int topFace = out.GetFaceCount() - 1;
    const PLANE plane = out.GetFacePlane(topFace);
    if ((plane.normal | direction) < 0)
        out.SetFacePlane(topFace, -plane);

    CTriangulator3D triangulator(out);
    std::vector<VECTOR> points;
    std::vector<TriangleIndices> triangles;
    POLYHEDRON split;
    triangulator.SplitFaces(points, triangles);
    if (!triangulator.BuildPolyhedron(points, triangles, split)) {
        GeometryErrorLine(kUnit, 190);
        return false;
    }
    out.Assign(split);
    // The top cap's plane points along the sweep, that is out of the prism; its
    // triangles come last, so the last triangle seeds an outward orientation. Any
    // other seed (a side triangle, whose plane fits either way) may turn the whole
    // prism inside out.
    if (!orientPlanes(out, false, out.GetFaceCount() - 1, nullptr)) {
        GeometryErrorLine(kUnit, 194);
        return false;
    }
    if (!orientLoopsToPlanes(out, false)) {
        GeometryErrorLine(kUnit, 196);
        return false;
    }
    return true;
}
