// Clean-up passes of the linked solid: vertexes between two collinear edges, sides of
// one or two edges and slivers, triangles small enough to collapse into a point, and
// triangles lying back to back with a neighbour.
#include "FacetMath/solids/VertList.h"
#include "FacetMath/planar/Extents.h"
#include "FacetMath/solids/Intersect3.h"
#include "FacetMath/KeySort.h"

#include "SolidLinks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace solidlinks;
using vel::Vector2;
using vel::Vector3;

namespace {

BonePtr* otherOf(const BonePtr* p) { return p->isFirst() ? &p->bone->incidence2 : &p->bone->incidence1; }

// The items a pass has deleted, by address, in an open hash table: the passes ask it
// once for every edge at every vertex.
class Gone {
public:
    void insert(const void* p)
    {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        place(p);
    }
    bool count(const void* p) const
    {
        if (slots_.empty())
            return false;
        for (std::size_t i = slot(p);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == p)
                return true;
            if (!slots_[i])
                return false;
        }
    }

private:
    std::size_t slot(const void* p) const
    {
        return std::size_t((std::uintptr_t(p) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (slots_.size() - 1);
    }
    void place(const void* p)
    {
        std::size_t i = slot(p);
        for (; slots_[i]; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i] == p)
                return;
        slots_[i] = p;
        ++used_;
    }
    void grow()
    {
        std::vector<const void*> old(std::max<std::size_t>(64, 2 * slots_.size()), nullptr);
        old.swap(slots_);
        used_ = 0;
        for (const void* p : old)
            if (p)
                place(p);
    }

    std::vector<const void*> slots_;
    std::size_t used_ = 0;
};

// The incidences of a side of three edges, in list order.
std::array<BonePtr*, 3> triangleOf(const Side* s)
{
    BonePtr* a = static_cast<BonePtr*>(s->first);
    BonePtr* b = static_cast<BonePtr*>(a->next);
    return {a, b, static_cast<BonePtr*>(b->next)};
}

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
void eraseBone(VertList& solid, Bone* b, Gone* gone = nullptr)
{
    b->side1 = b->side2 = nullptr;
    takeOut(solid.bones, b);
    if (gone)
        gone->insert(b);
    delete b;
}

void eraseSide(VertList& solid, Side* s, Gone* gone = nullptr)
{
    if (gone)
        gone->insert(s);
    dropSide(solid, s, nullptr);
}

// A side of two edges: one edge remains, running between the two outer faces.
void dissolveTwoEdgeSide(VertList& solid, Side* s, Gone* gone)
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

// For a side of three edges.
bool distinctNeighbours(const Side* s, Side* n[3])
{
    const std::array<BonePtr*, 3> loop = triangleOf(s);
    for (int k = 0; k < 3; ++k) {
        n[k] = loop[std::size_t(k)]->across();
        if (!n[k] || n[k] == s)
            return false;
    }
    return n[0] != n[1] && n[1] != n[2] && n[0] != n[2];
}

// The bones met at each vertex, kept up to date by the passes that move ends: the
// bones of the start in one array, a run for each vertex, and those added later in
// lists of their own. The vertexes' ids are set to their places in the list.
class Incidence {
public:
    explicit Incidence(const VertList& solid)
        : first_(std::size_t(solid.verts.count) + 1, 0),
          size_(std::size_t(solid.verts.count), 0),
          extraHead_(std::size_t(solid.verts.count), cNone),
          extraTail_(std::size_t(solid.verts.count), cNone)
    {
        std::int64_t n = 0;
        for (SL::KelpItem* i = solid.verts.first; i; i = i->next)
            i->id = n++;
        // The bones and their ends' numbers read once, in list order: reading a vertex is
        // the slow part of it.
        struct Ends {
            Bone* bone;
            unsigned a, b;  // b is cNone for a bone that starts and ends at one vertex
        };
        std::vector<Ends> ends;
        ends.reserve(std::size_t(solid.bones.count));
        for (SL::KelpItem* i = solid.bones.first; i; i = i->next) {
            Bone* b = static_cast<Bone*>(i);
            const unsigned a = unsigned(b->a->id), c = b->b != b->a ? unsigned(b->b->id) : cNone;
            ends.push_back(Ends{b, a, c});
            ++first_[std::size_t(a) + 1];
            if (c != cNone)
                ++first_[std::size_t(c) + 1];
        }
        for (std::size_t v = 1; v < first_.size(); ++v)
            first_[v] += first_[v - 1];
        bones_.resize(first_.back());
        for (const Ends& e : ends) {
            bones_[first_[e.a] + size_[e.a]++] = e.bone;
            if (e.b != cNone)
                bones_[first_[e.b] + size_[e.b]++] = e.bone;
        }
    }
    // The live bones at v, each once, in the order they were met; the lists keep only them.
    const std::vector<Bone*>& bonesAt(Vert* v)
    {
        const std::size_t at = std::size_t(v->id);
        live_.clear();
        auto keep = [&](Bone* b) {
            if (gone.count(b) || !(b->a == v || b->b == v) || std::find(live_.begin(), live_.end(), b) != live_.end())
                return false;
            live_.push_back(b);
            return true;
        };
        Bone** run = bones_.data() + first_[at];
        unsigned kept = 0;
        for (unsigned k = 0; k < size_[at]; ++k)
            if (keep(run[k]))
                run[kept++] = run[k];
        size_[at] = kept;
        unsigned* link = &extraHead_[at];
        unsigned last = cNone;
        while (*link != cNone) {
            Extra& e = extras_[*link];
            if (keep(e.bone)) {
                last = *link;
                link = &e.next;
            } else {
                *link = e.next;
            }
        }
        extraTail_[at] = last;
        return live_;
    }
    // The number of bones at v when the table was made. A pass that takes bones away
    // from a vertex, or gives it others, marks it; the count of a vertex left alone
    // stays this.
    unsigned initialDegree(const Vert* v) const
    {
        const std::size_t at = std::size_t(v->id);
        return first_[at + 1] - first_[at];
    }

    void add(Vert* v, Bone* b)
    {
        const std::size_t at = std::size_t(v->id);
        const unsigned k = unsigned(extras_.size());
        extras_.push_back(Extra{b, cNone});
        if (extraTail_[at] == cNone)
            extraHead_[at] = k;
        else
            extras_[extraTail_[at]].next = k;
        extraTail_[at] = k;
    }

    Gone gone;

private:
    static constexpr unsigned cNone = 0xFFFFFFFFu;
    struct Extra {
        Bone* bone;
        unsigned next;
    };
    std::vector<unsigned> first_, size_;
    std::vector<Bone*> bones_;
    std::vector<unsigned> extraHead_, extraTail_;
    std::vector<Extra> extras_;
    std::vector<Bone*> live_;
};

}  // namespace

void VertList::removeDegenerateSides()
{
    for (SL::KelpItem* i = sides.first; i;) {
        Side* s = static_cast<Side*>(i);
        SL::KelpItem* next = i->next;
        if (s->count == 3) {
            const std::array<BonePtr*, 3> loop = triangleOf(s);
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
                        relink(s, std::vector<BonePtr*>(loop.begin(), loop.end()));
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
    // The vertexes whose bones this pass changed; any other keeps its count of bones.
    std::vector<char> touched(std::size_t(verts.count), 0);
    auto touch = [&](const Bone* b) {
        touched[std::size_t(b->a->id)] = 1;
        touched[std::size_t(b->b->id)] = 1;
    };
    for (SL::KelpItem* i = verts.first; i;) {
        Vert* v = static_cast<Vert*>(i);
        i = i->next;
        if (inc.initialDegree(v) != 2 && !touched[std::size_t(v->id)])
            continue;
        const std::vector<Bone*>& at = inc.bonesAt(v);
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
        touch(e1);
        touch(e2);
        detach(&e2->incidence1);
        detach(&e2->incidence2);
        (e1->a == v ? e1->a : e1->b) = q;
        inc.add(q, e1);
        Side* faces[2] = {e1->side1, e1->side2};
        eraseBone(*this, e2, &inc.gone);
        dropVert(*this, v, nullptr);
        for (Side* s : faces)
            if (s && !inc.gone.count(s) && s->count == 2) {
                for (const SL::KelpItem* j = s->first; j; j = j->next)
                    touch(static_cast<const BonePtr*>(j)->bone);
                dissolveTwoEdgeSide(*this, s, &inc.gone);
            }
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
        if ((inc.initialDegree(v) == 0 || touched[std::size_t(v->id)]) && inc.bonesAt(v).empty())
            dropVert(*this, v, nullptr);
    }
}

void VertList::collapseSmallTriangles(double tolerance)
{
    // The candidates in the order of the side list: distance, then the point and the side.
    using Candidate = SortItem<double, vel::Set2<Vector3, Side*>>;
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
        for (BonePtr* q : triangleOf(s)) {
            const Vector3 a = q->start()->position, b = q->end()->position;
            inside = inside && ((b - a) % (p.value - a)) * s->plane.norm >= 0;
        }
        if (inside)
            candidates.push_back(Candidate{distance, {p.value, s}});
    }
    if (candidates.empty())
        return;
    vel::sortByKey(candidates.data(), unsigned(candidates.size()));
    Incidence inc(*this);
    for (const Candidate& c : candidates) {
        Side* s = c.value.b;
        const Vector3& point = c.value.a;
        Side* n[3];
        if (inc.gone.count(s) || s->count != 3)
            continue;
        // Every corner must have three bones (below). A vertex keeps its count of bones
        // until it is the one kept of a collapse, which leaves it three: a corner that had
        // another count at the start has it still.
        bool three = true;
        for (const BonePtr* p : triangleOf(s))
            three = three && inc.initialDegree(p->start()) == 3;
        if (!three || !distinctNeighbours(s, n))
            continue;
        std::vector<BonePtr*> loop = incidences(s);
        bool keepsTurn = true;
        for (int k = 0; k < 3; ++k) {
            const Vector3 x = loop[std::size_t(k)]->start()->position, y = loop[std::size_t(k)]->end()->position;
            keepsTurn = keepsTurn && ((y - x) % (point - x)) * n[k]->plane.norm >= 0;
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
        keep->position = point;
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
        const std::array<BonePtr*, 3> loop = triangleOf(s);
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
            // Cut the triangle out of the neighbour, if what remains is one clean loop: the
            // neighbour's run along the triangle's edges on it (one, or two in a row, the
            // neighbour running them backwards) gives way to the triangle's other edges.
            std::size_t first = k;  // the triangle's first edge on n, in its own order
            while (loop[(first + 2) % 3]->across() == n && first != (k + 1) % 3)
                first = (first + 2) % 3;
            const std::size_t shared = loop[(first + 1) % 3]->across() == n ? 2 : 1;
            std::vector<BonePtr*> run;  // n's incidences of those edges, in n's order
            for (std::size_t j = shared; j-- > 0;)
                run.push_back(otherOf(loop[(first + j) % 3]));
            std::vector<BonePtr*> rest = other;
            auto at = std::find(rest.begin(), rest.end(), run[0]);
            if (at == rest.end())
                continue;
            if (shared == 2) {
                // The run may wrap round the end of n's list.
                if (at + 1 == rest.end()) {
                    std::rotate(rest.begin(), rest.end() - 1, rest.end());
                    at = rest.begin();
                }
                if (at[1] != run[1])
                    continue;
                at = rest.erase(at, at + 2);
            } else {
                at = rest.erase(at);
            }
            std::vector<BonePtr*> replacement;
            for (std::size_t j = shared; j < 3; ++j)
                replacement.push_back(loop[(first + j) % 3]);
            rest.insert(at, replacement.begin(), replacement.end());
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
            for (BonePtr* q : run)
                q->setOwner(nullptr);
            relink(n, rest);
            for (std::size_t j = 0; j < shared; ++j)
                eraseBone(*this, loop[(first + j) % 3]->bone);
            eraseSide(*this, s);
            break;
        }
    }
}
