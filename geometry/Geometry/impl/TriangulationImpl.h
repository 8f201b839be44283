// Geometry::CTriangulatiorImpl, the exported triangulator, and CPolyhedronPtr, the
// holder of its result.
#pragma once

#include "ITriangulation3D.h"

class CPolyhedronPtr final : public IPolyhedronPtr {
public:
    const POLYHEDRON* GetPolyhedron() const override { return &m_polyhedron; }
    POLYHEDRON* GetPolyhedron() override { return &m_polyhedron; }
    void Release() override { delete this; }

    // A holder with a deep copy of source; null when memory runs out.
    static CPolyhedronPtr* CopyOf(const POLYHEDRON& source);

private:
    CPolyhedronPtr() = default;
    ~CPolyhedronPtr() = default;

    POLYHEDRON m_polyhedron;
};

namespace Geometry {

// Keeps no state between calls; one object serves any number of calls in turn.
class CTriangulatiorImpl final : public pvx::TSmartObject<ITriangulation3D> {
public:
    IPolyhedronPtr* Triangulate(const POLYHEDRON* polyhedron, std::int32_t* error) override;
    IPolyhedronPtr* TriangulateFaces(const POLYHEDRON* polyhedron, std::int32_t* error) override;
};

}  // namespace Geometry
