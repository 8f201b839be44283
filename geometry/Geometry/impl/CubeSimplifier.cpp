#include "impl/CubeSimplifier.h"

#include "ErrorLine.h"
#include "IGCube.h"
#include "impl/SimplifiedIGCube.h"

namespace {

const char kUnit[] = "impl\\CubeSimplifier.cpp";

// Whether the record can take the cube as the capacity says, every face having a
// loop buffer to write into.
bool Fits(const POLYHEDRON& cube, const POLYHEDRON& out, const Geometry::PolyhedronCapacity& capacity)
{
    if (cube.vertexCount > capacity.vertices || cube.edgeCount > capacity.edges || cube.faceCount > capacity.faces)
        return false;
    if ((cube.vertexCount > 0 && out.vertices == nullptr) || (cube.edgeCount > 0 && out.edges == nullptr) ||
        (cube.faceCount > 0 && out.faces == nullptr))
        return false;
    for (int f = 0; f < cube.faceCount; ++f)
        if (cube.LoopLength(f) > capacity.loopEntries ||
            (cube.faces[f].loop != nullptr && out.faces[f].loop == nullptr))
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

bool CCubeSimplifier::SimplifyInto(POLYHEDRON* out, const Geometry::PolyhedronCapacity* capacity,
                                   const POLYHEDRON* stone)
{
    POLYHEDRON cube;
    if (!Run(stone, cube, 88, 93))
        return false;
    if (out == nullptr || capacity == nullptr || !Fits(cube, *out, *capacity)) {
        GeometryErrorLine(kUnit, 95);
        GeometryErrorDetail("the simplified cube does not fit the record given for it");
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
