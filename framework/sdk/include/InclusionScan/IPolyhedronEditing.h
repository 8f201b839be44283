// Editing a polyhedron of the cavity analysis, and its list of windows (sets
// of sides that should lie in one plane).
#pragma once

#include <InclusionScan/IPolyhedron.h>

namespace InclusionScan {

// Bones and planes are stale after the setters until UpdateTopology runs.
struct IPolyhedron1 : IPolyhedron {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IPolyhedron/1.1")
    virtual bool SetVerticesCount(unsigned n) = 0;
    virtual bool SetVertex(unsigned i, const vel::Vector3& position) = 0;
    virtual bool SetSidesCount(unsigned n) = 0;
    virtual bool SetSide(unsigned side, const unsigned* indices, unsigned count) = 0;
    virtual bool UpdateTopology() = 0;

protected:
    ~IPolyhedron1() = default;
};

struct IWindows : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IWindows/1.0")
    virtual unsigned GetWindowsCount() = 0;
    // The window's side indices; null for an index beyond the list or an empty window.
    virtual const unsigned* GetWindow(unsigned index) = 0;
    virtual unsigned GetWindowSize(unsigned index) = 0;
    virtual bool AddWindow(const unsigned* sides, unsigned count) = 0;
    virtual bool ClearWindows() = 0;

protected:
    ~IWindows() = default;
};

}  // namespace InclusionScan
