/*
 * Wraps a modeling context so that layer 0 can be swapped for a cube while other queries go to the
 * inner context. A view holds a reference to that context for its whole life. Init must succeed
 * before the projection is handed out, since it makes the tracer, traced cube and patches that
 * layer 0 answers with.
 */
#include "impl/Projections.h"

#include "ErrorLine.h"
#include "KDTreeRayTracer.h"

#include <new>

namespace {

// The projections belong to the simplified IG cube's unit.
const char kUnit[] = "impl/SimplifiedIGCube.cpp";

}  // namespace

CContextView::CContextView(IModelingContext* inner) : m_inner(inner) { m_inner->AddRef(); }

CContextView::~CContextView() { m_inner->Release(); }

CSinglePlaneIGProjection::~CSinglePlaneIGProjection()
{
    if (m_tracer != nullptr)
        m_tracer->Release();
}

bool CSinglePlaneIGProjection::Init(const POLYHEDRON& cube)
{
    m_cube.Assign(cube);
    auto* tracer = new (std::nothrow) CKDTreeRayTracer();
    pvx::Reassign(m_tracer, tracer);
    if (tracer == nullptr || !tracer->Build(m_cube)) {
        GeometryErrorLine(kUnit, 60);
        return false;
    }
    m_tracedCube.Assign(tracer->GetTracedPolyhedron());
    buildFacePatches(m_facePatches, m_cube);
    return true;
}

CSinglePlaneIGProjection* CreateSinglePlaneIGProjection(IModelingContext* context, const POLYHEDRON& cube,
                                                        std::vector<FacePatch>& patches)
{
    auto* projection = new (std::nothrow) CSinglePlaneIGProjection(context);
    if (projection == nullptr)
        return nullptr;
    if (!projection->Init(cube)) {
        GeometryErrorLine(kUnit, 211);
        // Nobody has taken a reference yet, so plain delete is right; the destructors release the
        // tracer and the inner context.
        delete projection;
        return nullptr;
    }
    patches = projection->GetFacePatches();
    return projection;
}
