/*
 * Computes boolean operations on closed contours held as linked lists of directed segments, and
 * turns loose segments into hole-free faces. Intersection clips the edges of one contour by the
 * chords that the other cuts from their lines; subtraction and union add the reversed intersection
 * to the input edges and let opposite stretches cancel. These results are unordered segments, so
 * extractContour chains them by matching endpoints, and buildFaceContours then sorts the chains by
 * the sign of their area and merges holes into outer contours. Direction carries the meaning
 * throughout: the interior lies to the left of an edge, so outer contours run counter-clockwise
 * and holes clockwise.
 */
#include "FacetMath/planar/SegmentContours.h"

#include <cmath>
#include <utility>

using vel::Segment2;
using vel::Vector2;

namespace {

// Absolute tolerance, not scaled to the input. It is compared with coordinate differences,
// distances from a line and raw cross products alike.
constexpr double cMatch = 1e-9;

bool matches(const Vector2& p, const Vector2& q)
{
    return std::fabs(p.x - q.x) < cMatch && std::fabs(p.y - q.y) < cMatch;
}

bool zeroLength(const Segment2& s) { return matches(s.a, s.b); }

// The cast is unchecked, so every item of a list passed here must be an Otrezok.
Otrezok* seg(SL::KelpItem* item) { return static_cast<Otrezok*>(item); }

// Deletes item, an item of list, moving the list's current item as removal does when
// it was the current one.
void deleteItem(SL::KelpList& list, SL::KelpItem* item)
{
    SL::KelpItem* keep = list.current == item ? nullptr : list.current;
    list.current = item;
    list.deleteCurrent();
    if (keep)
        list.current = keep;
}

// Moves item of `from` to the end of `to`.
void moveToEnd(SL::KelpList& from, SL::KelpItem* item, SL::KelpList& to)
{
    SL::KelpItem* keep = from.current == item ? nullptr : from.current;
    from.current = item;
    from.moveCurrentToEnd(to);
    if (keep)
        from.current = keep;
}

// Shoelace sum, positive for a counter-clockwise contour. Segments carry both ends, so their order
// does not matter: the unit square gives 0 + 1 + 1 + 0 = 2.
double doubledArea(const OList& c)
{
    double a = 0;
    for (SL::KelpItem* it = c.first; it; it = it->next) {
        const Otrezok* s = seg(it);
        a += s->a.x * s->b.y - s->a.y * s->b.x;
    }
    return a;
}

void copyInto(const OList& from, OList& to)
{
    // Equal counts let d advance in step with s without running off the end.
    resizeList(to, unsigned(from.count));
    SL::KelpItem* d = to.first;
    for (SL::KelpItem* s = from.first; s; s = s->next, d = d->next) {
        seg(d)->a = seg(s)->a;
        seg(d)->b = seg(s)->b;
        d->id = s->id;
    }
}

}  // namespace

// Being parallel is not enough, hence three products. For s = (0,0)-(1,0) and o = (0,1)-(1,1), c1
// and c3 are 0 and c2 = 2 rejects the pair; with o reversed it is c3 that rejects it. The products
// grow with segment length, so longer segments are held to a tighter distance.
bool collinearSegments(const Segment2& s, const Segment2& o)
{
    const double c1 = (o.a - o.b) % (s.a - s.b), c2 = (o.a - s.b) % (s.a - o.b), c3 = (o.a - s.a) % (s.b - o.b);
    return std::fabs(c1) < cMatch && std::fabs(c2) < cMatch && std::fabs(c3) < cMatch;
}

// Negative inside a counter-clockwise contour, positive outside, 0 for an empty one. Candidates
// are the start point of each segment and the foot of the perpendicular on it; end points are
// covered as the start of the next segment.
double signedDistanceSquared(const OList& c, const Vector2& p)
{
    if (!c.first)
        return 0;
    double best = 1e300;
    Otrezok* nearest = nullptr;
    for (SL::KelpItem* it = c.first; it; it = it->next) {
        Otrezok* s = seg(it);
        const double cv = (p - s->a).qmod();
        if (cv < std::fabs(best)) {
            best = cv;
            nearest = s;
        }
        const Vector2 d = s->b - s->a;
        const double t = d * (p - s->a), dd = d.qmod();
        if (t >= 0 && dd != 0 && t <= dd) {
            const double k = d.y * (p.x - s->a.x) - d.x * (p.y - s->a.y);
            // k is distance times edge length, so k * |k| / dd is the squared distance with its
            // side kept. A point 3 to the left of an edge of length 2 gives k = -6 and e = -36 / 4
            // = -9.
            const double e = k * std::fabs(k) / dd;
            if (std::fabs(e) < std::fabs(best)) {
                best = e;
                nearest = nullptr;
            }
        }
    }
    if (nearest) {
        // At a vertex no single edge decides the side. If the contour turns right there, the
        // vertex is reflex and a point nearest to it lies inside. The first segment's predecessor
        // is the last one of the list.
        const Otrezok* prev = seg(nearest->prev ? nearest->prev : c.last);
        if ((nearest->a - prev->a) % (nearest->b - nearest->a) < 0)
            best = -best;
    }
    return best;
}

// Moves the segments of s, from its current item on, into q, removing stretches that run along a
// segment of q in the opposite direction. Callers must set s.current first. While q has no current
// item, segments are taken over without a check.
void addCancelling(OList& q, OList& s)
{
    while (s.current) {
        Otrezok* p = s.cur();
        if (zeroLength(*p)) {
            s.deleteCurrent();
            continue;
        }
        if (!q.current) {
            s.moveCurrentToEnd(q);
            continue;
        }
        Vector2 u = p->b - p->a;
        u.normalize();
        const double c = u.x * p->a.y - u.y * p->a.x, pa = u * p->a, pb = u * p->b;
        auto onLine = [&](const Vector2& x) { return std::fabs(u.x * x.y - u.y * x.x - c) < cMatch; };
        OList t1, t2;
        for (q.toFirst(); q.current;) {
            Otrezok* e = q.cur();
            const double ea = u * e->a, eb = u * e->b;
            // Picks segments on p's line that run against p and overlap it by more than a point.
            if (onLine(e->a) && onLine(e->b) && eb < ea && eb < pb && pa < ea) {
                const bool wasLast = e == q.last;
                q.moveCurrentAfter(t2);
                if (wasLast)
                    break;
            } else {
                q.toNext();
            }
        }
        q.toLast();
        s.moveCurrentToEnd(t1);
        while (t2.current) {
            Otrezok* t = t2.cur();
            const double st = u * t->a, sb = u * t->b;
            Otrezok* w = nullptr;
            for (SL::KelpItem* it = t1.first; it; it = it->next)
                if (u * seg(it)->a < st && u * seg(it)->b > sb) {
                    w = seg(it);
                    break;
                }
            if (!w) {
                t2.moveCurrentAfter(q);
                continue;
            }
            const double oldWb = u * w->b;
            // Swapping the ends removes the common stretch. With w = 0 to 10 and t = 6 to 4, w
            // becomes 0 to 4 and t becomes 6 to 10. A remainder that now runs the other way
            // changes lists, so t1 keeps those along p and t2 those against it; st, sb and oldWb
            // hold the positions from before the swap.
            std::swap(w->b, t->b);
            if (zeroLength(*w))
                deleteItem(t1, w);
            else if (sb < u * w->a)
                moveToEnd(t1, w, t2);
            t2.current = t;
            if (zeroLength(*t))
                t2.deleteCurrent();
            else if (st < oldWb)
                t2.moveCurrentToEnd(t1);
        }
        SL::KelpItem* t1Current = t1.current;
        for (t1.toFirst(); t1.current;)
            t1.moveCurrentAfter(q);
        if (t1Current)
            q.current = t1Current;
    }
}

// Takes one chain out of S into Z, growing it at both ends. An open chain of two or more segments
// is closed with an extra one, lone segments that find no neighbour are discarded, and Z ends up
// empty when S runs out.
void extractContour(OList& S, OList& Z)
{
    Z.clear();
    for (;;) {
        if (!S.first)
            return;
        S.toFirst();
        S.moveCurrentToEnd(Z);
        Vector2 s = Z.top()->a, e = Z.top()->b;
        bool closed = false;
        S.toFirst();
        while (S.current) {
            Otrezok* g = S.cur();
            if (matches(g->a, e)) {
                // Copying the chain's end over the nearly equal point makes neighbours meet
                // exactly and keeps small gaps from adding up.
                g->a = e;
                e = g->b;
                S.moveCurrentToEnd(Z);
                if (matches(e, s)) {
                    closed = true;
                    break;
                }
                // A segment passed over earlier may fit the new end, so the search starts again.
                S.toFirst();
                continue;
            }
            if (matches(g->b, s)) {
                g->b = s;
                s = g->a;
                Z.toFirst();
                S.moveCurrentBefore(Z);
                S.toFirst();
                continue;
            }
            // The whole of S was tried without a fit. A chain of two or more is finished; a single
            // segment is dropped and the last one of S becomes the new start.
            if (g == S.last) {
                if (Z.count >= 2)
                    break;
                Z.clear();
                S.moveCurrentToEnd(Z);
                s = g->a;
                e = g->b;
                S.toFirst();
                continue;
            }
            S.toNext();
        }
        (void)closed;
        if (matches(e, s)) {
            Z.bottom()->b = s;
            return;
        }
        if (Z.count >= 2) {
            Z.append(new Otrezok(e, s));
            return;
        }
        Z.clear();
    }
}

// Collects the points where C crosses the line f = 0, sorted along (X, Y), and pairs them into
// chords. C must be chained and closed, since the value at one segment's end is reused for the
// next one's start, and out should start empty.
void lineChords(const OList& C, double X, double Y, double Z, OList& out)
{
    if (!C.first)
        return;
    auto f = [&](const Vector2& p) { return X * p.y - Y * p.x + Z; };
    const Vector2 dir(X, Y);
    double fa = f(seg(C.first)->a);
    for (SL::KelpItem* it = C.first; it; it = it->next) {
        const Otrezok* s = seg(it);
        const double fb = f(s->b);
        bool hit = false;
        Vector2 x;
        // An end on the line counts only if the other end is on the positive, left side. A contour
        // passing through the line at a vertex is thus counted once, and one touching it there
        // twice or not at all, which keeps the count even. Edges lying on the line add nothing
        // themselves; their neighbours decide, so an edge running with the line yields a chord and
        // one running against it does not.
        if ((fa > cMatch && fb > cMatch) || (fa < -cMatch && fb < -cMatch)) {
        } else if (std::fabs(fa) < cMatch) {
            if (!(std::fabs(fb) < cMatch || fa > fb)) {
                hit = true;
                x = s->a;
            }
        } else if (std::fabs(fb) < cMatch) {
            if (!(fa < fb)) {
                hit = true;
                x = s->b;
            }
        } else {
            hit = true;
            // The signs differ here, so the divisor is not zero: fa = 1 and fb = -3 put the point
            // a quarter of the way along.
            x = s->a + (s->b - s->a) * (fa / (fa - fb));
        }
        if (hit) {
            Otrezok* point = new Otrezok(x, x);
            SL::KelpItem* before = nullptr;
            for (SL::KelpItem* e = out.first; e; e = e->next)
                if ((x - seg(e)->a) * dir < 0) {
                    before = e;
                    break;
                }
            if (before) {
                out.current = before;
                out.insertBeforeCurrent(point);
            } else {
                out.toLast();
                out.insertAfterCurrent(point);
            }
        }
        fa = fb;
    }
    // Points 0, 1, 2, 3 become chords 0-1 and 2-3. Deleting the partner makes it->next the start
    // of the next pair.
    for (SL::KelpItem* it = out.first; it && it->next; it = it->next) {
        SL::KelpItem* partner = it->next;
        seg(it)->b = seg(partner)->a;
        deleteItem(out, partner);
    }
}

// Appends to out the parts of s inside C, directed like s. The early return also avoids dividing
// by a zero length.
void clipSegment(const OList& C, const Segment2& s, OList& out)
{
    const Vector2 d = s.b - s.a;
    if (std::fabs(d.x) < cMatch && std::fabs(d.y) < cMatch)
        return;
    const Vector2 u = d / d.length();
    OList chords;
    // With u of unit length and this constant term, the line runs through s and f is a true
    // distance, as the tolerance in lineChords expects.
    lineChords(C, u.x, u.y, u.y * s.a.x - u.x * s.a.y, chords);
    const double h = u * s.a, o = u * s.b;
    for (chords.toFirst(); chords.current;) {
        Otrezok* q = chords.cur();
        if (h <= u * q->b && o >= u * q->a) {
            // Ends are taken from s itself rather than computed, so they still match the
            // neighbouring edges. For s from 2 to 5 and a chord from 0 to 4, the part 2 to 4
            // remains.
            if (h > u * q->a)
                q->a = s.a;
            if (o < u * q->b)
                q->b = s.b;
            if (!zeroLength(*q)) {
                chords.moveCurrentAfter(out);
                continue;
            }
        }
        chords.deleteCurrent();
    }
}

// Gathers the parts of c1 inside c2 and of c2 inside c1, as unchained segments. out is cleared
// first, so it must not be one of the inputs.
void intersectContours(const OList& c1, const OList& c2, OList& out)
{
    out.clear();
    if (!c1.first || !c2.first)
        return;
    auto clipAll = [](const OList& a, const OList& b, OList& into) {
        // Start points suffice for the box because in a closed contour each end is another
        // segment's start.
        Vector2 lo = seg(b.first)->a, hi = lo;
        for (SL::KelpItem* it = b.first; it; it = it->next) {
            const Vector2& p = seg(it)->a;
            lo = Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
        for (SL::KelpItem* it = a.first; it; it = it->next) {
            const Otrezok* s = seg(it);
            if ((s->a.x < lo.x && s->b.x < lo.x) || (s->a.x > hi.x && s->b.x > hi.x) ||
                (s->a.y < lo.y && s->b.y < lo.y) || (s->a.y > hi.y && s->b.y > hi.y))
                continue;
            clipSegment(b, *s, into);
        }
    };
    OList l1, l2;
    clipAll(c1, c2, l1);
    clipAll(c2, c1, l2);
    OList* merged = &l2;
    if (l1.first) {
        merged = &l1;
        while (l2.first) {
            l2.toFirst();
            Otrezok* p = l2.cur();
            const Vector2 d = p->b - p->a;
            for (SL::KelpItem* it = l1.first; it;) {
                Otrezok* v = seg(it);
                it = it->next;
                // Edges shared in the same direction turn up in both lists. p absorbs the pieces
                // of l1 that overlap or touch it, growing to their union, so the boundary is not
                // doubled; the last condition leaves out pieces running against p.
                if (collinearSegments(*p, *v) && d * p->b >= d * v->a && d * p->a <= d * v->b && d * v->a <= d * v->b) {
                    if (d * p->a > d * v->a)
                        p->a = v->a;
                    if (d * p->b < d * v->b)
                        p->b = v->b;
                    deleteItem(l1, v);
                }
            }
            l1.toLast();
            l2.moveCurrentToEnd(l1);
        }
    }
    while (merged->current) {
        Otrezok* p = merged->cur();
        Otrezok* twin = nullptr;
        // A segment and its exact reverse enclose nothing, so both are dropped.
        for (SL::KelpItem* it = out.first; it; it = it->next)
            if (matches(seg(it)->a, p->b) && matches(seg(it)->b, p->a)) {
                twin = seg(it);
                break;
            }
        if (twin) {
            deleteItem(out, twin);
            merged->deleteCurrent();
        } else {
            merged->moveCurrentToEnd(out);
        }
    }
}

// Reverses the ends of each segment and the order of the list together, so a chained contour stays
// chained. next is saved because the swap turns it->next into the previous item.
void reverseList(OList& list)
{
    for (SL::KelpItem* it = list.first; it;) {
        SL::KelpItem* next = it->next;
        std::swap(seg(it)->a, seg(it)->b);
        std::swap(it->prev, it->next);
        it = next;
    }
    std::swap(list.first, list.last);
}

// The reversed intersection runs against c1 where they share an edge. If c1's edge goes 0 to 4 and
// the intersection covers 2 to 4, the reversed 4 to 2 cancels and 0 to 2 remains. If c2 lies
// wholly inside c1, its reversed contour stays as a hole.
void subtractContours(const OList& c1, const OList& c2, OList& out)
{
    intersectContours(c1, c2, out);
    if (out.first) {
        reverseList(out);
        OList copy;
        copyInto(c1, copy);
        copy.toFirst();
        addCancelling(out, copy);
        return;
    }
    for (SL::KelpItem* it = c1.first; it; it = it->next) {
        Otrezok* s = new Otrezok(seg(it)->a, seg(it)->b);
        s->id = it->id;
        out.insertAfterCurrent(s);
    }
}

// Adds both contours to the reversed intersection, which cancels the parts of each that lie inside
// the other. When the intersection is empty, out stays empty and does not receive the two inputs.
void uniteContours(const OList& c1, const OList& c2, OList& out)
{
    intersectContours(c1, c2, out);
    if (!out.first)
        return;
    reverseList(out);
    for (const OList* c : {&c1, &c2}) {
        OList copy;
        copyInto(*c, copy);
        copy.toFirst();
        addCancelling(out, copy);
    }
}

void resizeList(OList& list, unsigned n)
{
    while (unsigned(list.count) > n)
        deleteItem(list, list.last);
    while (unsigned(list.count) < n)
        list.append(new Otrezok());
}

// Opens outer contour l1 at r and hole l2 at m and connects them by two bridges, P0-Q1 and P1-Q0.
// l1 then runs round the hole as well, while l2 is left with the piece cut out between r and m, or
// empty. r must belong to l1 and m to l2.
void joinHole(OList& l1, OList& l2, Otrezok* r, Otrezok* m)
{
    // Rotate the hole so that m comes first.
    for (int k = 0; l2.first != m && k < l2.count; ++k) {
        l2.toFirst();
        l2.moveCurrentToEnd(l2);
    }
    const Vector2 P0 = r->a, P1 = r->b, Q0 = m->a, Q1 = m->b;
    const bool startMeets = P0 == Q1, endMeets = P1 == Q0;
    // Moves the items of l2 from `from` on, in order, before or after r.
    auto splice = [&](SL::KelpItem* from, bool beforeR) {
        // Resetting current to r after each move puts the next item directly before r, behind
        // those already moved.
        l1.current = r;
        for (SL::KelpItem* it = from; it;) {
            SL::KelpItem* next = it->next;
            l2.current = it;
            if (beforeR) {
                l2.moveCurrentBefore(l1);
                l1.current = r;
            } else {
                l2.moveCurrentAfter(l1);
            }
            it = next;
        }
    };
    // m is r reversed: both edges vanish and the rest of the hole takes their place, leaving no
    // piece over.
    if (startMeets && endMeets) {
        splice(m->next, true);
        l2.clear();
        deleteItem(l1, r);
    } else if (startMeets) {
        // One bridge has no length, so the piece is a triangle: m itself, Q1-P1 and P1-Q0. The
        // next case mirrors it at the other end of r.
        splice(m->next, true);
        r->a = Q0;
        l2.append(new Otrezok(Q1, P1));
        l2.append(new Otrezok(P1, Q0));
    } else if (endMeets) {
        splice(m->next, false);
        r->b = Q1;
        l2.append(new Otrezok(Q1, P0));
        l2.append(new Otrezok(P0, Q0));
    } else {
        // All hole segments move to l1, with m and r turned into the bridges P0-Q1 and Q0-P1. The
        // piece is the quadrilateral P1, Q0, Q1, P0.
        splice(m, true);
        m->a = P0;
        m->b = Q1;
        r->a = Q0;
        l2.append(new Otrezok(P1, Q0));
        l2.append(new Otrezok(Q0, Q1));
        l2.append(new Otrezok(Q1, P0));
        l2.append(new Otrezok(P0, P1));
    }
    l1.toLast();
    l2.toLast();
}

// Consumes source. Chains of fewer than three segments are dropped, and a hole that lies within no
// outer contour does not reach out.
void buildFaceContours(ZOListList& out, OList& source)
{
    ZOListList outer, holes, assigned;
    while (source.first) {
        ZOList* z = new ZOList;
        extractContour(source, *z);
        if (z->count < 3) {
            delete z;
            continue;
        }
        (doubledArea(*z) > 0 ? outer : holes).append(z);
    }
    outer.toLast();
    while (outer.current) {
        ZOList* o = outer.cur();
        for (holes.toFirst(); holes.current;) {
            const ZOList* h = holes.cur();
            bool positive = false, negative = false;
            for (SL::KelpItem* it = h->first; it; it = it->next) {
                const double d = signedDistanceSquared(*o, seg(it)->a);
                positive |= d > 0;
                negative |= d < 0;
            }
            // Vertices on the outline give 0 and are allowed, but at least one must lie strictly
            // inside. The hole goes to the first outer contour visited that passes.
            if (!positive && negative)
                holes.moveCurrentToEnd(assigned);
            else
                holes.toNext();
        }
        while (assigned.first) {
            double best = 1e300;
            ZOList* bh = nullptr;
            Otrezok *bm = nullptr, *br = nullptr;
            for (SL::KelpItem* hi = assigned.first; hi; hi = hi->next) {
                ZOList* h = static_cast<ZOList*>(hi);
                for (SL::KelpItem* mi = h->first; mi; mi = mi->next)
                    for (SL::KelpItem* ri = o->first; ri; ri = ri->next) {
                        // Sum of the squared lengths of the two bridges, 0 when the edges coincide
                        // in opposite directions. The search is repeated after each join because o
                        // then contains the joined hole's edges, to which the next hole may be
                        // nearer.
                        const double d = (seg(ri)->b - seg(mi)->a).qmod() + (seg(ri)->a - seg(mi)->b).qmod();
                        if (d < best) {
                            best = d;
                            bh = h;
                            bm = seg(mi);
                            br = seg(ri);
                        }
                    }
            }
            if (!bh)
                break;
            joinHole(*o, *bh, br, bm);
            // What joinHole left in bh is either nothing or a triangle or quadrilateral, which
            // becomes a face of its own.
            if (bh->count < 3)
                deleteItem(assigned, bh);
            else
                moveToEnd(assigned, bh, out);
        }
        assigned.clear();
        outer.moveCurrentToEnd(out);
    }
}
