/*
 * Reduces a body to a solid bounded by six planes: four fitted through IGCubeRefractingFacet and
 * two caps placed at the body's z extent. BuildSimplifiedIGCube takes box and body from the
 * context, BuildSimplifiedCube collects the planes, and PolyhedronFromPlanes cuts the solid. Each
 * failure is logged and ends the build, and the output may then be partly filled.
 */
#include "impl/SimplifiedIGCube.h"

#include "ClipSolid.h"
#include "ErrorLine.h"
#include "IGCubeRefractingFacet.h"
#include "PolyhedrEx.h"

namespace {

const char kUnit[] = "impl/SimplifiedIGCube.cpp";

bool Fail(int line)
{
    GeometryErrorLine(kUnit, line);
    return false;
}

}  // namespace

bool BuildSimplifiedIGCube(IModelingContext* context, POLYHEDRON& out)
{
    const OrientedBoundingBox* box = context->GetIGCube();
    if (box == nullptr)
        return Fail(154);
    // The builder takes the box by non-const reference, so it gets a copy and the context's own
    // box stays untouched.
    OrientedBoundingBox copy = *box;
    const POLYHEDRON body(*context->GetPolyhedron(0));
    return BuildSimplifiedCube(body, copy, out);
}

bool BuildSimplifiedCube(const POLYHEDRON& body, OrientedBoundingBox& box, POLYHEDRON& out)
{
    POLYHEDRON cube;
    box.ToPolyhedron(cube);
    IGCubeRefractingFacet facet;
    facet.SetPolyhedra(&cube, &body);
    std::vector<PLANE> planes;
    for (int k = 0; k < 4; ++k) {
        facet.SetCubeFace(k);
        PLANE plane;
        if (!facet.GetPlane(plane))
            return Fail(177);
        planes.push_back(plane);
    }
    // The four facet planes were found, so the box has its six faces and the body its
    // vertices.
    VECTOR min, max;
    body.GetBoundingBox(min, max);
    // Turned to point towards positive z, so that the first cap pairs with max.z and the second
    // with min.z.
    VECTOR up = cube.GetFacePlane(4).normal;
    if (up.z < 0)
        up = -up;
    // Points inside satisfy normal·p + d <= 0. With up (0,0,1), max.z 5 and min.z -2, the offsets
    // are -5 and -2, which keeps z from -2 to 5.
    planes.emplace_back(up, -up.z * max.z);
    planes.emplace_back(-up, up.z * min.z);
    if (!PolyhedronFromPlanes(planes, out))
        return Fail(198);
    return true;
}

bool PolyhedronFromPlanes(const std::vector<PLANE>& planes, POLYHEDRON& out)
{
    ClipSolid solid;
    solid.MakeCube(100);
    for (size_t i = 0; i < planes.size(); ++i) {
        const double plane[1][4] = {{planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].d}};
        // The solid is both input and output, so the cuts add up; the index i goes along as the
        // tag by which faces are sorted below.
        if (!solid.ClipByPlanes(1u, plane, static_cast<int>(i), solid))
            return Fail(229);
    }
    out.Clear();
    if (solid.vertices.size() > static_cast<size_t>(POLYHEDRON::kMaxCount))
        return Fail(268);
    out.SetVertices(solid.vertices);
    // The face tagged 0 is added ahead of the rest, so the first plane's face gets index 0
    // wherever clipping left it.
    bool firstTaken = false;
    for (const ClipSolidFace& face : solid.faces)
        if (face.tag == 0 && !firstTaken) {
            out.AddFace(face.Corners(), nullptr);
            firstTaken = true;
        }
    for (const ClipSolidFace& face : solid.faces)
        if (face.tag != 0)
            out.AddFace(face.Corners(), nullptr);
    if (out.IsEmpty())
        return Fail(268);
    if (!completePolyhedron(out, true))
        return Fail(270);
    if (!orientLoopsToPlanes(out, false))
        return Fail(271);
    return true;
}
