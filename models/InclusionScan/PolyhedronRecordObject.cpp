#include "PolyhedronRecordObject.h"

#include <FacetMath/Library.h>
#include <qvl/helpers/Ref.h>

namespace inclusionscan {

int CPolyhedronRecordObject::QueryInterface(const char* id, void** out)
{
    using I = InclusionScan::IPolyhedron;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
}

const vel::Vector3* CPolyhedronRecordObject::GetVertex(unsigned i)
{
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
    out.clear();
    const unsigned vertices = source.GetVerticesCount();
    out.resizeVertexes(vertices, false);
    for (unsigned i = 0; i < vertices; ++i) {
        const vel::Vector3* v = source.GetVertex(i);
        if (v != nullptr)
            out.vertexes[i] = *v;
    }
    const unsigned sides = source.GetSidesCount();
    out.resizeFaces(sides, false);
    for (unsigned i = 0; i < sides; ++i)
        out.faces[i].copyFrom(source.GetSideInds(i), source.GetSideVerticesCount(i));
    out.initEdges();
    // The source's planes are kept: a side without area has no plane of its
    // own, only that of the face it was cut from.
    for (unsigned i = 0; i < sides; ++i) {
        const vel::Plane3* plane = source.GetSidePlane(i);
        if (plane != nullptr && plane->dist < vel::cUnset)
            out.faces[i].plane = *plane;
        else
            out.faces[i].calcPlane(out.vertexes);
    }
}

void TransformPolyhedron(vel::VelPolyhedron& polyhedron, const double m[16])
{
    for (unsigned i = 0; i < polyhedron.nVertexes; ++i) {
        vel::Vector3& v = polyhedron.vertexes[i];
        const double x = v.x, y = v.y, z = v.z;
        v.x = m[0] * x + m[1] * y + m[2] * z + m[3];
        v.y = m[4] * x + m[5] * y + m[6] * z + m[7];
        v.z = m[8] * x + m[9] * y + m[10] * z + m[11];
    }
    polyhedron.calcPlanes();
}

}  // namespace inclusionscan
