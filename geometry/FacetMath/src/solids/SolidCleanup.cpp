// Clean-up passes of the linked solid: vertexes between two collinear edges, sides of
// one or two edges and slivers, triangles small enough to collapse into a point, and
// triangles lying back to back with a neighbour.
#include "FacetMath/solids/VertList.h"
#include "FacetMath/planar/Extents.h"
#include "FacetMath/solids/Intersect3.h"

#include "SolidLinks.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace solidlinks;
using vel::Vector2;
using vel::Vector3;

namespace {

BonePtr* otherOf(const BonePtr* p) { return p->isFirst() ? &p->bone->incidence2 : &p->bone->incidence1; }

// Puts with into q's place in q's side; with leaves wherever it was listed (its side
// must have been forgotten by the caller).
void substitute(BonePtr* q, BonePtr* with)
{
    Side* s = q->owner();
    if (!s) {
        with->setOwner(nullptr);
        return;
    }
    std::vector<BonePtr*> loop = incidences(s);
    std::replace(loop.begin(), loop.end(), q, with);
    q->setOwner(nullptr);
    relink(s, loop);
}

// Deletes a bone none of whose incidences is listed any more.
void eraseBone(VertList& solid, Bone* b, std::unordered_set<const void*>* gone = nullptr)
{
    b->side1 = b->side2 = nullptr;
    takeOut(solid.bones, b);
    if (gone)
        gone->insert(b);
    delete b;
}

void eraseSide(VertList& solid, Side* s, std::unordered_set<const void*>* gone = nullptr)
{
    if (gone)
        gone->insert(s);
    dropSide(solid, s, nullptr);
}

// A side of two edges: one edge remains, running between the two outer faces.
void dissolveTwoEdgeSide(VertList& solid, Side* s, std::unordered_set<const void*>* gone)
{
    BonePtr* i1 = static_cast<BonePtr*>(s->first);
    BonePtr* i2 = static_cast<BonePtr*>(s->last);
    s->init();
    if (i1->bone == i2->bone) {
        eraseBone(solid, i1->bone, gone);
    } else {
        i1->setOwner(nullptr);
        i2->setOwner(nullptr);
        substitute(otherOf(i2), i1);
        eraseBone(solid, i2->bone, gone);
    }
    eraseSide(solid, s, gone);
}

bool distinctNeighbours(const Side* s, Side* n[3])
{
    const std::vector<BonePtr*> loop = incidences(s);
    for (int k = 0; k < 3; ++k) {
        n[k] = loop[std::size_t(k)]->across();
        if (!n[k] || n[k] == s)
            return false;
    }
    return n[0] != n[1] && n[1] != n[2] && n[0] != n[2];
}

// The bones met at each vertex, kept up to date by the passes that move ends. The
// vertexes' ids are set to their places in the list.
class Incidence {
public:
    explicit Incidence(const VertList& solid) : at(std::size_t(solid.verts.count))
    {
        std::int64_t n = 0;
        for (SL::KelpItem* i = solid.verts.first; i; i = i->next)
            i->id = n++;
        for (const SL::KelpItem* i = solid.bones.first; i; i = i->next) {
            Bone* b = const_cast<Bone*>(static_cast<const Bone*>(i));
            at[std::size_t(b->a->id)].push_back(b);
            if (b->b != b->a)
                at[std::size_t(b->b->id)].push_back(b);
        }
    }
    std::vector<Bone*> bonesAt(Vert* v)
    {
        std::vector<Bone*>& list = at[std::size_t(v->id)];
        std::vector<Bone*> live;
        for (Bone* b : list)
            if (!gone.count(b) && (b->a == v || b->b == v) && std::find(live.begin(), live.end(), b) == live.end())
                live.push_back(b);
        list = live;
        return live;
    }
    void add(Vert* v, Bone* b) { at[std::size_t(v->id)].push_back(b); }

    std::unordered_set<const void*> gone;

private:
    std::vector<std::vector<Bone*>> at;
};

}  // namespace

void VertList::removeDegenerateSides()
{
    for (SL::KelpItem* i = sides.first; i;) {
        Side* s = static_cast<Side*>(i);
        SL::KelpItem* next = i->next;
        if (s->count == 3) {
            std::vector<BonePtr*> loop = incidences(s);
            Side* n[3];
            if (distinctNeighbours(s, n)) {
                // The longest edge; ties go to the edge opposite the first vertex, then the second.
                auto len = [&](std::size_t k) {
                    return (loop[k]->end()->position - loop[k]->start()->position).qmod();
                };
                std::size_t k = 1;
                if (len(2) > len(k))
                    k = 2;
                if (len(0) > len(k))
                    k = 0;
                BonePtr* longest = loop[k];
                BonePtr* after = loop[(k + 1) % 3];
                BonePtr* last = loop[(k + 2) % 3];
                Side* across = longest->across();
                if (std::fabs(across->plane.value(after->end()->position)) <= 1e-9) {
                    s->init();
                    after->setOwner(nullptr);
                    last->setOwner(nullptr);
                    longest->setOwner(nullptr);
                    BonePtr* q = otherOf(longest);
                    std::vector<BonePtr*> other = incidences(across);
                    auto at = std::find(other.begin(), other.end(), q);
                    if (at != other.end()) {
                        at = other.erase(at);
                        other.insert(at, {after, last});
                        q->setOwner(nullptr);
                        relink(across, other);
                        eraseBone(*this, longest->bone);
                        if (next == s)
                            next = s->next;
                        eraseSide(*this, s);
                    } else {
                        relink(s, loop);
                    }
                }
            }
        } else if (s->count == 2) {
            dissolveTwoEdgeSide(*this, s, nullptr);
        } else if (s->count == 1) {
            BonePtr* p = static_cast<BonePtr*>(s->first);
            Side* across = p->across();
            s->init();
            p->setOwner(nullptr);
            detach(otherOf(p));
            eraseBone(*this, p->bone);
            if (across && across != s) {
                if (next == across)
                    next = across->next;
                takeOut(sides, across);
                sides.append(across);
                if (!next)
                    next = across;
            }
            if (next == s)
                next = nullptr;
            eraseSide(*this, s);
        }
        i = next;
    }
    for (SL::KelpItem* i = sides.first; i;) {
        Side* s = static_cast<Side*>(i);
        i = i->next;
        if (!s->first)
            eraseSide(*this, s);
    }
}

void VertList::removeDegreeTwoVertices()
{
    Incidence inc(*this);
    for (SL::KelpItem* i = verts.first; i;) {
        Vert* v = static_cast<Vert*>(i);
        i = i->next;
        std::vector<Bone*> at = inc.bonesAt(v);
        if (at.size() != 2)
            continue;
        Bone* e1 = at[0];
        Bone* e2 = at[1];
        Vert* q = e2->a == v ? e2->b : e2->a;
        Vert* p = e1->a == v ? e1->b : e1->a;
        if (p == q || p == v || q == v)
            continue;
        const bool sameSides =
            (e1->side1 == e2->side1 && e1->side2 == e2->side2) || (e1->side1 == e2->side2 && e1->side2 == e2->side1);
        if (!sameSides)
            continue;
        detach(&e2->incidence1);
        detach(&e2->incidence2);
        (e1->a == v ? e1->a : e1->b) = q;
        inc.add(q, e1);
        Side* faces[2] = {e1->side1, e1->side2};
        eraseBone(*this, e2, &inc.gone);
        dropVert(*this, v, nullptr);
        for (Side* s : faces)
            if (s && !inc.gone.count(s) && s->count == 2)
                dissolveTwoEdgeSide(*this, s, &inc.gone);
    }
    for (SL::KelpItem* i = sides.first; i;) {
        Side* s = static_cast<Side*>(i);
        i = i->next;
        if (!s->first)
            eraseSide(*this, s);
    }
    for (SL::KelpItem* i = verts.first; i;) {
        Vert* v = static_cast<Vert*>(i);
        i = i->next;
        if (inc.bonesAt(v).empty())
            dropVert(*this, v, nullptr);
    }
}

void VertList::collapseSmallTriangles(double tolerance)
{
    struct Candidate {
        double distance;
        Vector3 point;
        Side* side;
    };
    std::vector<Candidate> candidates;
    for (SL::KelpItem* i = sides.first; i; i = i->next) {
        Side* s = static_cast<Side*>(i);
        Side* n[3];
        if (s->count != 3 || !distinctNeighbours(s, n))
            continue;
        const vel::Def<Vector3> p = vel::intersectPlanes(n[0]->plane, n[1]->plane, n[2]->plane);
        if (!p.isDefined())
            continue;
        bool onAll = true;
        for (Side* m : n)
            onAll = onAll && std::fabs(m->plane.value(p.value)) <= 1e-8;
        const double distance = std::fabs(s->plane.value(p.value));
        if (!onAll || distance > tolerance)
            continue;
        bool inside = true;
        for (BonePtr* q : incidences(s)) {
            const Vector3 a = q->start()->position, b = q->end()->position;
            inside = inside && ((b - a) % (p.value - a)) * s->plane.norm >= 0;
        }
        if (inside)
            candidates.push_back(Candidate{distance, p.value, s});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    Incidence inc(*this);
    for (const Candidate& c : candidates) {
        Side* s = c.side;
        Side* n[3];
        if (inc.gone.count(s) || s->count != 3 || !distinctNeighbours(s, n))
            continue;
        std::vector<BonePtr*> loop = incidences(s);
        bool keepsTurn = true;
        for (int k = 0; k < 3; ++k) {
            const Vector3 x = loop[std::size_t(k)]->start()->position, y = loop[std::size_t(k)]->end()->position;
            keepsTurn = keepsTurn && ((y - x) % (c.point - x)) * n[k]->plane.norm >= 0;
        }
        // Only the three neighbours may meet the triangle's corners: they all hold the new
        // point, but any other face there would be bent out of its plane (on a finely
        // triangulated surface that would eat into the solid, face after face).
        bool onlyNeighbours = keepsTurn;
        for (BonePtr* p : loop)
            onlyNeighbours = onlyNeighbours && inc.bonesAt(p->start()).size() == 3;
        if (!onlyNeighbours)
            continue;
        Vert* keep = loop[0]->start();
        Vert* merged[2] = {loop[1]->start(), loop[2]->start()};
        if (keep == merged[0] || keep == merged[1] || merged[0] == merged[1])
            continue;
        s->init();
        for (BonePtr* p : loop) {
            p->setOwner(nullptr);
            detach(otherOf(p));
            eraseBone(*this, p->bone, &inc.gone);
        }
        eraseSide(*this, s, &inc.gone);
        keep->position = c.point;
        for (Vert* m : merged) {
            for (Bone* b : inc.bonesAt(m)) {
                if (b->a == m)
                    b->a = keep;
                if (b->b == m)
                    b->b = keep;
                inc.add(keep, b);
            }
            dropVert(*this, m, nullptr);
        }
    }
}

void VertList::dissolveBackToBack(double tolerance)
{
    auto opposite = [&](const vel::Plane3& a, const vel::Plane3& b) {
        return std::fabs(a.norm.x + b.norm.x) < tolerance && std::fabs(a.norm.y + b.norm.y) < tolerance &&
               std::fabs(a.norm.z + b.norm.z) < tolerance && std::fabs(a.dist + b.dist) < tolerance;
    };
    for (SL::KelpItem* i = sides.first; i;) {
        Side* s = static_cast<Side*>(i);
        i = i->next;
        if (s->count != 3)
            continue;
        const std::vector<BonePtr*> loop = incidences(s);
        for (std::size_t k = 0; k < 3; ++k) {
            Side* n = loop[k]->across();
            if (!n || n == s || !opposite(s->plane, n->plane))
                continue;
            std::vector<BonePtr*> other = incidences(n);
            bool sameVerts = other.size() == 3;
            for (BonePtr* q : other)
                sameVerts = sameVerts && (q->start() == loop[0]->start() || q->start() == loop[1]->start() ||
                                          q->start() == loop[2]->start());
            if (sameVerts) {
                // Both vanish; each outer edge of one is joined to the matching outer edge of
                // the other.
                if (i == n)
                    i = n->next;
                s->init();
                n->init();
                for (BonePtr* p : loop)
                    p->setOwner(nullptr);
                for (BonePtr* q : other)
                    q->setOwner(nullptr);
                // The partners are found before any bone goes, so that no freed bone is read.
                BonePtr* partner[3] = {nullptr, nullptr, nullptr};
                for (std::size_t j = 0; j < 3; ++j)
                    for (BonePtr* c : other)
                        if (c->start() == loop[j]->end() && c->end() == loop[j]->start())
                            partner[j] = c;
                std::unordered_set<Bone*> erased;
                for (std::size_t j = 0; j < 3; ++j) {
                    BonePtr* p = loop[j];
                    BonePtr* q = partner[j];
                    if (!q || erased.count(p->bone) || erased.count(q->bone))
                        continue;
                    if (q->bone == p->bone) {
                        erased.insert(p->bone);
                        eraseBone(*this, p->bone);
                        continue;
                    }
                    substitute(otherOf(q), p);
                    erased.insert(q->bone);
                    eraseBone(*this, q->bone);
                }
                eraseSide(*this, s);
                eraseSide(*this, n);
                break;
            }
            if (!(std::fabs(s->area()) < 0.999 * std::fabs(n->area())))
                continue;
            if (loop[(k + 1) % 3]->across() == n || loop[(k + 2) % 3]->across() == n)
                continue;
            // Cut the triangle out of the neighbour, if what remains is one clean loop.
            BonePtr* q = otherOf(loop[k]);
            std::vector<BonePtr*> rest = other;
            auto at = std::find(rest.begin(), rest.end(), q);
            if (at == rest.end())
                continue;
            at = rest.erase(at);
            rest.insert(at, {loop[(k + 1) % 3], loop[(k + 2) % 3]});
            Vector3 u, w;
            planeAxes(n->plane.norm, u, w);
            std::vector<Vector2> points;
            for (BonePtr* p : rest)
                points.emplace_back(u * p->start()->position, w * p->start()->position);
            if (vel::isSelfIntersected(vel::PolygonRef(points.data(), unsigned(points.size()))))
                continue;
            if (i == n)
                i = n->next;
            s->init();
            for (BonePtr* p : loop)
                p->setOwner(nullptr);
            q->setOwner(nullptr);
            relink(n, rest);
            eraseBone(*this, loop[k]->bone);
            eraseSide(*this, s);
            break;
        }
    }
}
