#include "impl/CubeSimplifier.h"

#include "ErrorLine.h"
#include "IGCube.h"
#include "impl/SimplifiedIGCube.h"

namespace {

const char kUnit[] = "impl/CubeSimplifier.cpp";

// Whether the caller's record can take the cube. A record's arrays are as long as its
// counts say (an array exists exactly when its count is not 0), and a face's loop
// buffer at least as long as the loop it holds; the cube is written into them only
// when it is no larger.
bool Fits(const POLYHEDRON& cube, const POLYHEDRON& out)
{
    if (!out.IsConsistent() || cube.vertexCount > out.vertexCount || cube.edgeCount > out.edgeCount ||
        cube.faceCount > out.faceCount)
        return false;
    for (int f = 0; f < cube.faceCount; ++f)
        if (cube.faces[f].loop != nullptr && cube.LoopLength(f) > out.LoopLength(f))
            return false;
    return true;
}

}  // namespace

bool CCubeSimplifier::Run(const POLYHEDRON* stone, POLYHEDRON& cube, int fitLine, int buildLine)
{
    OrientedBoundingBox box;
    const POLYHEDRON work(stone);
    if (!IGCube().Build(work, box)) {
        GeometryErrorLine(kUnit, fitLine);
        return false;
    }
    if (!BuildSimplifiedCube(work, box, cube)) {
        GeometryErrorLine(kUnit, buildLine);
        return false;
    }
    return true;
}

bool CCubeSimplifier::SimplifyInto(POLYHEDRON* out, const POLYHEDRON* stone)
{
    POLYHEDRON cube;
    if (!Run(stone, cube, 88, 93))
        return false;
    if (out == nullptr || !Fits(cube, *out)) {
        GeometryErrorLine(kUnit, 95);
        return false;
    }
    cube.CopyContentsTo(*out);
    return true;
}

const POLYHEDRON* CCubeSimplifier::Simplify(const POLYHEDRON* stone)
{
    POLYHEDRON cube;
    if (!Run(stone, cube, 117, 122))
        return nullptr;
    m_result.Assign(cube);
    return &m_result;
}
