#include "impl/TriangulationImpl.h"

#include "Triangulator3D.h"

#include <new>

CPolyhedronPtr* CPolyhedronPtr::CopyOf(const POLYHEDRON& source)
{
    auto* holder = new (std::nothrow) CPolyhedronPtr();
    if (holder != nullptr && !source.CopyTo(holder->m_polyhedron)) {
        delete holder;
        return nullptr;
    }
    return holder;
}

namespace {

// What both operations share: error 1 until a result exists, a private copy of the
// input (empty for null or inconsistent input, which fails), and the holder of the
// result with error 0. makeResult fills its record and answers 0 or an error code.
template <class MakeResult>
IPolyhedronPtr* RunOnCopy(const POLYHEDRON* polyhedron, std::int32_t* error, MakeResult makeResult)
{
    if (error == nullptr)
        return nullptr;
    *error = Geometry::kTriangulationFailed;
    POLYHEDRON copy(polyhedron);
    if (copy.IsEmpty())
        return nullptr;
    POLYHEDRON result;
    const std::int32_t code = makeResult(copy, result);
    if (code != 0) {
        *error = code;
        return nullptr;
    }
    CPolyhedronPtr* holder = CPolyhedronPtr::CopyOf(result);
    if (holder != nullptr)
        *error = 0;
    return holder;
}

}  // namespace

namespace Geometry {

IPolyhedronPtr* CTriangulatiorImpl::Triangulate(const POLYHEDRON* polyhedron, std::int32_t* error)
{
    return RunOnCopy(polyhedron, error, [](POLYHEDRON& copy, POLYHEDRON& result) -> std::int32_t {
        if (!triangulatePolyhedron(copy))
            return kTriangulationFailed;
        result.Assign(copy);
        return 0;
    });
}

IPolyhedronPtr* CTriangulatiorImpl::TriangulateFaces(const POLYHEDRON* polyhedron, std::int32_t* error)
{
    return RunOnCopy(polyhedron, error, [](POLYHEDRON& copy, POLYHEDRON& result) -> std::int32_t {
        CTriangulator3D engine(copy);
        std::vector<VECTOR> points;
        std::vector<TriangleIndices> triangles;
        engine.SplitFaces(points, triangles);
        return engine.BuildPolyhedron(points, triangles, result) ? 0 : kTriangulationFailed;
    });
}

}  // namespace Geometry
