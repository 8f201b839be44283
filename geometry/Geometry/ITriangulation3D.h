// Geometry::ITriangulation3D: turns a polyhedron with polygonal faces into one of
// triangles. The result comes back in an IPolyhedronPtr that the caller releases once.
#pragma once

#include "Polyhedron.h"
#include "PvxExport.h"

#include <cstdint>

class IPolyhedronPtr {
public:
    virtual const POLYHEDRON* GetPolyhedron() const = 0;
    virtual POLYHEDRON* GetPolyhedron() = 0;
    // Frees the record and the holder.
    virtual void Release() = 0;

protected:
    ~IPolyhedronPtr() = default;
};

namespace Geometry {

// The error code of a failed operation; 0 is success.
enum TriangulationError : std::int32_t {
    kTriangulationFailed = 1,
};

// Both operations take a copy of the caller's record first: a null record, one whose
// arrays disagree with its counts, or one with a face loop that does not close on its
// vertices within vertexCount + 1 entries (read no further) is taken as empty and gives
// null with error 1.
class ITriangulation3D : public IPvxExport {
public:
    // Welds vertices closer than 1e-10, splits every face in its plane and returns
    // triangles with fitted planes, rebuilt edges and loops that agree with them.
    virtual IPolyhedronPtr* Triangulate(const POLYHEDRON* polyhedron, std::int32_t* error) = 0;
    // Splits the faces as they are; each triangle keeps the plane of its face.
    virtual IPolyhedronPtr* TriangulateFaces(const POLYHEDRON* polyhedron, std::int32_t* error) = 0;
};

}  // namespace Geometry
