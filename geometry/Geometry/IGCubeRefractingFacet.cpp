#include "IGCubeRefractingFacet.h"

#include "ErrorLine.h"
#include "Geometry2d.h"
#include "PolyhedrEx.h"

namespace {

const char kUnit[] = "IGCubeRefractingFacet.cpp";
const double kNear = 0.314159265358979;  // 18 degrees

bool Fail(int line)
{
    GeometryErrorLine(kUnit, line);
    return false;
}

}  // namespace

bool IGCubeRefractingFacet::Prepare()
{
    if (m_prepared)
        return true;
    if (m_cube == nullptr || m_body == nullptr || m_cube->IsEmpty() || m_body->IsEmpty())
        return Fail(95);
    if (m_face < 0) {
        GeometryErrorLine(kUnit, 153);
        return Fail(96);
    }
    m_plane = m_cube->GetFacePlane(m_face);
    if (!FitFacetPlane())
        return Fail(97);
    m_prepared = true;
    return true;
}

bool IGCubeRefractingFacet::GetPlane(PLANE& out)
{
    if (!Prepare())
        return Fail(63);
    out = m_plane;
    return true;
}

bool IGCubeRefractingFacet::FitFacetPlane()
{
    const VECTOR outward = m_plane.normal;
    double weight = 0;
    VECTOR normal(0, 0, 0), centre(0, 0, 0);
    for (int f = 0; f < m_body->GetFaceCount(); ++f) {
        const VECTOR n = m_body->GetFacePlane(f).normal;
        if (!(SafeAcos(n | outward) < kNear))
            continue;
        const double area = faceArea(*m_body, f);
        VECTOR c;
        faceCenter(*m_body, c, f);
        weight += area;
        normal += n * area;
        centre += c * area;
    }
    if (weight < 1e-10)
        return Fail(217);
    normal = normal / weight;
    centre = centre / weight;
    const double length = normal.abs();
    if (length < 1e-10)
        return Fail(221);
    normal = normal / length;
    m_plane = PLANE(normal, -(normal | centre));
    return true;
}
