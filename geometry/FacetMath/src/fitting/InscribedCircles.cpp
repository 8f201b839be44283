/*
 * Finds the largest circle, or ellipse of a given axis ratio, inside a convex polygon. Both circle
 * methods use outward edge lines whose value is negative inside, so a radius is the negated value
 * shared by three lines at one point. One keeps circles of neighbouring lines in a heap and drops
 * lines; the other narrows a range of lines down to the touching three. The ellipse goes through
 * the support-point search instead.
 */
#include "FacetMath/fitting/InscribedCircles.h"

#include <cmath>
#include <vector>

#include "FacetMath/fitting/InnerFixEllipse.h"
#include "FacetMath/Conform2.h"
#include "FacetMath/Line2.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Extents.h"

namespace vel {

namespace {

struct InnerCircle {
    Vector2 o;
    double r = cUnset;
    unsigned prev = 0, self = 0, next = 0, heapPos = 0;
};

// The point of equal values of three lines, inside all of them.
bool circleOfLineTriple(unsigned P, unsigned S, unsigned N, const Line2* l, InnerCircle& rec)
{
    // Subtracting ls from the other two leaves two linear equations. rec stays untouched when they
    // have no single solution, and heapPos is not written in either case.
    const Line2 &lp = l[P], &ls = l[S], &ln = l[N];
    double a1 = lp.norm.x - ls.norm.x, b1 = lp.norm.y - ls.norm.y, c1 = lp.dist - ls.dist;
    double a2 = ln.norm.x - ls.norm.x, b2 = ln.norm.y - ls.norm.y, c2 = ln.dist - ls.dist;
    double det = a2 * b1 - a1 * b2;
    if (det == 0)
        return false;
    // a1 x + b1 y = -c1, a2 x + b2 y = -c2.
    Vector2 x((-c1 * b2 + c2 * b1) / (a1 * b2 - a2 * b1), (-a1 * c2 + a2 * c1) / (a1 * b2 - a2 * b1));
    rec.o = x;
    rec.r = -ls.value(x);
    rec.prev = P;
    rec.self = S;
    rec.next = N;
    return true;
}

// Min-heap by radius over records the caller owns and must not move meanwhile. Slots count from 1,
// so k has parent k / 2; heapPos mirrors the slot, so a record can be found again when its radius
// changes.
class RadiusHeap {
public:
    explicit RadiusHeap(unsigned n) : slot_(n + 1, nullptr) {}
    unsigned size() const { return size_; }
    InnerCircle* at(unsigned k) const { return slot_[k]; }
    void push(InnerCircle* c)
    {
        slot_[++size_] = c;
        c->heapPos = size_;
        up(size_);
    }
    InnerCircle* pop()
    {
        InnerCircle* top = slot_[1];
        slot_[1] = slot_[size_--];
        slot_[1]->heapPos = 1;
        down(1);
        return top;
    }
    void up(unsigned k)
    {
        while (k > 1 && slot_[k]->r <= slot_[k / 2]->r) {
            swap(k, k / 2);
            k /= 2;
        }
    }

private:
    void down(unsigned k)
    {
        for (;;) {
            unsigned l = 2 * k, r = l + 1, c;
            if (l > size_)
                return;
            c = (r <= size_ && slot_[r]->r <= slot_[l]->r) ? r : l;
            if (!(slot_[c]->r < slot_[k]->r))
                return;
            swap(k, c);
            k = c;
        }
    }
    void swap(unsigned a, unsigned b)
    {
        std::swap(slot_[a], slot_[b]);
        slot_[a]->heapPos = a;
        slot_[b]->heapPos = b;
    }
    std::vector<InnerCircle*> slot_;
    unsigned size_ = 0;
};

}  // namespace

// The smallest of the circles touching three consecutive lines is where the middle
// line stops mattering: drop it and join its neighbours, until three lines remain.
Def<Circle2> maxCircleInConvexPolygon_NlogN(const Line2* l, unsigned n)
{
    if (n <= 2)
        return Def<Circle2>();
    // Each normal must turn left from the one before; the negated test also rejects parallel lines
    // and values that are not numbers.
    for (unsigned i = 0; i < n; ++i)
        if (!(cross(l[i == 0 ? n - 1 : i - 1].norm, l[i].norm) > 0))
            return Def<Circle2>();
    std::vector<InnerCircle> rec(n);
    for (unsigned i = 0; i < n; ++i)
        if (!circleOfLineTriple(i == 0 ? n - 1 : i - 1, i, i + 1 == n ? 0 : i + 1, l, rec[i]))
            return Def<Circle2>();
    RadiusHeap heap(n);
    for (unsigned i = 0; i < n; ++i)
        heap.push(&rec[i]);
    while (heap.size() > 3) {
        InnerCircle* t = heap.pop();
        unsigned P = t->prev, N = t->next;
        InnerCircle& rp = rec[P];
        InnerCircle& rn = rec[N];
        InnerCircle tmp = rp;
        if (circleOfLineTriple(rp.prev, P, N, l, tmp)) {
            tmp.heapPos = rp.heapPos;
            rp = tmp;
            // Moving up alone relies on the new circle being no larger than the one it replaces.
            heap.up(rp.heapPos);
        }
        tmp = rn;
        if (circleOfLineTriple(P, N, rn.next, l, tmp)) {
            tmp.heapPos = rn.heapPos;
            rn = tmp;
            heap.up(rn.heapPos);
        }
    }
    // The last three records name the same three lines in turn, so once every join has succeeded
    // any slot would serve, up to rounding.
    const InnerCircle* c = heap.at(3);
    return Def<Circle2>(Circle2(c->o, c->r));
}

Def<Circle2> maxCircleInConvexPolygon_NlogN(const PolygonRef& polygon)
{
    if (polygon.count == 0)
        return Def<Circle2>();
    std::vector<Line2> l(polygon.count);
    if (!polygon.edgeLines(l.data()))
        return Def<Circle2>();
    return maxCircleInConvexPolygon_NlogN(l.data(), polygon.count);
}

namespace {

// Point where lines i, j, k have equal values.
Vector2 equalValues(const Line2& i, const Line2& j, const Line2& k)
{
    double a1 = j.norm.x - i.norm.x, b1 = j.norm.y - i.norm.y, c1 = j.dist - i.dist;
    double a2 = k.norm.x - i.norm.x, b2 = k.norm.y - i.norm.y, c2 = k.dist - i.dist;
    double det = a1 * b2 - a2 * b1;
    // det is not tested: lines without a single common point give infinite or undefined
    // coordinates, which the caller screens with isfinite before it returns a circle.
    return Vector2((-c1 * b2 + c2 * b1) / det, (-a1 * c2 + a2 * c1) / det);
}

}  // namespace

// Points with equal values on first and second lie on one bisector, and the largest m marks the
// line between them that gives the smallest circle. If the three normals fit within a half turn
// the circle can still grow, so the range shrinks to third; otherwise they hold it. In a 4 by 2
// rectangle with lines left, bottom, right, top, k = 1 gives (1, 1), m = -1 and k = 2 gives (2,
// 0), m = -2, so the radius is 1.
Def<Circle2> maxCircleInConvexPolygon(const Line2* l, unsigned n, unsigned& oFirst, unsigned& oSecond, unsigned& oThird)
{
    if (n < 3)
        return Def<Circle2>();
    for (unsigned i = 0; i < n; ++i)
        if (!(cross(l[i == 0 ? n - 1 : i - 1].norm, l[i].norm) >= 1e-12))
            return Def<Circle2>();
    unsigned first = 0, second = n - 1;
    while (second > first + 2) {
        unsigned third = n;
        double mBest = 0;
        Vector2 xBest;
        for (unsigned k = first + 1; k < second; ++k) {
            Vector2 x = equalValues(l[first], l[second], l[k]);
            double m = l[first].norm * x;
            if (third == n || m > mBest) {
                third = k;
                mBest = m;
                xBest = x;
            }
        }
        if (cross(l[first].norm, l[third].norm) < 0) {
            second = third;
        } else if (cross(l[third].norm, l[second].norm) < 0) {
            first = third;
        } else {
            if (!(std::isfinite(xBest.x) && std::isfinite(xBest.y)))
                return Def<Circle2>();
            oFirst = first;
            oSecond = second;
            oThird = third;
            return Def<Circle2>(Circle2(xBest, -(mBest + l[first].dist)));
        }
    }
    // Neighbouring normals have a positive cross product, so third was never next to the end that
    // was kept, and exactly one line remains in between.
    unsigned third = first + 1;
    Vector2 x = equalValues(l[first], l[third], l[second]);
    if (!(std::isfinite(x.x) && std::isfinite(x.y)))
        return Def<Circle2>();
    oFirst = first;
    oSecond = second;
    oThird = third;
    return Def<Circle2>(Circle2(x, -l[third].value(x)));
}

Def<Circle2> maxCircleInConvexPolygon(const PolygonRef& polygon)
{
    const unsigned n = polygon.count;
    if (n <= 2)
        return Def<Circle2>();
    auto edge = [&](unsigned i) { return polygon[i + 1 == n ? 0 : i + 1] - polygon[i]; };
    unsigned s = n - 1;
    double best = edge(n - 2) * edge(n - 1);
    for (unsigned i = 0; i + 1 < n; ++i) {
        double v = edge(i == 0 ? n - 1 : i - 1) * edge(i);
        if (v > best) {
            best = v;
            s = i;
        }
    }
    std::vector<Line2> l(n);
    for (unsigned k = 0; k < n; ++k) {
        unsigned e = (s + k) % n;
        Vector2 d = edge(e);
        double len = d.length();
        if (len == 0)
            return Def<Circle2>();
        // This normal points outwards for counter-clockwise vertices; a clockwise polygon fails
        // the turn test later.
        Vector2 nrm(d.y / len, -d.x / len);
        l[k] = Line2(nrm, -(nrm * polygon[e]));
    }
    unsigned a, b, c;
    return maxCircleInConvexPolygon(l.data(), n, a, b, c);
}

// ratio is a over b with b the longer half axis: scale 4 at ratio 0.5 gives 2 and 4. Close to 1
// the figure is nearly a circle, whose turn the polygon hardly limits.
Def<Ellipse2> maxEllipseInConvexPolygon(const PolygonRef& polygon, double ratio)
{
    if (!(ratio >= 1e-6 && ratio <= 0.99))
        return Def<Ellipse2>();
    Conform2 t;
    if (!InnerFixEllipse(ratio, 1).maxInConvexPolygon(polygon, t))
        return Def<Ellipse2>();
    Ellipse2 e;
    e.a = t.scale * ratio;
    e.b = t.scale;
    e.spin = t.spin;
    e.o = t.shift;
    return Def<Ellipse2>(e);
}

}  // namespace vel
