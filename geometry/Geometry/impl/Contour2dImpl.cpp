/*
 * Fills, edits and copies the held contour, taking indices and counts as given, so callers must
 * keep them in range.
 */
#include "impl/Contour2dImpl.h"

#include <new>

// A null polygon empties the contour.
void CContour2dImpl::SetPolygon(const IPolygon2d* polygon)
{
    m_contour = polygon != nullptr ? CContour2d(*polygon) : CContour2d();
}

void CContour2dImpl::SetPoints(const VECTOR2* points, int count)
{
    m_contour.Resize(count);
    for (int i = 0; i < count; ++i)
        *m_contour.GetPoint(i) = points[i];
}

void CContour2dImpl::AddPoint(const VECTOR2& point)
{
    // The point may live in this contour's own array, which the append may move.
    const VECTOR2 copy(point);
    m_contour.Points().push_back(copy);
}

void CContour2dImpl::RemovePoint(int index)
{
    auto& points = m_contour.Points();
    points.erase(points.begin() + index);
}

// The clone has its own points; null without memory.
Geometry::IContour2d* CContour2dImpl::Clone() { return new (std::nothrow) CContour2dImpl(m_contour); }
