#include "RefractBase.h"

#include "Contour3d.h"
#include "ErrorLine.h"
#include "FpuGuard.h"
#include "RayTracer.h"
#include "Refracter3d.h"

#include <cmath>

namespace {

const char kUnit[] = "RefractBase.cpp";

bool Fail(int line)
{
    GeometryErrorLine(kUnit, line);
    return false;
}

// The contour crossing facet f of the body with the relative index n.
bool Cross(const POLYHEDRON* body, int facet, double n, const std::vector<VECTOR>& contour, const VECTOR& direction,
           RefractedContour& out, bool* reflected = nullptr)
{
    CRefracter3d refracter;
    refracter.SetPolyhedron(body, n);
    refracter.SetFacet(facet);
    const std::vector<double> depths(contour.size(), 0.0);
    const bool done = refracter.RefractContour(contour, direction, depths, out);
    if (!done && reflected != nullptr)
        *reflected = refracter.GetRefractionFailed();
    return done;
}

}  // namespace

CRefractBase::~CRefractBase() { SetContext(nullptr); }

void CRefractBase::SetContext(IModelingContext* context) { pvx::Reassign(m_context, context); }

bool CRefractBase::GetResult(MultiRefractInfo& out) const
{
    if (m_status == kNotRun)
        return Fail(537);
    out = m_result;
    return true;
}

CRefractBase::Pick CRefractBase::PickFacet(int layer, int position, const VECTOR& origin, const VECTOR& direction,
                                           int& facet, int traceFailedLine, int shortLine, int negativeLine) const
{
    IRayTracer* tracer = m_context->GetRayTracer(layer);
    if (m_facetSequence.empty()) {
        VECTOR point;
        if (!tracer->FindNearestHit(MakeRay(origin, direction), &point, &facet)) {
            Fail(traceFailedLine);
            return Pick::kFailed;
        }
        return facet < 0 ? Pick::kMissed : Pick::kFacet;
    }
    if (position >= static_cast<int>(m_facetSequence.size())) {
        Fail(shortLine);
        return Pick::kFailed;
    }
    facet = m_facetSequence[position];
    if (facet < 0) {
        Fail(negativeLine);
        return Pick::kFailed;
    }
    return Pick::kFacet;
}

bool CRefractBase::Refract()
{
    FpuExceptionMaskGuard guard;
    m_result = MultiRefractInfo();
    m_status = kNotRun;
    if (!IsReady())
        return Fail(57);
    std::vector<VECTOR> contour;
    VECTOR direction;
    GetStart(contour, direction);
    VECTOR origin;
    if (!GetContourCenter(contour, origin))
        return Fail(63);

    std::vector<double> values;
    std::vector<RefractionStep> steps;
    const int n = m_context->GetLayersCount();
    for (int i = 0; i < n; ++i) {
        if (m_context->GetRayTracer(i) == nullptr)
            return Fail(77);
        int facet = -1;
        switch (PickFacet(i, i, origin, direction, facet, 85, 101, 103)) {
        case Pick::kFailed:
            return false;
        case Pick::kMissed:
            m_status = kMissed;
            if (!steps.empty())
                m_result.Assign(direction, steps, contour);
            return true;
        case Pick::kFacet:
            break;
        }
        double index = m_context->GetRefractiveIndex(0);
        if (i > 0) {
            const double outer = m_context->GetRefractiveIndex(i - 1);
            if (std::fabs(outer) < 1e-10)
                return Fail(117);
            index = m_context->GetRefractiveIndex(i) / outer;
        }
        const POLYHEDRON* body = m_context->GetPolyhedron(i);
        RefractedContour crossed;
        if (!Cross(body, facet, index, contour, direction, crossed))
            return Fail(133);
        if (values.empty() || values.back() > 0) {
            VECTOR a, b;
            if (!GetContourCenter(crossed.refracted, a))
                return Fail(140);
            if (!GetContourCenter(crossed.projected, b))
                return Fail(141);
            const VECTOR gap = a - b;
            values.push_back((gap | crossed.refractedDirection) < 0 ? -gap.abs() : gap.abs());
        }
        steps.push_back({direction, crossed.projected, body->GetFacePlane(facet), facet});
        direction = crossed.refractedDirection;
        contour = crossed.refracted;
        if (!GetContourCenter(contour, origin))
            return Fail(166);
    }
    if (n == 0) {
        // A context that shows no layer (one layer seen with its innermost hidden):
        // the contour is laid onto layer 0 without bending.
        if (m_context->GetRayTracer(0) == nullptr)
            return Fail(174);
        int facet = -1;
        switch (PickFacet(0, 0, origin, direction, facet, 182, 200, 200)) {
        case Pick::kFailed:
            return false;
        case Pick::kMissed:
            m_status = kMissed;
            return true;
        case Pick::kFacet:
            break;
        }
        const POLYHEDRON* body = m_context->GetPolyhedron(0);
        RefractedContour crossed;
        if (!Cross(body, facet, 1.0, contour, direction, crossed))
            return Fail(212);
        steps.push_back({direction, crossed.projected, body->GetFacePlane(facet), facet});
    }
    m_result.Assign(direction, steps, contour);
    m_result.SetStepValues(values);
    m_status = kCrossed;
    return true;
}

bool CRefractBase::RefractOutward()
{
    m_result = MultiRefractInfo();
    m_status = kNotRun;
    if (!IsReady())
        return Fail(322);
    std::vector<VECTOR> contour;
    VECTOR direction;
    GetStart(contour, direction);
    const std::vector<VECTOR> startContour = contour;
    const VECTOR startDirection = direction;
    VECTOR origin;
    if (!GetContourCenter(contour, origin))
        return Fail(330);

    const int n = m_context->GetLayersCount();
    struct Crossing {
        int facet;
        std::vector<VECTOR> projected;
        VECTOR refractedDirection;
    };
    std::vector<Crossing> crossings;
    for (int j = 0; j < n; ++j) {
        const int v = n - 1 - j;
        if (m_context->GetRayTracer(v) == nullptr)
            return Fail(348);
        int facet = -1;
        switch (PickFacet(v, j, origin, -direction, facet, 356, 368, 370)) {
        case Pick::kFailed:
            return false;
        case Pick::kMissed:
            m_status = kMissed;
            return true;
        case Pick::kFacet:
            break;
        }
        double index;
        if (v == 0) {
            const double inner = m_context->GetRefractiveIndex(0);
            if (std::fabs(inner) < 1e-10)
                return Fail(385);
            index = 1 / inner;
        } else {
            const double inner = m_context->GetRefractiveIndex(v);
            if (std::fabs(inner) < 1e-10)
                return Fail(380);
            index = m_context->GetRefractiveIndex(v - 1) / inner;
        }
        RefractedContour crossed;
        bool reflected = false;
        if (!Cross(m_context->GetPolyhedron(v), facet, index, contour, direction, crossed, &reflected)) {
            if (reflected) {
                m_status = kReflected;
                return true;
            }
            return Fail(408);
        }
        crossings.push_back({facet, crossed.projected, crossed.refractedDirection});
        contour = crossed.refracted;
        if (!GetContourCenter(contour, origin))
            return Fail(423);
        direction = crossed.refractedDirection;
    }
    std::vector<RefractionStep> steps;
    for (int k = 0; k < n; ++k) {
        const Crossing& c = crossings[n - 1 - k];
        steps.push_back(
            {-c.refractedDirection, c.projected, m_context->GetPolyhedron(k)->GetFacePlane(c.facet), c.facet});
    }
    m_result.Assign(-startDirection, steps, startContour);
    m_status = kCrossed;
    return true;
}

bool CRefract3DCont::IsReady() const { return m_context != nullptr && !m_contour.empty() && m_direction.abs() > 1e-10; }

bool CRefract3DCont::GetStart(std::vector<VECTOR>& contour, VECTOR& direction) const
{
    if (!IsReady()) {
        GeometryErrorLine("Refract3DCont.cpp", 40);
        return false;
    }
    contour = m_contour;
    direction = m_direction;
    return true;
}
