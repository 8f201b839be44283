// CContour2dImpl: Geometry::IContour2d over one CContour2d.
#pragma once

#include "Contour.h"
#include "IContour2d.h"

// Answers each interface call from one held CContour2d, with the reference counting inherited from
// TSmartObject. Single points are changed in place through the pointer that GetPoint returns.
class CContour2dImpl final : public pvx::TSmartObject<Geometry::IContour2d> {
public:
    CContour2dImpl() = default;
    explicit CContour2dImpl(const CContour2d& contour) : m_contour(contour) {}

    bool IsEmpty() const override { return m_contour.IsEmpty(); }
    int GetCount() const override { return m_contour.GetCount(); }
    const VECTOR2* GetPoint(int index) const override { return m_contour.GetPoint(index); }
    // Points into the contour's own array, so a pointer kept across AddPoint, RemovePoint, Resize
    // or SetPoints may no longer be valid.
    VECTOR2* GetPoint(int index) override { return m_contour.GetPoint(index); }
    void SetPolygon(const IPolygon2d* polygon) override;
    void SetPoints(const VECTOR2* points, int count) override;
    void Resize(int count) override { m_contour.Resize(count); }
    void AddPoint(const VECTOR2& point) override;
    void RemovePoint(int index) override;
    void Clear() override { m_contour.Points().clear(); }
    IPolygon2d* GetPolygon() override { return m_contour.CreatePolygon(); }
    bool Contains(const VECTOR2& point) override { return m_contour.Contains(VECTOR2(point)); }
    Geometry::IContour2d* Clone() override;

private:
    CContour2d m_contour;
};
