// Closed point loops in space: Polygon3Ref views points, VelPolygon3 owns them.
#pragma once

#include "FacetMath/Vector3.h"

namespace vel {

// Splits a point loop into a non-owning view and an owner derived from it. The owner keeps its
// buffer in the view's own pointer and count, so it passes as a Polygon3Ref without copying
// points. A view taken from an owner must not outlive that buffer.
class FACETMATH_API Polygon3Ref {
public:
    Polygon3Ref() = default;
    Polygon3Ref(const Vector3* p, unsigned n) : points(p), count(n) {}

    // Length of the closed loop; 0 for fewer than two points.
    double perimeter() const;

    const Vector3& operator[](unsigned i) const { return points[i]; }
    const Vector3* begin() const { return points; }
    const Vector3* end() const { return points + count; }

    const Vector3* points = nullptr;
    unsigned count = 0;
};

class FACETMATH_API VelPolygon3 : public Polygon3Ref {
public:
    VelPolygon3() = default;
    explicit VelPolygon3(unsigned n);
    VelPolygon3(const Vector3* p, unsigned n);
    VelPolygon3(const Polygon3Ref& p);
    // Needed beside the Polygon3Ref overload: the implicit copy constructor would copy just the
    // pointer, leaving two owners of one buffer.
    VelPolygon3(const VelPolygon3& p);
    ~VelPolygon3();

    VelPolygon3& operator=(const Polygon3Ref& p);
    VelPolygon3& operator=(const VelPolygon3& p);

    VelPolygon3& resize(unsigned n, bool keep);
    VelPolygon3& copyFrom(const Vector3* p, unsigned n);

    // The inherited pointer is const for the sake of views; the cast restores write access to the
    // owner's points.
    Vector3* data() { return const_cast<Vector3*>(points); }
    Vector3& operator[](unsigned i) { return data()[i]; }
    const Vector3& operator[](unsigned i) const { return points[i]; }
    Vector3* begin() { return data(); }
    Vector3* end() { return data() + count; }
    const Vector3* begin() const { return points; }
    const Vector3* end() const { return points + count; }
};

FACETMATH_API void swap(VelPolygon3& a, VelPolygon3& b);

}  // namespace vel
