#include "Polygon2.h"

#include <cmath>
#include <vector>

int is_convex(const POLYGON2& polygon)
{
    for (int i = 0; i < polygon.count; ++i) {
        const LINE2& previous = polygon.edges[i == 0 ? polygon.count - 1 : i - 1];
        if ((previous.normal & polygon.edges[i].normal) < 0)
            return 0;
    }
    return 1;
}

double polygonArea(const VECTOR2* points, int count)
{
    if (count <= 2)
        return 0.0;
    double sum = 0.0;
    for (int k = 1; k <= count - 2; ++k)
        sum += (points[k] - points[0]) & (points[k + 1] - points[k]);
    return 0.5 * sum;
}

namespace {

// The outward unit normal of an edge walked from a to b around a counter-clockwise polygon.
VECTOR2 edgeNormal(const VECTOR2& a, const VECTOR2& b)
{
    const VECTOR2 d = b - a;
    return VECTOR2(d.y, -d.x).fix(1.0);
}

struct Ear {
    VECTOR2 n0, n1, n2;
    double a, b, c, l;
};

// Whether vertex d of v is a convex corner whose triangle holds no other vertex and is
// crossed by no other edge.
bool isEar(const std::vector<VECTOR2>& v, int d, Ear& ear)
{
    const int count = static_cast<int>(v.size());
    const int p = (d - 1 + count) % count;
    const int q = (d + 1) % count;
    ear.n0 = edgeNormal(v[d], v[q]);
    ear.n1 = edgeNormal(v[q], v[p]);
    ear.n2 = edgeNormal(v[p], v[d]);
    if (!((ear.n2 & ear.n0) > 0))
        return false;
    ear.b = ear.n0 | v[d];
    ear.a = ear.n1 | v[q];
    ear.c = ear.n2 | v[p];
    ear.l = ear.n0 | v[p];
    for (int i = 0; i < count; ++i) {
        if (i == d || i == p || i == q)
            continue;
        const VECTOR2& m = v[i];
        if (ear.a > (ear.n1 | m) && ear.b >= (ear.n0 | m) && ear.c >= (ear.n2 | m))
            return false;
        const int o = (i + 1) % count;
        if (o == p)
            continue;
        const double w = (ear.n1 | m) - ear.a;
        const double w2 = (ear.n1 | v[o]) - ear.a;
        if (w * w2 > 0 || (w == 0 && w2 == 0))
            continue;
        // The edge reaches the diagonal's line; a piece of it on the ear's side of the
        // diagonal that lies inside the triangle spoils the ear.
        const VECTOR2 crossing = m + (v[o] - m) * (w / (w - w2));
        const double along = ear.n0 | crossing;
        if (!(ear.l <= along && along <= ear.b))
            continue;
        const VECTOR2& endpoint = w < 0 ? m : v[o];
        const VECTOR2 middle = (crossing + endpoint) * 0.5;
        if (ear.a > (ear.n1 | middle) && ear.b > (ear.n0 | middle) && ear.c > (ear.n2 | middle))
            return false;
    }
    return true;
}

// Drops repeated points and straight or reversing corners left behind by a clipped ear.
void removeDegenerateCorners(std::vector<VECTOR2>& v)
{
    bool removed = true;
    while (removed && v.size() >= 3) {
        removed = false;
        const int count = static_cast<int>(v.size());
        if ((v[0] - v[count - 1]).abs() < 1e-12) {
            v.pop_back();
            removed = true;
            continue;
        }
        for (int i = 0; i < count && !removed; ++i) {
            const VECTOR2 incoming = (v[i] - v[(i - 1 + count) % count]).fix(1.0);
            const VECTOR2 outgoing = v[(i + 1) % count] - v[i];
            const double length = outgoing.abs();
            if (length < 1e-12 || std::fabs(incoming & (outgoing / length)) < 1e-8) {
                v.erase(v.begin() + i);
                removed = true;
            }
        }
    }
}

}  // namespace

int threeangulation(TRIANGLE2* out, const VECTOR2* points, int count)
{
    if (count < 3)
        return 0;
    std::vector<VECTOR2> v(points, points + count);
    int n = 0;
    while (v.size() >= 3) {
        Ear ear;
        int d = 0;
        const int size = static_cast<int>(v.size());
        while (d < size && !isEar(v, d, ear))
            ++d;
        if (d == size)
            return n;
        out[n].edge[0] = LINE2(ear.n0, -ear.b);
        out[n].edge[1] = LINE2(ear.n1, -ear.a);
        out[n].edge[2] = LINE2(ear.n2, -ear.c);
        ++n;
        v.erase(v.begin() + d);
        removeDegenerateCorners(v);
    }
    return n;
}
