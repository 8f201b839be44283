// Geometry::IContour2d: the exported, reference-counted face of a 2D contour.
#pragma once

#include "Polygon2d.h"
#include "PvxExport.h"

namespace Geometry {

class IContour2d : public IPvxExport {
public:
    virtual bool IsEmpty() const = 0;
    virtual int GetCount() const = 0;
    virtual const VECTOR2* GetPoint(int index) const = 0;
    virtual VECTOR2* GetPoint(int index) = 0;
    virtual void SetPolygon(const IPolygon2d* polygon) = 0;
    virtual void SetPoints(const VECTOR2* points, int count) = 0;
    virtual void Resize(int count) = 0;
    virtual void AddPoint(const VECTOR2& point) = 0;
    virtual void RemovePoint(int index) = 0;
    virtual void Clear() = 0;
    // A snapshot of the points; the caller releases it.
    virtual IPolygon2d* GetPolygon() = 0;
    virtual bool Contains(const VECTOR2& point) = 0;
    // An independent copy with a reference count of 0.
    virtual IContour2d* Clone() = 0;
};

}  // namespace Geometry
