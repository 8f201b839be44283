// The polygon values that the library hands to callers: IPolygon2d, a snapshot of a
// contour's points, and IPolygon2dArray, polygons held by value. Neither is reference
// counted; the caller releases what it was given, once.
#pragma once

#include "Vector2.h"

#include <vector>

class IPolygon2d {
public:
    virtual int GetCount() const = 0;
    virtual const VECTOR2* GetPoint(int index) const = 0;
    virtual VECTOR2* GetPoint(int index) = 0;
    virtual void Release() = 0;
    virtual ~IPolygon2d() = default;
};

class IPolygon2dArray {
public:
    virtual int GetCount() const = 0;
    // Owned by the array: valid until the array's Release, never released alone.
    virtual IPolygon2d* GetPolygon(int index) = 0;
    virtual void Release() = 0;

protected:
    ~IPolygon2dArray() = default;
};

class CPolygon final : public IPolygon2d {
public:
    CPolygon() = default;
    explicit CPolygon(std::vector<VECTOR2> points) : m_points(std::move(points)) {}

    int GetCount() const override { return static_cast<int>(m_points.size()); }
    const VECTOR2* GetPoint(int index) const override { return &m_points[index]; }
    VECTOR2* GetPoint(int index) override { return &m_points[index]; }
    void Release() override { delete this; }

    void SetPoints(const std::vector<VECTOR2>& points) { m_points = points; }

private:
    std::vector<VECTOR2> m_points;
};

class CPolygonArray final : public IPolygon2dArray {
public:
    int GetCount() const override { return static_cast<int>(m_polygons.size()); }
    IPolygon2d* GetPolygon(int index) override { return &m_polygons[index]; }
    void Release() override { delete this; }

    void Resize(int count) { m_polygons.resize(count > 0 ? count : 0); }
    CPolygon& operator[](int index) { return m_polygons[index]; }

private:
    std::vector<CPolygon> m_polygons;
};
