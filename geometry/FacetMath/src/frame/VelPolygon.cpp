// Owning polygons in the plane and in space.
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygon3.h"

#include "frame/PolygonBuffer.h"

#include <algorithm>
#include <utility>

namespace vel {

namespace {

// The 2D and 3D polygons run the same code on their own point type.
// The source may be a view into the polygon's own buffer, so a new buffer is filled
// before the old one is freed.
template <class Poly, class P>
void assignPoints(Poly& poly, const P* src, unsigned n)
{
    // Self-assignment ends here. The same start with another count is a view of part of the buffer
    // and goes on to the reallocating branch.
    if (poly.points == src) {
        if (poly.count == n)
            return;
    }
    if (poly.count != n) {
        // The polygon's fields change only after the new buffer is filled, so a throwing
        // allocation leaves the polygon as it was.
        P* fresh = detail::newPointBuffer<P>(n);
        for (unsigned i = 0; i < n; ++i)
            fresh[i] = src[i];
        velDeallocate(const_cast<P*>(poly.points));
        poly.points = fresh;
        poly.count = n;
        return;
    }
    // Equal counts reuse the existing buffer, so pointers to the points stay valid in this case
    // only.
    P* dst = const_cast<P*>(poly.points);
    std::copy(src, src + n, dst);
}

template <class Poly, class P>
void copyPointsFrom(Poly& poly, const P* src, unsigned n)
{
    // A null source empties the polygon whatever n says, unlike the pointer constructors, which
    // then keep n points without copying into them.
    if (n > 0 && src) {
        assignPoints(poly, src, n);
    } else {
        velDeallocate(const_cast<P*>(poly.points));
        poly.points = nullptr;
        poly.count = 0;
    }
}

template <class P>
double loopPerimeter(const P* p, unsigned n)
{
    if (n < 2)
        return 0;
    // The sum starts with the closing edge from the last point to the first. Two points therefore
    // count their segment twice: (0, 0) and (3, 4) give 10.
    double sum = (p[n - 1] - p[0]).length();
    for (unsigned i = 1; i < n; ++i)
        sum += (p[i] - p[i - 1]).length();
    return sum;
}

}  // namespace

double doubleSignedArea(const Vector2* p, unsigned n)
{
    double sum = 0;
    // Sums the fan triangles around p[0]. The unit square (0, 0), (1, 0), (1, 1), (0, 1) gives 1 +
    // 1 = 2, hence an area of 1; listing the points the other way round gives -1.
    for (unsigned i = 2; i < n; ++i)
        sum += (p[i - 1] - p[0]) % (p[i] - p[0]);
    return sum;
}

double PolygonRef::area() const { return count < 3 ? 0 : doubleSignedArea(points, count) / 2; }
double PolygonRef::perimeter() const { return loopPerimeter(points, count); }
double Polygon3Ref::perimeter() const { return loopPerimeter(points, count); }

VelPolygon::VelPolygon(unsigned n) : PolygonRef(detail::newPointBuffer<Vector2>(n), n) {}

VelPolygon::VelPolygon(const Vector2* p, unsigned n) : VelPolygon(n)
{
    if (p)
        for (unsigned i = 0; i < n; ++i)
            data()[i] = p[i];
}

VelPolygon::VelPolygon(const PolygonRef& p) : VelPolygon(p.points, p.count) {}
VelPolygon::VelPolygon(const VelPolygon& p) : VelPolygon(p.points, p.count) {}
VelPolygon::~VelPolygon() { velDeallocate(data()); }

VelPolygon& VelPolygon::operator=(const PolygonRef& p)
{
    assignPoints(*this, p.points, p.count);
    return *this;
}

// Without this overload the implicit copy assignment would share one buffer between two owners,
// and both would free it. The cast selects the PolygonRef overload; without it the operator would
// call itself forever.
VelPolygon& VelPolygon::operator=(const VelPolygon& p) { return *this = static_cast<const PolygonRef&>(p); }

VelPolygon& VelPolygon::resize(unsigned n, bool keep)
{
    // An unchanged count leaves the points in place even when keep is false.
    if (n != count)
        detail::replaceBuffer<VelPolygon, Vector2>(*this, n, keep);
    return *this;
}

VelPolygon& VelPolygon::copyFrom(const Vector2* p, unsigned n)
{
    copyPointsFrom(*this, p, n);
    return *this;
}

void swap(VelPolygon& a, VelPolygon& b)
{
    // Only pointers and counts change hands, so a view taken of a's points afterwards refers to
    // points owned by b.
    std::swap(a.points, b.points);
    std::swap(a.count, b.count);
}

VelPolygon3::VelPolygon3(unsigned n) : Polygon3Ref(detail::newPointBuffer<Vector3>(n), n) {}

VelPolygon3::VelPolygon3(const Vector3* p, unsigned n) : VelPolygon3(n)
{
    if (p)
        for (unsigned i = 0; i < n; ++i)
            data()[i] = p[i];
}

VelPolygon3::VelPolygon3(const Polygon3Ref& p) : VelPolygon3(p.points, p.count) {}
VelPolygon3::VelPolygon3(const VelPolygon3& p) : VelPolygon3(p.points, p.count) {}
VelPolygon3::~VelPolygon3() { velDeallocate(data()); }

VelPolygon3& VelPolygon3::operator=(const Polygon3Ref& p)
{
    assignPoints(*this, p.points, p.count);
    return *this;
}

VelPolygon3& VelPolygon3::operator=(const VelPolygon3& p) { return *this = static_cast<const Polygon3Ref&>(p); }

VelPolygon3& VelPolygon3::resize(unsigned n, bool keep)
{
    if (n != count)
        detail::replaceBuffer<VelPolygon3, Vector3>(*this, n, keep);
    return *this;
}

VelPolygon3& VelPolygon3::copyFrom(const Vector3* p, unsigned n)
{
    copyPointsFrom(*this, p, n);
    return *this;
}

void swap(VelPolygon3& a, VelPolygon3& b)
{
    std::swap(a.points, b.points);
    std::swap(a.count, b.count);
}

}  // namespace vel
