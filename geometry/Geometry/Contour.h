// CContour2d: the closed 2D contour that the refraction, reprojection and
// triangulation code passes about. One ring of points, either orientation, no holes
// (a contour with holes is several contours); the closing edge is implied.
#pragma once

#include "Polygon2d.h"
#include "Vector2.h"

#include <cstdint>
#include <vector>

struct ClipPolygon;

// The caller's stream through which a savable object writes or reads its values.
class IValueStream {
public:
    virtual bool TransferInt(std::int32_t* value) = 0;
    virtual bool TransferOther(void* value) = 0;  // not used by the contour
    virtual bool TransferDouble(double* value) = 0;

protected:
    ~IValueStream() = default;
};

// major << 16 | minor; versions with equal majors are compatible.
using ClassVersion = std::uint32_t;
constexpr ClassVersion MakeClassVersion(int major, int minor)
{
    return static_cast<ClassVersion>(major) << 16 | static_cast<ClassVersion>(minor);
}

class ISavable {
public:
    virtual ~ISavable() = default;
    virtual bool Save(IValueStream& writer) = 0;
    // version -1 reads without a version check.
    virtual bool Load(IValueStream& reader, int version) = 0;
    virtual ClassVersion GetVersion() = 0;
};

class CContour2d : public ISavable {
public:
    // The most points a saved contour may claim; contours have tens to hundreds of
    // points, and a stream is not trusted to size an allocation.
    static constexpr int kMaxLoadedPoints = 1 << 20;

    CContour2d() = default;
    explicit CContour2d(int count);
    explicit CContour2d(const IPolygon2d& polygon);
    explicit CContour2d(std::vector<VECTOR2> points) : m_points(std::move(points)) {}

    int GetCount() const { return static_cast<int>(m_points.size()); }
    bool IsEmpty() const { return m_points.empty(); }
    const VECTOR2* GetPoint(int i) const { return &m_points[i]; }
    VECTOR2* GetPoint(int i) { return &m_points[i]; }
    void Resize(int n);
    void GetPoints(std::vector<VECTOR2>& out) const { out = m_points; }
    const std::vector<VECTOR2>& Points() const { return m_points; }
    std::vector<VECTOR2>& Points() { return m_points; }
    void CopyPointsTo(double* buffer) const;
    IPolygon2d* CreatePolygon() const;

    double GetArea() const;
    VECTOR2 GetCenter(bool areaWeighted) const;
    double GetRadius() const;
    bool IsConvex() const;
    // 0 counter-clockwise (y up), 1 clockwise, 2 undetermined.
    int GetOrientation() const;
    // Strictly inside by winding number.
    bool Contains(const VECTOR2& p) const;
    bool ContainsOrNear(const VECTOR2& p, double tolerance) const;

    // One vertex list of the points, no hole; an empty contour gives no list.
    void ToGpcPolygon(ClipPolygon& out) const;

    bool Save(IValueStream& writer) override;
    bool Load(IValueStream& reader, int version) override;
    ClassVersion GetVersion() override;
    bool LoadPoints(IValueStream& reader);

private:
    std::vector<VECTOR2> m_points;
};
