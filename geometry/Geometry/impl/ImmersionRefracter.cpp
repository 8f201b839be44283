/*
 * Decides which modeling context reprojection goes through: the refracter's own m_context, or, in
 * single-plane mode with exactly two layers, a projection that shows a simplified cube as layer 0.
 * Cube, face patches and projection are made on first demand and dropped together by
 * OnLayersChanged, which a change of mode and destruction also run. Both Prepare methods share
 * SetUpReprojection, which fills in context, patches and facet mask.
 */
#include "impl/ImmersionRefracter.h"

#include "ErrorLine.h"
#include "Geometry2d.h"
#include "IImmersionRefracter.h"
#include "ImmersionReprojection.h"
#include "PhotoBasis.h"
#include "impl/Projections.h"
#include "impl/SimplifiedIGCube.h"

#include <new>

namespace {

const char kUnit[] = "impl/ImmersionRefracter.cpp";

}  // namespace

CImmersionRefracter::~CImmersionRefracter() { OnLayersChanged(); }

void CImmersionRefracter::SetSinglePlaneMode(bool on)
{
    if (on != m_singlePlaneMode)
        OnLayersChanged();
    m_singlePlaneMode = on;
}

void CImmersionRefracter::OnLayersChanged()
{
    m_simplifiedCube.Clear();
    m_facePatches.clear();
    // Gives back the one reference that EnsureSinglePlaneProjection took; the null stored
    // afterwards keeps a second call from releasing it again.
    if (m_projection != nullptr)
        m_projection->Release();
    m_projection = nullptr;
}

bool CImmersionRefracter::EnsureSinglePlaneProjection()
{
    if (!UsesSinglePlane())
        return true;
    // Both must be present. A failed creation leaves a filled cube beside a null projection, and
    // the next call then builds both anew.
    if (!m_simplifiedCube.IsEmpty() && m_projection != nullptr)
        return true;
    if (!BuildSimplifiedIGCube(m_context, m_simplifiedCube)) {
        GeometryErrorLine(kUnit, 110);
        return false;
    }
    // The projection arrives with count 0, so AddRef makes this object its holder. A null one
    // still yields true: success here promises the cube, not the projection.
    m_projection = CreateSinglePlaneIGProjection(m_context, m_simplifiedCube, m_facePatches);
    if (m_projection != nullptr)
        m_projection->AddRef();
    return true;
}

IModelingContext* CImmersionRefracter::GetRefractionContext()
{
    if (UsesSinglePlane()) {
        // When the cube cannot be built, this falls back to the plain context, whereas
        // SetUpReprojection gives up with null.
        if (EnsureSinglePlaneProjection())
            return m_projection;
        GeometryErrorLine(kUnit, 81);
    }
    return m_context;
}

IModelingContext* CImmersionRefracter::SetUpReprojection(ImmersionReprojection& reprojection, IPhotoCamera* photo)
{
    if (!EnsureSinglePlaneProjection()) {
        GeometryErrorLine(kUnit, 129);
        return nullptr;
    }
    if (UsesSinglePlane()) {
        // A projection that could not be made leaves nothing to reproject through;
        // the caller says so.
        if (m_projection == nullptr)
            return nullptr;
        reprojection.SetContext(m_projection);
        // OnLayersChanged empties this same vector, so a reprojection that keeps the pointer
        // depends on the layers staying unchanged.
        reprojection.SetFacePatches(&m_facePatches);
        // Only the cube face that looks at the camera shows the stone.
        VECTOR view;
        if (PhotoBasisOf(*photo).GetViewDirection(view)) {
            int facing = -1;
            double best = 3.14159265358979;
            for (int i = 0; i < m_simplifiedCube.GetFaceCount(); ++i) {
                // The angle is 0 for a face square to the camera: normal (0,0,-1) and view (0,0,1)
                // give acos(1). A side face gives a quarter turn, and on a tie the lower index
                // stays.
                const double angle = SafeAcos(-(m_simplifiedCube.GetFacePlane(i).normal | view));
                if (angle < best) {
                    best = angle;
                    facing = i;
                }
            }
            if (facing >= 0) {
                FacetMask mask;
                mask.Resize(m_simplifiedCube.GetFaceCount());
                mask.Set(facing);
                reprojection.SetFacetMask(mask);
            }
        }
        return m_projection;
    }
    FacetMask mask;
    m_context->GetFacetAreaMask(mask);
    // An empty mask is not passed on, so the reprojection keeps the mask it had.
    if (mask.bitCount != 0)
        reprojection.SetFacetMask(mask);
    reprojection.SetContext(m_context);
    reprojection.SetFacePatches(m_context->GetFacePatches());
    return m_context;
}

bool CImmersionRefracter::PrepareReprojection(ImmersionReprojection& reprojection, IPhotoCamera* photo)
{
    if (SetUpReprojection(reprojection, photo) != nullptr)
        return true;
    GeometryErrorLine(kUnit, 71);
    return false;
}

bool CImmersionRefracter::PrepareReprojectionOneRI(ImmersionReprojection& reprojection, IPhotoCamera* photo)
{
    IModelingContext* context = SetUpReprojection(reprojection, photo);
    if (context == nullptr)
        return false;
    auto* hidden = new (std::nothrow) COneRIProjecton(context);
    if (hidden == nullptr)
        return false;
    // This temporary hold keeps the new view alive through SetContext; after Release it lives only
    // by references taken there. The view replaces just the context, while patches and mask stay
    // as SetUpReprojection left them.
    hidden->AddRef();
    reprojection.SetContext(hidden);
    hidden->Release();
    return true;
}
