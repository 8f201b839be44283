/*
 * Keeps the record of one refraction pass and answers questions about it by step index. Assign
 * replaces the steps, the final direction and the end points together, while the step values
 * arrive separately through SetStepValues. Lookups outside the range give a fallback value or
 * false instead of reading past the steps. CRefractionInfo holds its own copies of one facet's
 * data, independent of the record.
 */
#include "MultiRefractInfo.h"

#include "Contour3d.h"
#include "ErrorLine.h"

namespace {

const char kUnit[] = "MultiRefractInfo.cpp";

}  // namespace

int MultiRefractInfo::GetFacetIndex(int step) const
{
    return step >= 0 && step < GetStepCount() ? m_steps[step].facetIndex : -1;
}

VECTOR MultiRefractInfo::GetIncomingDirection(int step) const
{
    return step >= 0 && step < GetStepCount() ? m_steps[step].direction : VECTOR(0, 0, 0);
}

VECTOR MultiRefractInfo::GetOutgoingDirection(int step) const
{
    // With three steps, step 1 gives the direction stored at step 2, step 2 gives the final
    // direction and step -1 the direction of step 0. Without steps even -1 falls through to the
    // final direction.
    return step >= -1 && step < GetStepCount() - 1 ? m_steps[step + 1].direction : m_finalDirection;
}

void MultiRefractInfo::GetFacetIndices(std::vector<int>& out) const
{
    out.resize(m_steps.size());
    for (size_t i = 0; i < m_steps.size(); ++i)
        out[i] = m_steps[i].facetIndex;
}

bool MultiRefractInfo::GetStepPoints(int step, std::vector<VECTOR>& out) const
{
    if (step < 0 || step >= GetStepCount())
        return false;
    out = m_steps[step].points;
    return true;
}

bool MultiRefractInfo::GetStepCentroid(int step, VECTOR& out) const
{
    if (step < 0 || step >= GetStepCount()) {
        GeometryErrorLine(kUnit, 120);
        return false;
    }
    // The centre goes through a local, so out keeps its old value when the contour has no centre.
    VECTOR centre;
    if (!GetContourCenter(m_steps[step].points, centre)) {
        GeometryErrorLine(kUnit, 121);
        return false;
    }
    out = centre;
    return true;
}

bool MultiRefractInfo::SetStepValues(const std::vector<double>& values)
{
    // An empty list is accepted even without steps, which is how old values are dropped.
    if (m_steps.empty() && !values.empty()) {
        GeometryErrorLine(kUnit, 36);
        return false;
    }
    m_stepValues = values;
    return true;
}

void MultiRefractInfo::Clear()
{
    m_steps.clear();
    m_finalDirection = VECTOR(0, 0, 0);
}

void MultiRefractInfo::Assign(const VECTOR& finalDirection, const std::vector<RefractionStep>& steps,
                              const std::vector<VECTOR>& endPoints)
{
    m_finalDirection = finalDirection;
    m_steps = steps;
    m_endPoints = endPoints;
}

CRefractionInfo::CRefractionInfo(int facetIndex, const VECTOR& facetNormal, const VECTOR& facetCentroid,
                                 const VECTOR& incomingDirection, const VECTOR& outgoingDirection,
                                 std::vector<VECTOR> facetPoints, std::vector<VECTOR> endPoints)
    : m_facetIndex(facetIndex),
      m_facetNormal(facetNormal),
      m_facetCentroid(facetCentroid),
      m_incomingDirection(incomingDirection),
      m_outgoingDirection(outgoingDirection),
      m_facetPoints(std::move(facetPoints)),
      m_endPoints(std::move(endPoints))
{
}
