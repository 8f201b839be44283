// The linked solid: items, the box, the cut by a plane and the conversion back into an
// indexed polyhedron. The clean-up passes live in SolidCleanup.cpp, the outline in
// SolidOutline.cpp.
#include "FacetMath/solids/VertList.h"

#include "SolidLinks.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

using vel::Plane3;
using vel::Vector3;

// An incidence knows its direction only from its address inside the bone: incidence1 runs a to b
// for side1, incidence2 runs b to a for side2. A copy held outside the bone would therefore read
// as the second one.
bool BonePtr::isFirst() const { return this == &bone->incidence1; }
Vert* BonePtr::start() const { return isFirst() ? bone->a : bone->b; }
Vert* BonePtr::end() const { return isFirst() ? bone->b : bone->a; }
Side* BonePtr::owner() const { return isFirst() ? bone->side1 : bone->side2; }
Side* BonePtr::across() const { return isFirst() ? bone->side2 : bone->side1; }
// The owner is stored in the bone, so changing it here also changes what across() of the twin
// incidence returns.
void BonePtr::setOwner(Side* s) { (isFirst() ? bone->side1 : bone->side2) = s; }

Bone::Bone()
{
    incidence1.bone = this;
    incidence2.bone = this;
}
Bone::~Bone() = default;

// Half the sum of the cross products start % end, measured along the plane's norm. The result is
// signed: positive when the loop runs counter-clockwise about norm. The unit square 0,0 - 1,0 -
// 1,1 - 0,1 sums to 0 + 1 + 1 + 0 = 2 and gives 1.
double Side::area() const
{
    if (count < 3)
        return 0;
    Vector3 sum(0, 0, 0);
    for (const SL::KelpItem* i = first; i; i = i->next) {
        const BonePtr* p = static_cast<const BonePtr*>(i);
        sum += p->start()->position % p->end()->position;
    }
    return 0.5 * (sum * plane.norm);
}

VertList::~VertList()
{
    // Sides go before the bones because their lists run through incidences stored inside the
    // bones.
    sides.clear();
    bones.clear();
    verts.clear();
}

void VertList::clear()
{
    // Side lists borrow the incidences of the bones: they are forgotten first so that
    // no list points at a deleted bone.
    for (SL::KelpItem* s = sides.first; s; s = s->next)
        static_cast<Side*>(s)->init();
    verts.clear();
    bones.clear();
    sides.clear();
}

namespace solidlinks {

// The item must already be in this very list: it is made current without a check, and the list's
// former position is lost.
SL::KelpItem* takeOut(SL::KelpList& list, SL::KelpItem* item)
{
    list.current = item;
    return list.removeCurrent();
}

// A reused item gets its id and value reset, so no distance from an earlier cut survives, but its
// position stays stale until the caller sets it.
Vert* newVert(VertList* pool)
{
    if (pool && pool->verts.first) {
        Vert* v = static_cast<Vert*>(takeOut(pool->verts, pool->verts.first));
        v->id = SL::KelpItem::cNoId;
        v->value = 0;
        return v;
    }
    return new Vert();
}

// The owners have to come back null: the bridge edge in cut sets only its two ends and leaves the
// owners to relink.
Bone* newBone(VertList* pool)
{
    if (pool && pool->bones.first) {
        Bone* b = static_cast<Bone*>(takeOut(pool->bones, pool->bones.first));
        b->a = b->b = nullptr;
        b->side1 = b->side2 = nullptr;
        b->id = SL::KelpItem::cNoId;
        return b;
    }
    return new Bone();
}

// plane is not reset on a reused side, so each caller has to assign it.
Side* newSide(VertList* pool)
{
    if (pool && pool->sides.first) {
        Side* s = static_cast<Side*>(takeOut(pool->sides, pool->sides.first));
        s->init();
        s->isCut = 0;
        s->id = SL::KelpItem::cNoId;
        return s;
    }
    return new Side();
}

// This snapshot lets callers reorder or replace incidences and then hand them to relink, which
// forgets the list before it appends.
std::vector<BonePtr*> incidences(const Side* s)
{
    std::vector<BonePtr*> v;
    v.reserve(std::size_t(s->count));
    for (SL::KelpItem* i = s->first; i; i = i->next)
        v.push_back(static_cast<BonePtr*>(i));
    return v;
}

// An incidence in the loop must not still be linked into another side's list, since it is appended
// without being taken out of there first.
void relink(Side* s, const std::vector<BonePtr*>& loop)
{
    s->init();
    for (BonePtr* p : loop) {
        s->append(p);
        p->setOwner(s);
    }
    s->current = s->first;
}

void detach(BonePtr* p)
{
    Side* s = p->owner();
    if (s)
        takeOut(*s, p);
    p->setOwner(nullptr);
}

// Both incidences leave their sides before the bone goes, otherwise a side's list would still run
// through a deleted or pooled bone.
void dropBone(VertList& solid, Bone* b, VertList* pool)
{
    detach(&b->incidence1);
    detach(&b->incidence2);
    takeOut(solid.bones, b);
    if (pool)
        pool->bones.append(b);
    else
        delete b;
}

// The incidences are forgotten but their bones are not told, so a bone that still names this side
// would keep the pointer. cut calls this only for sides with an empty list or once no bone is
// left.
void dropSide(VertList& solid, Side* s, VertList* pool)
{
    s->init();
    takeOut(solid.sides, s);
    if (pool)
        pool->sides.append(s);
    else
        delete s;
}

// Does not look for bones ending at v; cut has dropped or re-ended such bones before it gets here.
void dropVert(VertList& solid, Vert* v, VertList* pool)
{
    takeOut(solid.verts, v);
    if (pool)
        pool->verts.append(v);
    else
        delete v;
}

std::vector<std::vector<BonePtr*>> chainLoops(const std::vector<BonePtr*>& all)
{
    std::vector<std::vector<BonePtr*>> loops;
    std::vector<char> used(all.size(), 0);
    std::unordered_multimap<const Vert*, std::size_t> byStart;
    for (std::size_t i = 0; i < all.size(); ++i)
        byStart.emplace(all[i]->start(), i);
    // Each unused incidence opens a chain that grows until it returns to the vertex where it
    // began. For A-B, C-A, B-C the order taken is 0, 2, 1, which makes one loop. Passing twice
    // through some other vertex does not close the chain.
    for (std::size_t s = 0; s < all.size(); ++s) {
        if (used[s])
            continue;
        std::vector<BonePtr*> loop;
        std::size_t at = s;
        while (true) {
            used[at] = 1;
            loop.push_back(all[at]);
            const Vert* e = all[at]->end();
            if (e == all[s]->start())
                break;
            // Prefer the incidence that follows in the list order: it keeps the old loop.
            std::size_t next = all.size();
            if (at + 1 < all.size() && !used[at + 1] && all[at + 1]->start() == e)
                next = at + 1;
            // Taking the lowest unused index makes the result independent of the order in which
            // the hash map lists equal keys.
            if (next == all.size()) {
                auto range = byStart.equal_range(e);
                for (auto it = range.first; it != range.second; ++it)
                    if (!used[it->second] && (next == all.size() || it->second < next))
                        next = it->second;
            }
            if (next == all.size())
                break;  // an open chain: kept as it is
            at = next;
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace solidlinks

using namespace solidlinks;

void VertList::box(double a, double b, double c)
{
    clear();
    // Written as negated comparisons so that a NaN extent is refused too; the solid is then left
    // empty.
    if (!(a > 0) || !(b > 0) || !(c > 0))
        return;
    Vert* v[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: 4 for x, 2 for y, 1 for z. Vertex 5 is (a, -b, c).
        v[i] = new Vert(Vector3((i & 4) ? a : -a, (i & 2) ? b : -b, (i & 1) ? c : -c));
        verts.append(v[i]);
    }
    // Loops counter-clockwise seen from outside, in the order -x, -y, -z, +x, +y, +z.
    static const int loops[6][4] = {{0, 1, 3, 2}, {0, 4, 5, 1}, {0, 2, 6, 4}, {4, 6, 7, 5}, {2, 3, 7, 6}, {1, 5, 7, 3}};
    // A plane holds the points with norm * p + dist = 0, hence the negative distances: for +x, 1 *
    // a + (-a) = 0.
    const Plane3 planes[6] = {Plane3(Vector3(-1, 0, 0), -a), Plane3(Vector3(0, -1, 0), -b),
                              Plane3(Vector3(0, 0, -1), -c), Plane3(Vector3(1, 0, 0), -a),
                              Plane3(Vector3(0, 1, 0), -b),  Plane3(Vector3(0, 0, 1), -c)};
    // Edges seen from one face so far, keyed by from * 8 + to. The neighbouring face runs the same
    // edge backwards: face 0 stores 0-1 under key 1, and face 1, going 1-0, looks up 0 * 8 + 1 and
    // takes the edge's second incidence.
    std::unordered_map<int, Bone*> pending;
    for (int f = 0; f < 6; ++f) {
        Side* s = new Side();
        s->id = f;
        s->plane = planes[f];
        sides.append(s);
        for (int k = 0; k < 4; ++k) {
            const int from = loops[f][k], to = loops[f][(k + 1) % 4];
            auto found = pending.find(to * 8 + from);
            if (found != pending.end()) {
                found->second->side2 = s;
                s->append(&found->second->incidence2);
                pending.erase(found);
            } else {
                Bone* e = new Bone();
                e->a = v[from];
                e->b = v[to];
                e->side1 = s;
                s->append(&e->incidence1);
                bones.append(e);
                pending.emplace(from * 8 + to, e);
            }
        }
        s->current = s->first;
    }
}

namespace {

// A break the cut left in a side's loop: one incidence ends at exit, the following one starts at
// entry. The new edges run from an exit to an entry, though not necessarily of the same gap.
struct Gap {
    Vert* exit;
    Vert* entry;
    std::size_t after;  // index of the incidence that ends at exit
};

// Signed distance of q from a closed loop in the plane frame: negative inside.
double loopDistance(const std::vector<BonePtr*>& loop, const Vector3& q, const Vector3& u, const Vector3& w)
{
    const double qx = u * q, qy = w * q;
    double best = 1e300;
    bool inside = false;
    for (BonePtr* p : loop) {
        const double ax = u * p->start()->position, ay = w * p->start()->position;
        const double bx = u * p->end()->position, by = w * p->end()->position;
        // Counts crossings of a ray towards larger x. The strict test on both ends counts a vertex
        // at the ray's height once for a loop passing through it, and skips level edges, so by -
        // ay is never 0 in the division.
        if ((ay > qy) != (by > qy) && qx < ax + (qy - ay) * (bx - ax) / (by - ay))
            inside = !inside;
        const double dx = bx - ax, dy = by - ay, L = dx * dx + dy * dy;
        // An edge without length is measured from its start point.
        double t = L > 0 ? ((qx - ax) * dx + (qy - ay) * dy) / L : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(ax + t * dx - qx, ay + t * dy - qy));
    }
    return inside ? -best : best;
}

// The sum of Side::area for a chain not yet linked to a side. Cut faces and their holes run in
// opposite senses, so a hole comes out negative.
double loopArea(const std::vector<BonePtr*>& loop, const Vector3& n)
{
    Vector3 sum(0, 0, 0);
    for (BonePtr* p : loop)
        sum += p->start()->position % p->end()->position;
    return 0.5 * (sum * n);
}

// Relinks the loops of one side: the first stays, every further one becomes a new
// side with the same plane and number at the front of the side list.
void distributeLoops(VertList& solid, Side* s, std::vector<std::vector<BonePtr*>>& loops, VertList* pool)
{
    // Relinking the first loop empties the side's list, which frees the incidences of the further
    // loops for their new sides.
    relink(s, loops[0]);
    for (std::size_t k = 1; k < loops.size(); ++k) {
        Side* t = newSide(pool);
        t->plane = s->plane;
        t->id = s->id;
        relink(t, loops[k]);
        solid.sides.current = solid.sides.first;
        solid.sides.insertBeforeCurrent(t);
    }
}

}  // namespace

// Keeps the part where norm * p + dist <= 0. Vertexes are classed first, then edges are shortened
// or dropped, outside vertexes removed, the opened sides closed along the cut line, and last the
// new edges are chained into faces on the plane. Each stage relies on the one before. Without a
// pool the dropped items are deleted.
void VertList::cut(const Plane3& plane, VertList* pool)
{
    if (!verts.first)
        return;
    Vector3 n = plane.norm;
    double d = plane.dist;
    if (n.x == 0 && n.y == 0 && n.z == 0)
        return;
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // k is the axis with the largest component; x wins its ties, z wins over an equal y. Dividing
    // by the absolute value makes that component 1 or -1 without swapping the sides of the plane:
    // (0, -2, 1) with d = 4 becomes (0, -1, 0.5) with d = 2.
    const int k = (ay > az && ay > ax) ? 1 : (az >= ay && az > ax) ? 2 : 0;
    const double nk = k == 0 ? n.x : k == 1 ? n.y : n.z;
    n /= std::fabs(nk);
    d /= std::fabs(nk);
    for (SL::KelpItem* i = verts.first; i; i = i->next) {
        Vert* v = static_cast<Vert*>(i);
        // Scaled by the dominant component, so not a true distance; the sign and the ratio between
        // two ends are what the steps below use.
        v->value = n * v->position + d;
    }
    for (SL::KelpItem* i = sides.first; i; i = i->next)
        static_cast<Side*>(i)->isCut = 0;

    auto flag = [](Bone* e) {
        if (e->side1)
            e->side1->isCut = 1;
        if (e->side2)
            e->side2->isCut = 1;
    };
    for (SL::KelpItem* i = bones.first; i;) {
        Bone* e = static_cast<Bone*>(i);
        // Advances before the bone may be dropped, as its link is not usable afterwards.
        i = i->next;
        const double va = e->a->value, vb = e->b->value;
        // Bones with one end inside and the other inside or on the plane stay untouched. A bone
        // lying wholly in the plane (0, 0) does not pass: it is dropped, and its sides are closed
        // again by a new edge that can also border the cut face.
        if ((va < 0 && vb <= 0) || (va <= 0 && vb < 0))
            continue;
        flag(e);
        if ((va < 0 && vb > 0) || (va > 0 && vb < 0)) {
            const Vector3& pa = e->a->position;
            const Vector3& pb = e->b->position;
            // Weights each end by the other's distance: with va = -1 and vb = 3 this is (3 * pa +
            // pb) / 4, a quarter of the way from a.
            Vector3 c = (pa * vb - pb * va) / (vb - va);
            // The coordinate along the dominant axis from the plane, so the point lies on it.
            const double* nn = &n.x;
            double* cc = &c.x;
            double rest = d;
            for (int j = 0; j < 3; ++j)
                if (j != k)
                    rest += nn[j] * cc[j];
            cc[k] = -rest / nn[k];
            Vert* inside = va < 0 ? e->a : e->b;
            // When rounding puts the cut point on the inside vertex, the shortened bone would have
            // no length. It is dropped instead, and the inside vertex itself becomes the end of
            // the gap.
            if (c != inside->position) {
                Vert* v = newVert(pool);
                v->position = c;
                // The zero keeps the new vertex through the removal of outside vertexes below.
                // Both incidences read their ends from the bone, so the two sides share this
                // vertex.
                v->value = 0;
                v->id = 0;
                verts.append(v);
                (va < 0 ? e->b : e->a) = v;
                continue;
            }
        }
        dropBone(*this, e, pool);
    }
    for (SL::KelpItem* i = verts.first; i;) {
        Vert* v = static_cast<Vert*>(i);
        i = i->next;
        if (v->value > 0)
            dropVert(*this, v, pool);
    }
    // No bone survived, so nothing lies inside the plane and the solid ends up empty.
    if (!bones.first) {
        for (SL::KelpItem* i = sides.first; i;) {
            Side* s = static_cast<Side*>(i);
            i = i->next;
            dropSide(*this, s, pool);
        }
        while (verts.first)
            dropVert(*this, static_cast<Vert*>(verts.first), pool);
        return;
    }

    // Re-close the flagged sides along the cut line.
    std::vector<BonePtr*> capEdges;
    // Collected up front because the loop below drops sides and inserts new ones into the same
    // list; the inserted ones are closed already.
    std::vector<Side*> flagged;
    for (SL::KelpItem* i = sides.first; i; i = i->next)
        if (static_cast<Side*>(i)->isCut)
            flagged.push_back(static_cast<Side*>(i));
    for (Side* s : flagged) {
        if (!s->first) {
            dropSide(*this, s, pool);
            continue;
        }
        std::vector<BonePtr*> loop = incidences(s);
        std::vector<Gap> gaps;
        for (std::size_t j = 0; j < loop.size(); ++j) {
            Vert* e = loop[j]->end();
            // The modulo also checks the step from the last incidence to the first. A side left
            // with a single incidence is compared with itself and yields one gap.
            Vert* st = loop[(j + 1) % loop.size()]->start();
            if (e != st)
                gaps.push_back(Gap{e, st, j});
        }
        if (gaps.empty())
            continue;
        // Direction of the cut line in which the closing edges of this side run, given loops
        // counter-clockwise about the side's norm.
        const Vector3 dir = s->plane.norm % n;
        std::vector<std::size_t> exits(gaps.size()), entries(gaps.size());
        for (std::size_t j = 0; j < gaps.size(); ++j)
            exits[j] = entries[j] = j;
        // Pairs the j-th exit with the j-th entry along the line, not those of one gap. If a
        // U-shaped face loses its bend, the gaps may read 0 to 4 and 3 to 1; sorting gives the
        // edges 0-1 and 3-4, one for each remaining prong.
        std::stable_sort(exits.begin(), exits.end(), [&](std::size_t x, std::size_t y) {
            return gaps[x].exit->position * dir < gaps[y].exit->position * dir;
        });
        std::stable_sort(entries.begin(), entries.end(), [&](std::size_t x, std::size_t y) {
            return gaps[x].entry->position * dir < gaps[y].entry->position * dir;
        });
        std::vector<BonePtr*> closing(loop.size(), nullptr);
        for (std::size_t j = 0; j < gaps.size(); ++j) {
            Bone* e = newBone(pool);
            e->a = gaps[exits[j]].exit;
            e->b = gaps[entries[j]].entry;
            e->side1 = s;
            e->side2 = nullptr;
            bones.append(e);
            // Filed under the incidence that ends at the exit, so that the merged list has the new
            // edge right behind it, where chainLoops looks first.
            closing[gaps[exits[j]].after] = &e->incidence1;
            // The second incidence runs the other way and belongs to the face in the cutting
            // plane; its owner stays null until that face is linked.
            capEdges.push_back(&e->incidence2);
        }
        std::vector<BonePtr*> all;
        for (std::size_t j = 0; j < loop.size(); ++j) {
            all.push_back(loop[j]);
            if (closing[j])
                all.push_back(closing[j]);
        }
        std::vector<std::vector<BonePtr*>> loops = chainLoops(all);
        distributeLoops(*this, s, loops, pool);
    }

    // The new faces in the cutting plane.
    if (capEdges.empty())
        return;
    std::vector<std::vector<BonePtr*>> loops = chainLoops(capEdges);
    // Norm and distance are divided by the same length, so this is the given plane with a unit
    // norm.
    const Vector3 unit = plane.norm / plane.norm.length();
    const Plane3 capPlane(unit, plane.dist / plane.norm.length());
    std::vector<std::vector<BonePtr*>> outer, holes;
    for (auto& loop : loops) {
        if (loop.size() == 2 && loop[0]->end() == loop[1]->start() && loop[1]->end() == loop[0]->start()) {
            // Two edges between the same points: one edge between the two cut faces.
            Bone* keep = loop[0]->bone;
            Bone* gone = loop[1]->bone;
            Side* other = gone->side1;
            // gone's first incidence runs the same way as keep's second one, so the latter can
            // take its place in the loop. Relinking then makes the other face side2 of keep, and
            // only the bone list still has to let go of gone.
            std::vector<BonePtr*> otherLoop = incidences(other);
            for (BonePtr*& p : otherLoop)
                if (p == &gone->incidence1)
                    p = &keep->incidence2;
            gone->side1 = nullptr;
            relink(other, otherLoop);
            takeOut(bones, gone);
            if (pool)
                pool->bones.append(gone);
            else
                delete gone;
            continue;
        }
        if (loop.size() < 2)
            continue;
        (loopArea(loop, unit) < 0 ? holes : outer).push_back(std::move(loop));
    }
    // Smallest outer loop first, so that a hole inside nested loops goes to the tightest one
    // around it.
    std::stable_sort(outer.begin(), outer.end(),
                     [&](const auto& x, const auto& y) { return loopArea(x, unit) < loopArea(y, unit); });
    std::stable_sort(holes.begin(), holes.end(),
                     [&](const auto& x, const auto& y) { return loopArea(x, unit) > loopArea(y, unit); });
    Vector3 u, w;
    planeAxes(unit, u, w);
    for (auto& hole : holes) {
        const double holeArea = -loopArea(hole, unit);
        for (auto& o : outer) {
            // One vertex of the hole decides, which suffices as long as loops do not cross. A
            // vertex exactly on the outer loop gives 0 and counts as not inside.
            if (loopArea(o, unit) < holeArea || loopDistance(o, hole[0]->start()->position, u, w) >= 0)
                continue;
            // Bridge the hole to the outer loop with two edges running both ways, from the
            // hole's vertex nearest to an edge of the outer loop (the first of equal ones)
            // to the nearer end of that edge (its start when both are as near).
            std::size_t bi = 0, bj = 0;
            double best = 1e300;
            for (std::size_t j = 0; j < hole.size(); ++j) {
                const Vector3& p = hole[j]->start()->position;
                for (std::size_t i = 0; i < o.size(); ++i) {
                    const Vector3 &a = o[i]->start()->position, &b = o[i]->end()->position;
                    const Vector3 d = b - a;
                    const double L = d.qmod();
                    const double t = L > 0 ? std::min(1.0, std::max(0.0, ((p - a) * d) / L)) : 0.0;
                    const double q = (a + d * t - p).qmod();
                    if (q < best) {
                        best = q;
                        bj = j;
                        // bi names the incidence that starts at the chosen end: edge i itself for
                        // its start, the next one, wrapping round, for its end.
                        bi = (b - p).qmod() < (a - p).qmod() ? (i + 1) % o.size() : i;
                    }
                }
            }
            Bone* e = newBone(pool);
            e->a = o[bi]->start();
            e->b = hole[bj]->start();
            bones.append(e);
            // The joined loop runs along the outer loop to bi, over the bridge, once round the
            // hole from bj, back over the bridge and on. An outer loop of 4 and a hole of 4 give 4
            // + 4 + 2 = 10 incidences, and the bridge bone has the same side on both sides.
            std::vector<BonePtr*> joined(o.begin(), o.begin() + long(bi));
            joined.push_back(&e->incidence1);
            for (std::size_t j = 0; j < hole.size(); ++j)
                joined.push_back(hole[(bj + j) % hole.size()]);
            joined.push_back(&e->incidence2);
            joined.insert(joined.end(), o.begin() + long(bi), o.end());
            o.swap(joined);
            hole.clear();
            break;
        }
    }
    // Holes already joined are empty and skipped; a hole that found no outer loop becomes a side
    // of its own.
    for (auto* group : {&outer, &holes})
        for (auto& loop : *group) {
            if (loop.empty())
                continue;
            Side* s = newSide(pool);
            s->plane = capPlane;
            sides.append(s);
            relink(s, loop);
        }
}

// Writes the ids of the solid's vertexes and non-empty sides as it goes: they become the indexes
// that faces and edges refer to, so numbering has to come before both. Earlier ids are lost.
vel::VelPolyhedron& VertList::toPolyhedron(vel::VelPolyhedron& out)
{
    const unsigned nv = unsigned(verts.count), ne = unsigned(bones.count);
    if (out.nVertexes != nv)
        out.resizeVertexes(nv, false);
    if (out.nEdges != ne)
        out.resizeEdges(ne, false);
    unsigned nf = 0;
    for (SL::KelpItem* i = sides.first; i; i = i->next)
        nf += static_cast<Side*>(i)->first != nullptr;
    out.resizeFaces(nf, false);
    unsigned number = 0;
    for (SL::KelpItem* i = verts.first; i; i = i->next, ++number) {
        i->id = number;
        out.vertexes[number] = static_cast<Vert*>(i)->position;
    }
    std::vector<Side*> faceSides;
    faceSides.reserve(nf);
    for (SL::KelpItem* i = sides.first; i; i = i->next) {
        Side* s = static_cast<Side*>(i);
        if (!s->first)
            continue;
        s->id = std::int64_t(faceSides.size());
        faceSides.push_back(s);
    }
    // Start each loop at a vertex that no other edge of the side starts at, so that a
    // face touching itself at a vertex still reads as one loop; a side whose list turns
    // is relinked in the new order.
    std::vector<BonePtr*> loop;
    for (unsigned f = 0; f < nf; ++f) {
        Side* s = faceSides[f];
        vel::Face& face = out.faces[f];
        face.plane = s->plane;
        loop.clear();
        for (SL::KelpItem* j = s->first; j; j = j->next)
            loop.push_back(static_cast<BonePtr*>(j));
        bool turned = false;
        // Starts P, A, P, B turn once into A, P, B, P, as A occurs only once. If every start is
        // repeated, the loop comes full circle after size steps and keeps its order.
        for (std::size_t step = 0; step < loop.size(); ++step) {
            bool shared = false;
            for (std::size_t j = 1; j < loop.size() && !shared; ++j)
                shared = loop[j]->start() == loop[0]->start();
            if (!shared)
                break;
            std::rotate(loop.begin(), loop.begin() + 1, loop.end());
            turned = true;
        }
        if (turned)
            relink(s, loop);
        else
            s->current = s->first;
        face.resize(unsigned(loop.size()), false);
        for (std::size_t j = 0; j < loop.size(); ++j)
            face.index[j] = unsigned(loop[j]->start()->id);
    }
    unsigned e = 0;
    for (const SL::KelpItem* i = bones.first; i; i = i->next, ++e) {
        const Bone* b = static_cast<const Bone*>(i);
        out.edges[e].vertex0 = unsigned(b->a->id);
        out.edges[e].vertex1 = unsigned(b->b->id);
        out.edges[e].face0 = b->side1 && b->side1->first ? unsigned(b->side1->id) : vel::cNoIndex;
        // An edge without a second face repeats the first, so face1 is cNoIndex only when face0 is
        // as well.
        out.edges[e].face1 = b->side2 && b->side2->first ? unsigned(b->side2->id) : out.edges[e].face0;
    }
    return out;
}
