#include "ImmersionReprojection.h"

#include "Contour3d.h"
#include "ErrorLine.h"
#include "IImmersionRefracter.h"
#include "PhotoBasis.h"
#include "PolyhedrEx.h"
#include "PolygonClip.h"
#include "RefractBase.h"

#include <cmath>

namespace {

const char kUnit[] = "ImmersionReprojection.cpp";

bool Fail(int line)
{
    GeometryErrorLine(kUnit, line);
    return false;
}

// The mean of the centres of a record's 3D outlines; the origin without any.
VECTOR OutlinesCentroid(const FacetReprojection& record)
{
    VECTOR sum(0, 0, 0);
    int count = 0;
    for (const std::vector<VECTOR>& outline : record.outlines3d) {
        VECTOR centre;
        if (Contour3d(outline).GetCenter(centre)) {
            sum += centre;
            ++count;
        }
    }
    return count > 0 ? sum / count : VECTOR(0, 0, 0);
}

// The layer the IG cube is fitted to: layer 0 of one or two, layer 1 of three.
int CubeLayer(int layers) { return layers == 3 ? 1 : 0; }

}  // namespace

ImmersionReprojection::~ImmersionReprojection() { SetContext(nullptr); }

void ImmersionReprojection::SetContext(IModelingContext* context) { pvx::Reassign(m_context, context); }

std::vector<bool> ImmersionReprojection::MaskBits() const
{
    std::vector<bool> bits(m_facetMask.bitCount);
    for (int i = 0; i < m_facetMask.bitCount; ++i)
        bits[i] = m_facetMask.Test(i);
    return bits;
}

bool ImmersionReprojection::Run(const POLYHEDRON& object, IPhotoCamera* photo, std::vector<FacetReprojection>& out)
{
    out.clear();
    if (m_context == nullptr || m_context->GetLayersCount() == 0 || m_facePatches == nullptr)
        return Fail(55);
    const int n = m_context->GetLayersCount();
    if (m_facetMask.bitCount != 0)
        m_reprojection.SetFacetMask(MaskBits());
    m_reprojection.SetFacePatches(m_facePatches);
    if (n != 2 && n != 3) {
        // Layer 0's body goes with layer 0's own index, whatever lies inside it.
        m_reprojection.SetPolyhedron(m_context->GetPolyhedron(0), m_context->GetRefractiveIndex(0));
        if (HasDepthTolerance())
            m_reprojection.SetDepthTolerance(m_depthTolerance);
        if (!m_reprojection.Run(object, photo, out))
            return Fail(72);
        return true;
    }
    const int cubeLayer = CubeLayer(n);
    m_reprojection.SetPolyhedron(m_context->GetPolyhedron(cubeLayer), m_context->GetRefractiveIndex(cubeLayer));
    std::vector<FacetReprojection> seen;
    if (!m_reprojection.Run(object, photo, seen))
        return Fail(90);
    VECTOR centre;
    double radius;
    m_reprojection.GetObjectSphere(centre, radius);

    std::vector<FacetReprojection> kept;
    for (const FacetReprojection& t : seen) {
        CRefract3DCont pass;
        pass.SetContext(m_context);
        pass.SetStart({OutlinesCentroid(t)}, t.viewDirection);
        if (!pass.Refract())
            return Fail(113);
        if (pass.GetStatus() == CRefractBase::kMissed)
            continue;
        MultiRefractInfo path;
        if (!pass.GetResult(path))
            return Fail(118);
        FacetReprojection record;
        if (!ReprojectThroughLayers(object, path, photo, record, t.facet))
            return Fail(123);
        if (HasDepthTolerance()) {
            if (record.imageOutlines.empty())
                continue;
            const PhotoBasis basis = PhotoBasisOf(*photo);
            const VECTOR2 mean = MeanImageCentre(record.imageOutlines, *photo);
            std::vector<int> facets;
            path.GetFacetIndices(facets);
            VECTOR start, view;
            if (!basis.ImagePointToSpace(mean, start))
                return Fail(150);
            if (!basis.GetViewDirection(view))
                return Fail(151);
            CRefract3DCont back;
            back.SetContext(m_context);
            back.SetStart({start}, view);
            back.SetFacetSequence(facets);
            if (!back.Refract())
                return Fail(156);
            if (back.GetStatus() != CRefractBase::kMissed) {
                MultiRefractInfo traced;
                if (!back.GetResult(traced))
                    return Fail(162);
                // A path that crossed every layer ends in the one start point.
                std::vector<VECTOR> ends;
                traced.GetEndPoints(ends);
                const int s = traced.GetStepCount();
                const VECTOR v = traced.GetOutgoingDirection(s - 1);
                const double k = m_context->GetRefractiveIndex(s - 1);
                if (std::fabs((ends[0] - centre) | v) > k * (m_depthTolerance * 3) + radius)
                    continue;
            }
        }
        if (!record.imageOutlines.empty())
            kept.push_back(std::move(record));
    }
    out = std::move(kept);
    return true;
}

bool ImmersionReprojection::ReprojectThroughLayers(const POLYHEDRON& object, const MultiRefractInfo& path,
                                                   IPhotoCamera* photo, FacetReprojection& out, int facet)
{
    out = FacetReprojection();
    const int n = m_context->GetLayersCount();
    const VECTOR d = path.GetOutgoingDirection(n - 1);
    std::vector<std::vector<VECTOR>> outlines;
    for (int j = 0; j < object.GetFaceCount(); ++j)
        if (!((object.GetFacePlane(j).normal | d) > 0))
            outlines.push_back(closedFaceLoopPoints(object, j));
    for (int k = n - 1; k >= 0; --k) {
        const VECTOR b = path.GetOutgoingDirection(k);
        const int e = path.GetFacetIndex(k);
        const POLYHEDRON* body = m_context->GetPolyhedron(k);
        for (std::vector<VECTOR>& outline : outlines) {
            PLANE plane = body->GetFacePlane(e);
            if (!ProjectOntoPlane(outline, plane, b))
                return Fail(260);
        }
        if (k != CubeLayer(n))
            continue;
        const std::vector<VECTOR> corners = closedFaceLoopPoints(*body, facet);
        FaceFrame frame;
        const PLANE plane = body->GetFacePlane(facet);
        makeFaceFrame(frame, corners, &plane);
        CContour2d window;
        projectToFaceFrame(frame, corners, window);
        std::vector<CContour2d> pieces(outlines.size()), clipped;
        for (size_t i = 0; i < outlines.size(); ++i)
            projectToFaceFrame(frame, outlines[i], pieces[i]);
        if (!IntersectContoursWithContour(window, pieces, clipped))
            return Fail(308);
        if (clipped.empty())
            return true;
        outlines.assign(clipped.size(), {});
        for (size_t i = 0; i < clipped.size(); ++i)
            fromFaceFrame(frame, clipped[i], outlines[i]);
    }
    const PhotoBasis basis = PhotoBasisOf(*photo);
    for (const std::vector<VECTOR>& outline : outlines) {
        CContour2d image;
        basis.SpaceToImage(outline, image);
        ShiftImageOrigin(image, photo->GetWidth(), photo->GetHeight(), true);
        out.imageOutlines.push_back(std::move(image));
    }
    return true;
}
