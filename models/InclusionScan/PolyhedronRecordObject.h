// A polyhedron of the geometry library handed out through the analysis's
// polyhedron interfaces (reading, editing, the window list): what the stone
// modeler returns, and how the registrators hand their models to the metric
// calculator.
#pragma once

#include <FacetMath/VelPolyhedron.h>
#include <InclusionScan/IPolyhedronEditing.h>
#include <qvl/ObjectImpl.h>

#include <vector>

namespace inclusionscan {

class CPolyhedronRecordObject : public InclusionScan::IPolyhedron1,
                                public InclusionScan::IWindows,
                                public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CPolyhedronRecordObject)
public:
    explicit CPolyhedronRecordObject(const vel::VelPolyhedron& polyhedron) : m_polyhedron(polyhedron) {}
    virtual ~CPolyhedronRecordObject() = default;

    int QueryInterface(const char* id, void** out) override;
    unsigned GetVerticesCount() override { return m_polyhedron.nVertexes; }
    const vel::Vector3* GetVertex(unsigned i) override;
    unsigned GetSidesCount() override { return m_polyhedron.nFaces; }
    unsigned GetSideVerticesCount(unsigned i) override;
    const unsigned* GetSideInds(unsigned i) override;
    const vel::Plane3* GetSidePlane(unsigned i) override;
    unsigned GetBonesCount() override { return m_polyhedron.nEdges; }
    const vel::Edge* GetBone(unsigned i) override;

    bool SetVerticesCount(unsigned n) override;
    bool SetVertex(unsigned i, const vel::Vector3& position) override;
    bool SetSidesCount(unsigned n) override;
    bool SetSide(unsigned side, const unsigned* indices, unsigned count) override;
    bool UpdateTopology() override;

    unsigned GetWindowsCount() override { return static_cast<unsigned>(m_windows.size()); }
    const unsigned* GetWindow(unsigned index) override;
    unsigned GetWindowSize(unsigned index) override;
    bool AddWindow(const unsigned* sides, unsigned count) override;
    bool ClearWindows() override;

    const vel::VelPolyhedron& Polyhedron() const { return m_polyhedron; }

private:
    vel::VelPolyhedron m_polyhedron;
    std::vector<std::vector<unsigned>> m_windows;
};

// A copy of any polyhedron read through the interface, with its edge table
// rebuilt from the loops; sides without a plane get one from their loop.
// Throws (the analysis's exception) for a vertex that cannot be read or a
// side that names a vertex beyond the count.
void CopyPolyhedron(InclusionScan::IPolyhedron& source, vel::VelPolyhedron& out);

}  // namespace inclusionscan
