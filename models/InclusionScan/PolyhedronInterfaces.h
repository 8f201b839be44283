// The editing, rescaling and window faces of the analysis's polyhedron, beside
// the read-only IPolyhedron and the converter of the SDK.
#pragma once

#include <InclusionScan/IPolyhedron.h>

namespace vel {
struct Vector3;
}

namespace InclusionScan {

// Editing: bones and planes are stale after the four setters until UpdateTopology.
struct IPolyhedron1 : IPolyhedron {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IPolyhedron/1.1")
    virtual bool SetVerticesCount(unsigned n) = 0;
    virtual bool SetVertex(unsigned i, const vel::Vector3& v) = 0;
    virtual bool SetSidesCount(unsigned n) = 0;
    virtual bool SetSide(unsigned i, const unsigned* indices, unsigned count) = 0;
    virtual bool UpdateTopology() = 0;

protected:
    ~IPolyhedron1() = default;
};

struct IPolyhedron2 : IPolyhedron1 {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IPolyhedron/1.2")
    // Scales about the origin to the volume of a stone of `weight` carats; -1 for a negative or empty volume.
    virtual int ScaleToWeight(double weight) = 0;

protected:
    ~IPolyhedron2() = default;
};

// Sets of sides that the window processor flattens onto one plane.
struct IWindows : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IWindows/1.0")
    virtual unsigned GetWindowsCount() = 0;
    virtual const unsigned* GetWindow(unsigned i) = 0;
    virtual unsigned GetWindowSize(unsigned i) = 0;
    virtual bool AddWindow(const unsigned* sides, unsigned count) = 0;
    virtual bool ClearWindows() = 0;

protected:
    ~IWindows() = default;
};

}  // namespace InclusionScan
