#include "Reprojection.h"

#include "Contour3d.h"
#include "ErrorLine.h"
#include "Geometry2d.h"
#include "IImmersionRefracter.h"
#include "PhotoBasis.h"
#include "PolyhedrEx.h"
#include "PolygonClip.h"

namespace {

const char kUnit[] = "Reprojection.cpp";

bool Fail(int line)
{
    GeometryErrorLine(kUnit, line);
    return false;
}

}  // namespace

void CReprojection::SetPolyhedron(const POLYHEDRON* body, double refractiveIndex)
{
    m_polyhedron = body;
    m_refractiveIndex = refractiveIndex;
    m_refracter.SetPolyhedron(body, refractiveIndex);
}

bool CReprojection::Run(const POLYHEDRON& object, IPhotoCamera* photo, std::vector<FacetReprojection>& out)
{
    out.clear();
    if (m_polyhedron == nullptr || m_refractiveIndex < 0 || m_facePatches == nullptr)
        return Fail(59);
    const PhotoBasis basis = PhotoBasisOf(*photo);
    VECTOR origin;
    if (!basis.ImagePointToSpace(VECTOR2(0, 0), origin))
        return Fail(64);
    VECTOR view;
    if (!basis.GetViewDirection(view))
        return Fail(65);
    m_objectCenter = polyhedronCentroid(object);
    m_objectRadius = polyhedronRadius(object);
    std::vector<FacetReprojection> found;
    for (int j = 0; j < m_polyhedron->GetFaceCount(); ++j) {
        if (!IsFacetFacingView(j, view))
            continue;
        FacetReprojection record;
        if (!ReprojectThroughFacet(j, view, object, photo, record))
            return Fail(81);
        if (!record.imageOutlines.empty())
            found.push_back(std::move(record));
    }
    out = std::move(found);
    return true;
}

bool CReprojection::IsFacetFacingView(int face, const VECTOR& view) const
{
    if (!m_facetMask.empty() && (face >= static_cast<int>(m_facetMask.size()) || !m_facetMask[face]))
        return false;
    const double x = m_polyhedron->GetFacePlane(face).normal | view;
    if (x > 0)
        return false;
    return !(SafeAcos(-x) > 1.0471975511965967);
}

bool CReprojection::ReprojectThroughFacet(int face, const VECTOR& view, const POLYHEDRON& object, IPhotoCamera* photo,
                                          FacetReprojection& out)
{
    // Patches that do not match the body are a caller's fault that must not read
    // past the list.
    if (face >= static_cast<int>(m_facePatches->size()))
        return Fail(141);
    const FacePatch& patch = (*m_facePatches)[face];
    const FaceFrame& frame = patch.frame;
    m_refracter.SetFacet(face);
    VECTOR refracted;
    if (!m_refracter.RefractDirection(view, refracted))
        return Fail(141);
    const PLANE facePlane = m_polyhedron->GetFacePlane(face);
    auto cast = [&](std::vector<VECTOR>& points) {
        PLANE plane = facePlane;
        return ProjectOntoPlane(points, plane, refracted);
    };
    std::vector<VECTOR> centre{m_objectCenter};
    if (!cast(centre))
        return Fail(147);
    VECTOR2 c;
    toFaceFrame(frame, c, centre[0]);
    if ((c - patch.centre).abs() > m_objectRadius + patch.radius)
        return true;
    if (!patch.contour.ContainsOrNear(c, m_objectRadius))
        return true;

    const PhotoBasis basis = PhotoBasisOf(*photo);
    std::vector<VECTOR> vertices;
    getVertices(object, vertices);
    if (!cast(vertices))
        return Fail(166);
    m_workContour.resize(vertices.size());
    for (size_t k = 0; k < vertices.size(); ++k)
        toFaceFrame(frame, m_workContour[k], vertices[k]);
    std::vector<CContour2d> shadows;
    for (int f = 0; f < object.GetFaceCount(); ++f) {
        if ((object.GetFacePlane(f).normal | refracted) > 0)
            continue;
        getFaceLoop(object, f, m_workLoop);
        std::vector<VECTOR2> points;
        for (int k : m_workLoop)
            points.push_back(m_workContour[k]);
        shadows.emplace_back(std::move(points));
    }
    std::vector<CContour2d> pieces;
    if (!IntersectContoursWithContour(patch.contour, shadows, pieces) || pieces.empty())
        return true;
    std::vector<std::vector<VECTOR>> outlines;
    std::vector<CContour2d> images;
    for (const CContour2d& piece : pieces) {
        std::vector<VECTOR> points;
        points.reserve(1024);
        fromFaceFrame(frame, piece, points);
        CContour2d image;
        basis.SpaceToImage(points, image);
        ShiftImageOrigin(image, photo->GetWidth(), photo->GetHeight(), true);
        outlines.push_back(std::move(points));
        images.push_back(std::move(image));
    }
    if (m_depthTolerance > 0) {
        const VECTOR2 mean = MeanImageCentre(images, *photo);
        VECTOR p;
        if (!basis.ImagePointToSpace(mean, p))
            return Fail(250);
        RefractedContour back;
        if (m_refracter.RefractContour({p}, view, {0}, back) &&
            std::fabs((back.refracted[0] - m_objectCenter) | back.refractedDirection) >
                3 * m_depthTolerance * m_refractiveIndex + m_objectRadius)
            return true;
    }
    out.viewDirection = view;
    out.refractedDirection = refracted;
    out.facet = face;
    out.imageOutlines = std::move(images);
    out.outlines3d = std::move(outlines);
    return true;
}
