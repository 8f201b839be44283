// The rescaling face of the analysis's polyhedron, beside the read-only
// IPolyhedron, the editing and window faces and the converter of the SDK.
#pragma once

#include <InclusionScan/IPolyhedron.h>
#include <InclusionScan/IPolyhedronEditing.h>

namespace vel {
struct Vector3;
}

namespace InclusionScan {

struct IPolyhedron2 : IPolyhedron1 {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IPolyhedron/1.2")
    // Scales about the origin to the volume of a stone of `weight` carats; -1 for a negative or empty volume.
    virtual int ScaleToWeight(double weight) = 0;

protected:
    ~IPolyhedron2() = default;
};

}  // namespace InclusionScan
