#include "FacetMath/fitting/MaxPolygonNR.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FacetMath/Plane3.h"
#include "FacetMath/planar/Extents.h"
#include "FacetMath/solids/Intersect3.h"
#include "fitting/SplitWalk.h"

namespace vel {

namespace {

// A way the copy (x, y) + z * inner can touch the outer boundary, as planes in
// (x, y, z): the contact plane is zero while touching, the two bounds are <= 0
// while the touching point lies within the touching edge.
struct Contact {
    Plane3 contact, nearBound, farBound;
    bool convex;
    const Vector2* vertex;
};

// The value m * (z * B + (x, y) - A) as a plane.
Plane3 touchPlane(const Vector2& m, const Vector2& B, const Vector2& A)
{
    return Plane3(Vector3(m.x, m.y, m * B), -(m * A));
}
Plane3 negated(const Plane3& p) { return Plane3(-p.norm, -p.dist); }

// Walks, like the medial-axis walk of the inscribed circle, along the lines where
// the copy touches two contacts, splitting at the nearest third contact.
class ScaleWalk {
public:
    explicit ScaleWalk(const std::vector<Contact>& rec) : rec_(rec) {}

    Def<Vector3> walk(const Vector3& P, unsigned a, unsigned b)
    {
        return walkSplits(
            P, a, b,
            [this](const Vector3& from, unsigned s, unsigned t, unsigned& M) { return splitPoint(from, s, t, M); },
            [](const Vector3& x, const Vector3& y) { return x.z > y.z; });
    }

private:
    // The next split point between contacts a and b seen from P; M is the contact
    // that splits there, or b when the end case of a single contact between them
    // answered (no split).
    Def<Vector3> splitPoint(const Vector3& P, unsigned a, unsigned b, unsigned& M)
    {
        const Plane3 &Ca = rec_[a].contact, &Cb = rec_[b].contact;
        Vector3 d = Cb.norm % Ca.norm;
        double len = d.length();
        if (len > 0)
            d = d / len;
        M = b;
        if (b == a + 2) {
            if (d * rec_[a + 1].contact.norm >= 1e-9)
                return intersectPlanes(Ca, Cb, rec_[a + 1].contact);
            return Def<Vector3>();
        }
        Def<Vector3> best;
        double bestAdv = 1e300;
        for (unsigned k = a + 1; k < b; ++k) {
            const Contact& K = rec_[k];
            if (!(d * K.contact.norm >= 1e-9) || !(K.contact.value(Vector3(P.x, P.y, 0)) < 0))
                continue;
            Def<Vector3> X = intersectPlanes(Ca, Cb, K.contact);
            if (!X || !(X.value.z >= 0))
                continue;
            if (k + 1 < b && K.farBound.value(X.value) > 0)
                continue;
            if (k > a + 1 && K.nearBound.value(X.value) > 0)
                continue;
            double adv = d * (X.value - P);
            if (adv >= -1e-12 * X.value.z && adv < bestAdv) {
                best = X;
                bestAdv = adv;
                M = k;
            }
        }
        auto endBound = [&](const Plane3& bound, unsigned m) {
            if (!(std::fabs(d * bound.norm) > 1e-9))
                return;
            Def<Vector3> Y = intersectPlanes(Ca, Cb, bound);
            if (!Y)
                return;
            double adv = d * (Y.value - P);
            if (adv < bestAdv) {
                best = Y;
                bestAdv = adv;
                M = m;
            }
        };
        endBound(rec_[a].farBound, a + 1);
        endBound(rec_[b].nearBound, b - 1);
        return best;
    }

    const std::vector<Contact>& rec_;
};

bool unitNormals(const PolygonRef& p, std::vector<Vector2>& out)
{
    out.resize(p.count);
    for (unsigned i = 0; i < p.count; ++i) {
        const Vector2 &a = p[i], &b = p[i + 1 == p.count ? 0 : i + 1];
        Vector2 n(b.y - a.y, a.x - b.x);
        // A normal that normalize cannot scale belongs to a zero edge.
        if (!(n.qmod() > 0))
            return false;
        out[i] = n.normalize();
    }
    return true;
}

}  // namespace

Def<Conform2> maxConvexPolygonInPolygonNR(const PolygonRef& outer, const PolygonRef& inner)
{
    const unsigned N = outer.count, K = inner.count;
    if (K < 2 || N < 3)
        return Def<Conform2>();
    double area = doubleSignedArea(outer.points, N) / 2;
    Def<Segment2> box = dimensions(outer.points, N);
    if (area <= 0 || !box)
        return Def<Conform2>();
    if (area < 1e-9 * (box.value.b.x - box.value.a.x) * (box.value.b.y - box.value.a.y))
        return Def<Conform2>();
    std::vector<Vector2> n, w;
    if (!unitNormals(outer, n) || !unitNormals(inner, w))
        return Def<Conform2>();

    std::vector<Contact> rec;
    rec.reserve(2 * N);
    std::vector<unsigned> range;
    for (unsigned i = 0; i < N; ++i) {
        const Vector2& nPrev = n[i == 0 ? N - 1 : i - 1];
        const Vector2 &A = outer[i], &Anext = outer[i + 1 == N ? 0 : i + 1];
        bool convex = cross(nPrev, n[i]) > 0;
        if (!convex) {
            // Inner edges whose normals lie in the reflex vertex's normal range can slide
            // along it; list them in the order the copy meets them going round.
            range.clear();
            for (unsigned j = 0; j < K; ++j)
                if (cross(nPrev, w[j]) <= 0 && cross(w[j], n[i]) <= 0)
                    range.push_back(j);
            if (range.size() == K)
                return Def<Conform2>();
            if (range.size() >= 2) {
                for (size_t turns = 0; turns < range.size() && range.front() == (range.back() + 1) % K; ++turns)
                    std::rotate(range.begin(), range.begin() + 1, range.end());
                std::reverse(range.begin(), range.end());
            }
            for (unsigned j : range) {
                const Vector2 mw(w[j].y, -w[j].x);
                const Vector2 &Bj = inner[j], &Bnext = inner[j + 1 == K ? 0 : j + 1];
                rec.push_back(Contact{touchPlane(w[j], Bj, A), touchPlane(mw, Bnext, A), negated(touchPlane(mw, Bj, A)),
                                      false, &outer[i]});
            }
        }
        unsigned k = 0;
        for (unsigned q = 1; q < K; ++q)
            if (n[i] * inner[q] > n[i] * inner[k])
                k = q;
        const Vector2 m(n[i].y, -n[i].x);
        rec.push_back(Contact{touchPlane(n[i], inner[k], A), touchPlane(m, inner[k], A),
                              negated(touchPlane(m, inner[k], Anext)), convex, &outer[i]});
    }

    // Start where the copy shrinks to a point at a convex outer vertex.
    const unsigned m = static_cast<unsigned>(rec.size());
    if (!rec[0].convex) {
        bool found = false;
        for (unsigned u = 1; u <= m / 2 && !found; ++u) {
            if (rec[u].convex) {
                std::rotate(rec.begin(), rec.begin() + u, rec.end());
                found = true;
            } else if (rec[m - u].convex) {
                std::rotate(rec.begin(), rec.begin() + (m - u), rec.end());
                found = true;
            }
        }
        if (!found)
            return Def<Conform2>();
    }
    const Vector2& V = *rec[0].vertex;
    Def<Vector3> P = ScaleWalk(rec).walk(Vector3(V.x, V.y, 0), 0, m - 1);
    if (!P)
        return Def<Conform2>();
    return Def<Conform2>(Conform2(P.value.z, Spin2::fromCosSin(1, 0), Vector2(P.value.x, P.value.y)));
}

}  // namespace vel
