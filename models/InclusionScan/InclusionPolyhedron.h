// The analysis's polyhedron object: a solid of the geometry library with a
// list of windows, read, edited, rescaled and converted into a 3D model through
// its interfaces, and used directly by the analysis's other services.
#pragma once

#include "PolyhedronInterfaces.h"

#include <FacetMath/VelPolyhedron.h>
#include <qvl/ObjectImpl.h>

#include <vector>

namespace vel {
class POLYHEDRON;
}

namespace inclusionscan {

// The volume of one carat of diamond, in cubic millimetres per carat inverted:
// weight / kCaratsPerCubicMillimetre is a diamond's volume.
constexpr double kCaratsPerCubicMillimetre = 0.0175762;

class CBasicPolyhedron : public InclusionScan::IPolyhedron2,
                         public InclusionScan::IWindows,
                         public InclusionScan::IPolyhedronConverter,
                         public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CBasicPolyhedron)
public:
    CBasicPolyhedron() = default;
    // Each copies the solid; the window list starts empty. The interface copy
    // takes the bones and planes as the source gives them.
    CBasicPolyhedron(const CBasicPolyhedron& other);
    explicit CBasicPolyhedron(InclusionScan::IPolyhedron* source);
    explicit CBasicPolyhedron(const vel::VelPolyhedron& polyhedron);
    virtual ~CBasicPolyhedron() = default;

    int QueryInterface(const char* id, void** out) override;

    unsigned GetVerticesCount() override;
    const vel::Vector3* GetVertex(unsigned i) override;
    unsigned GetSidesCount() override;
    unsigned GetSideVerticesCount(unsigned i) override;
    const unsigned* GetSideInds(unsigned i) override;
    const vel::Plane3* GetSidePlane(unsigned i) override;
    unsigned GetBonesCount() override;
    const vel::Edge* GetBone(unsigned i) override;

    bool SetVerticesCount(unsigned n) override;
    bool SetVertex(unsigned i, const vel::Vector3& v) override;
    bool SetSidesCount(unsigned n) override;
    bool SetSide(unsigned i, const unsigned* indices, unsigned count) override;
    bool UpdateTopology() override;
    int ScaleToWeight(double weight) override;

    unsigned GetWindowsCount() override;
    const unsigned* GetWindow(unsigned i) override;
    unsigned GetWindowSize(unsigned i) override;
    bool AddWindow(const unsigned* sides, unsigned count) override;
    bool ClearWindows() override;

    void Convert(vk::ITriModelFactory* factory, vk::ITriModel** out) override;
    // The cavity analysis's rough models always go out in triangle strips; the
    // flag belongs to the comparison's polyhedron, which shares the interface
    // and keeps its vertex order when it does not strip.
    void ConvertOptimized(vk::ITriModelFactory* factory, bool stripify, vk::ITriModel** out) override;

    // Fills the legacy record; throws, leaving it untouched, when a count is 65535 or more.
    void Convert(vel::POLYHEDRON& record) const;
    // A row-major 4x4 matrix applied to (x, y, z, 1), its last row ignored.
    void Transform(const double m[16]);
    void Scale(double factor);
    // Merges vertices closer than 1e-6 in every coordinate into the earliest
    // of them; sides keep their number and length.
    void MergeVertices();

    const vel::VelPolyhedron& Polyhedron() const { return m_polyhedron; }
    vel::VelPolyhedron& Polyhedron() { return m_polyhedron; }

private:
    vel::VelPolyhedron m_polyhedron;
    std::vector<std::vector<unsigned>> m_windows;
};

// Fills the legacy record; throws, leaving it untouched, when a count is 65535 or more.
void ConvertToRecord(const vel::VelPolyhedron& polyhedron, vel::POLYHEDRON& record);

// Merges vertices closer than 1e-6 in every coordinate into the earliest of
// them, renumbering the rest in order; sides keep their number and length, the
// bones and planes are rebuilt.
void MergeCoincidentVertices(vel::VelPolyhedron& polyhedron);

// Every vertex p becomes m applied to (p, 1), m a row-major 4x4 matrix whose
// last row is ignored; the side planes are recomputed, the bones stay.
void TransformPolyhedron(vel::VelPolyhedron& polyhedron, const double m[16]);

// How splitting sides into triangles went.
enum class SideSplit { Done, BadProjection, TriangulationFailed };
// The triangles of the polyhedron as vertex index triples, sides in order;
// triangles as they stand, other sides split in their own plane.
SideSplit SplitSides(const vel::VelPolyhedron& polyhedron, std::vector<unsigned>& triangles);

// A copy of source with every side split into triangles in its own plane;
// false when a side cannot be projected whole or triangulated (target then
// holds source's vertices and keeps its sides).
bool TriangulatePolyhedron(const vel::VelPolyhedron& source, vel::VelPolyhedron& target);

// A copy of any polyhedron read through the interface: its vertices, bones,
// side loops and planes as the source gives them. Throws (the analysis's
// exception) for a vertex or bone that cannot be read or a side that names a
// vertex beyond the count.
void CopyPolyhedron(InclusionScan::IPolyhedron& source, vel::VelPolyhedron& out);

}  // namespace inclusionscan
