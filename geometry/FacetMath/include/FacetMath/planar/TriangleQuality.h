// Triangle-quality functors and score reducers that drive the polygon
// triangulation. Every quality is positive only for a non-degenerate
// counter-clockwise triangle, so flat or clockwise triangles never score above 0.
#pragma once

#include "FacetMath/Vector2.h"
#include "FacetMath/numeric/MathFunc.h"

#include <cmath>

namespace vel {

namespace detail_tq {
// Twice the signed area of (A, B, C) and the three edge vectors.
template <class V>
struct TriangleParts {
    double d;
    V e1, e2, e3;
    TriangleParts(const V& a, const V& b, const V& c) : e1(b - a), e2(c - b), e3(a - c) { d = e1 % (c - a); }
};
}  // namespace detail_tq

// Base of the quality functors: a read-only view of the polygon's vertices.
template <class T, class V>
class TQ_Base : public Func3::MathFunc3<T, unsigned, unsigned, unsigned> {
public:
    TQ_Base(const V* p, unsigned n) : points(p), count(n) {}
    const V* points;
    unsigned count;
};

// Twice the signed area.
template <class T, class V>
class TQ_Area : public TQ_Base<T, V> {
public:
    using TQ_Base<T, V>::TQ_Base;
    T operator()(unsigned i, unsigned j, unsigned k) const override
    {
        const V* p = this->points;
        return (p[j] - p[i]) % (p[k] - p[i]);
    }
};

// Area over the sum of squared edge lengths (sqrt(3)/6 for an equilateral triangle).
template <class T, class V>
class TQ_AdivR2 : public TQ_Base<T, V> {
public:
    using TQ_Base<T, V>::TQ_Base;
    T operator()(unsigned i, unsigned j, unsigned k) const override
    {
        const V* p = this->points;
        detail_tq::TriangleParts<V> t(p[i], p[j], p[k]);
        const double s = t.e1 * t.e1 + t.e2 * t.e2 + t.e3 * t.e3;
        return s > 0 ? t.d / s : 0;
    }
};

// Tangent of the smallest interior angle, signed with the orientation.
template <class T, class V>
class TQ_MinTan : public TQ_Base<T, V> {
public:
    using TQ_Base<T, V>::TQ_Base;
    T operator()(unsigned i, unsigned j, unsigned k) const override
    {
        const V* p = this->points;
        detail_tq::TriangleParts<V> t(p[i], p[j], p[k]);
        double m = t.e3 * t.e1;
        const double mb = t.e1 * t.e2, mc = t.e2 * t.e3;
        if (mb < m)
            m = mb;
        if (mc < m)
            m = mc;
        return m < 0 ? t.d / -m : 0;
    }
};

// The smallest interior angle in radians, signed with the orientation.
template <class T, class V>
class TQ_MinAngle : public TQ_Base<T, V> {
public:
    using TQ_Base<T, V>::TQ_Base;
    T operator()(unsigned i, unsigned j, unsigned k) const override
    {
        return std::atan(TQ_MinTan<T, V>(this->points, this->count)(i, j, k));
    }
};

namespace Func2 {

// The smaller of two scores.
template <class T>
class Min : public MathFunc2<T, T, T> {
public:
    T operator()(T a, T b) const override { return a < b ? a : b; }
};

// The sum when both scores are positive, otherwise the smaller one.
template <class T>
class PositiveSum : public MathFunc2<T, T, T> {
public:
    T operator()(T a, T b) const override
    {
        if (a > 0 && b > 0)
            return a + b;
        return a < b ? a : b;
    }
};

}  // namespace Func2

}  // namespace vel
