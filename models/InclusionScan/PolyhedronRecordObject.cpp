/*
 * Wraps a polyhedron and a list of windows behind the reading, editing and window interfaces, and
 * copies any polyhedron read through the interface into the library's own form. Editing goes in
 * steps: set the counts, fill in vertices and sides, then call UpdateTopology, which rebuilds the
 * edges and planes from the loops. Until that call the edge table and planes do not follow the
 * edits.
 */
#include "PolyhedronRecordObject.h"

#include "ScanError.h"

#include <FacetMath/Library.h>
#include <qvl/helpers/Ref.h>

namespace inclusionscan {

int CPolyhedronRecordObject::QueryInterface(const char* id, void** out)
{
    using I = InclusionScan::IPolyhedron1;
    using W = InclusionScan::IWindows;
    // The plain polyhedron and the object ids are all answered through the IPolyhedron1 base, so
    // they give one and the same pointer; only the window id goes through the other base.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(InclusionScan::IPolyhedron::IID(), this),
         qvl::QueryPart<I>(qvl::IObject::IID(), this), qvl::QueryPart<I>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<W>(W::IID(), this)});
}

bool CPolyhedronRecordObject::SetVerticesCount(unsigned n)
{
    m_polyhedron.resizeVertexes(n, true);
    return true;
}

bool CPolyhedronRecordObject::SetVertex(unsigned i, const vel::Vector3& position)
{
    if (i >= m_polyhedron.nVertexes)
        return false;
    m_polyhedron.vertexes[i] = position;
    return true;
}

bool CPolyhedronRecordObject::SetSidesCount(unsigned n)
{
    m_polyhedron.resizeFaces(n, true);
    return true;
}

bool CPolyhedronRecordObject::SetSide(unsigned side, const unsigned* indices, unsigned count)
{
    if (side >= m_polyhedron.nFaces)
        return false;
    m_polyhedron.faces[side].resize(0, false);
    m_polyhedron.faces[side].copyFrom(indices, count);
    // The old plane belonged to the old loop; a default one stands here until UpdateTopology
    // calculates it.
    m_polyhedron.faces[side].plane = vel::Plane3();
    return true;
}

bool CPolyhedronRecordObject::UpdateTopology()
{
    m_polyhedron.initEdges();
    m_polyhedron.calcPlanes();
    return true;
}

const unsigned* CPolyhedronRecordObject::GetWindow(unsigned index)
{
    // An empty window and an index past the end both give null; GetWindowsCount tells them apart.
    return index < m_windows.size() && !m_windows[index].empty() ? m_windows[index].data() : nullptr;
}

unsigned CPolyhedronRecordObject::GetWindowSize(unsigned index)
{
    return index < m_windows.size() ? static_cast<unsigned>(m_windows[index].size()) : 0;
}

bool CPolyhedronRecordObject::AddWindow(const unsigned* sides, unsigned count)
{
    // A null list adds an empty window whatever the count: AddWindow(nullptr, 5) still takes the
    // next index, with size 0.
    m_windows.emplace_back(sides, sides + (sides != nullptr ? count : 0));
    return true;
}

bool CPolyhedronRecordObject::ClearWindows()
{
    m_windows.clear();
    return true;
}

const vel::Vector3* CPolyhedronRecordObject::GetVertex(unsigned i)
{
    // The pointer leads into the record's own array, so it should not be kept across a change of
    // the vertex count.
    return i < m_polyhedron.nVertexes ? &m_polyhedron.vertexes[i] : nullptr;
}

unsigned CPolyhedronRecordObject::GetSideVerticesCount(unsigned i)
{
    return i < m_polyhedron.nFaces ? m_polyhedron.faces[i].count : 0;
}

const unsigned* CPolyhedronRecordObject::GetSideInds(unsigned i)
{
    return i < m_polyhedron.nFaces ? m_polyhedron.faces[i].index : nullptr;
}

const vel::Plane3* CPolyhedronRecordObject::GetSidePlane(unsigned i)
{
    return i < m_polyhedron.nFaces ? &m_polyhedron.faces[i].plane : nullptr;
}

const vel::Edge* CPolyhedronRecordObject::GetBone(unsigned i)
{
    return i < m_polyhedron.nEdges ? &m_polyhedron.edges[i] : nullptr;
}

void CopyPolyhedron(InclusionScan::IPolyhedron& source, vel::VelPolyhedron& out)
{
    // The old content goes first, so a throw further down leaves out partly filled, not as it was.
    out.clear();
    const unsigned vertices = source.GetVerticesCount();
    out.resizeVertexes(vertices, false);
    for (unsigned i = 0; i < vertices; ++i) {
        const vel::Vector3* v = source.GetVertex(i);
        if (v == nullptr)
            INCLUSIONSCAN_THROW("CopyPolyhedron - a vertex cannot be read");
        out.vertexes[i] = *v;
    }
    const unsigned sides = source.GetSidesCount();
    out.resizeFaces(sides, false);
    for (unsigned i = 0; i < sides; ++i) {
        const unsigned* loop = source.GetSideInds(i);
        // A side whose loop is null is kept with no vertices, so side numbers stay the same as in
        // the source.
        const unsigned count = loop != nullptr ? source.GetSideVerticesCount(i) : 0;
        // A loop that names a missing vertex would send every later step out of its arrays.
        for (unsigned k = 0; k < count; ++k)
            if (loop[k] >= vertices)
                INCLUSIONSCAN_THROW("CopyPolyhedron - a side names a vertex that does not exist");
        out.faces[i].copyFrom(loop, count);
    }
    out.initEdges();
    // The source's planes are kept: a side without area has no plane of its
    // own, only that of the face it was cut from.
    for (unsigned i = 0; i < sides; ++i) {
        const vel::Plane3* plane = source.GetSidePlane(i);
        // A distance of cUnset or more marks a plane that was never set; such a side, like one
        // with a null plane, gets its plane from the copied loop and vertices.
        if (plane != nullptr && plane->dist < vel::cUnset)
            out.faces[i].plane = *plane;
        else
            out.faces[i].calcPlane(out.vertexes);
    }
}

}  // namespace inclusionscan
