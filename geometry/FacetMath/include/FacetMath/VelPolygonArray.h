// Counted arrays of owning polygons, the carriers of multi-contour results.
// Elements from count up to capacity exist and are empty or stale.
#pragma once

#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygon3.h"

namespace vel {

class FACETMATH_API VelPolygonArray {
public:
    // count n, capacity max(n, reserved), all elements empty.
    explicit VelPolygonArray(unsigned n = 0, unsigned reserved = 0);
    VelPolygonArray(const VelPolygonArray&) = delete;
    VelPolygonArray& operator=(const VelPolygonArray&) = delete;
    ~VelPolygonArray();

    // Grows the capacity when below n; elements from n up to the old count are emptied.
    VelPolygonArray& resize(unsigned n, bool keep)
    {
        if (capacity < n)
            reserve(n, keep);
        for (unsigned i = n; i < count; ++i)
            items[i].resize(0, false);
        count = n;
        return *this;
    }
    // Takes the next element (doubling the capacity when full) and returns it.
    VelPolygon& inc()
    {
        if (count == capacity)
            reserve(2 * count, true);
        return items[count++];
    }

    VelPolygon& operator[](unsigned i) { return items[i]; }
    const VelPolygon& operator[](unsigned i) const { return items[i]; }

    VelPolygon* items = nullptr;
    unsigned count = 0;
    unsigned capacity = 0;

private:
    void reserve(unsigned n, bool keep);
};

class FACETMATH_API VelPolygon3Array {
public:
    explicit VelPolygon3Array(unsigned n = 0, unsigned reserved = 0);
    VelPolygon3Array(const VelPolygon3Array&) = delete;
    VelPolygon3Array& operator=(const VelPolygon3Array&) = delete;
    ~VelPolygon3Array();

    VelPolygon3Array& resize(unsigned n, bool keep)
    {
        if (capacity < n)
            reserve(n, keep);
        for (unsigned i = n; i < count; ++i)
            items[i].resize(0, false);
        count = n;
        return *this;
    }
    VelPolygon3& inc()
    {
        if (count == capacity)
            reserve(2 * count, true);
        return items[count++];
    }

    VelPolygon3& operator[](unsigned i) { return items[i]; }
    const VelPolygon3& operator[](unsigned i) const { return items[i]; }

    VelPolygon3* items = nullptr;
    unsigned count = 0;
    unsigned capacity = 0;

private:
    void reserve(unsigned n, bool keep);
};

}  // namespace vel
