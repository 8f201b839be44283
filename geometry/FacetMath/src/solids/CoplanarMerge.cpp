// The merge of the faces of the intersection's two passes that lie in one plane with
// the same outward side: twin planes found through a hash grid, the faces of a twin group
// met in the order of a ring, large groups' touching faces found through a grid of
// their boxes.
#include "solids/CoplanarMerge.h"

#include "solids/HashCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace vel {
namespace intersection {
namespace {

// Twin groups of this many faces or more look for touching faces through a grid.
constexpr std::size_t cGridGroup = 64;

bool twins(const Plane3& a, const Plane3& b)
{
    return std::fabs(a.norm.x - b.norm.x) < cEps && std::fabs(a.norm.y - b.norm.y) < cEps &&
           std::fabs(a.norm.z - b.norm.z) < cEps && std::fabs(a.dist - b.dist) < cEps;
}

// Merges candidate t into s where they overlap in their common plane. Returns false
// when s is gone (absorbed into t, or emptied); s or t may be replaced.
bool mergeCoplanar(std::unique_ptr<Gran>& s, std::unique_ptr<Gran>& t)
{
    if (!twins(s->plane, t->plane))
        return true;
    OList c1, c2, u, first, second;
    contourOf(*s, c1);
    contourOf(*t, c2);
    uniteContours(c1, c2, u);
    if (!u.first)
        return true;
    extractContour(u, first);
    if (!first.first)
        return true;
    extractContour(u, second);
    if (second.first) {
        // The union is not one region: s keeps what t does not cover.
        OList d, dContour;
        contourOf(*s, c1);
        contourOf(*t, c2);
        subtractContours(c1, c2, d);
        extractContour(d, dContour);
        if (!dContour.first)
            return false;
        s.reset(new Gran(granFrom(dContour, t->plane)));
        return true;
    }
    t.reset(new Gran(granFrom(first, s->plane)));
    return false;
}

// Whether the loops of a and b, each in its own plane's projection, are apart along
// one axis of the projections: then every segment of each lies beyond the other's box,
// the intersection that a merge begins with is empty and the merge changes nothing.
// The box of a face's loop (with points) in its plane's projection.
void loopBox(const Gran& g, Vector2& lo, Vector2& hi)
{
    const Projection pr(g.plane.norm);
    lo = hi = pr(g.points[0]);
    for (const Vector3& p : g.points) {
        const Vector2 q = pr(p);
        lo = Vector2(std::min(lo.x, q.x), std::min(lo.y, q.y));
        hi = Vector2(std::max(hi.x, q.x), std::max(hi.y, q.y));
    }
}

bool apart(const Gran& a, const Gran& b)
{
    if (a.points.empty() || b.points.empty())
        return false;
    Vector2 alo, ahi, blo, bhi;
    loopBox(a, alo, ahi);
    loopBox(b, blo, bhi);
    return ahi.x < blo.x || bhi.x < alo.x || ahi.y < blo.y || bhi.y < alo.y;
}

// The loop boxes of a large twin group's faces in a grid, so that a face of the merge
// meets only the faces whose boxes touch its own: all others are apart from it. A face
// whose loop grows in a merge is entered in its new cells too; one that shrinks keeps its
// old cells, which only offer it where it is apart. Serves only groups whose faces share
// one projection and have finite boxes.
class GroupGrid {
public:
    bool build(const std::vector<unsigned>& places, const std::vector<unsigned>& face,
               const std::vector<std::unique_ptr<Gran>>& C)
    {
        std::vector<Vector2> lo(places.size()), hi(places.size());
        Vector2 all0(1e300, 1e300), all1(-1e300, -1e300);
        for (size_t i = 0; i < places.size(); ++i) {
            const Gran& g = *C[face[places[i]]];
            const Projection pr(g.plane.norm);
            if (g.points.empty() || (i && (pr.axis != axis_ || pr.positive != positive_)))
                return false;
            axis_ = pr.axis;
            positive_ = pr.positive;
            loopBox(g, lo[i], hi[i]);
            if (!(std::isfinite(lo[i].x) && std::isfinite(lo[i].y) && std::isfinite(hi[i].x) && std::isfinite(hi[i].y)))
                return false;
            all0 = Vector2(std::min(all0.x, lo[i].x), std::min(all0.y, lo[i].y));
            all1 = Vector2(std::max(all1.x, hi[i].x), std::max(all1.y, hi[i].y));
        }
        side_ = unsigned(std::ceil(std::sqrt(double(places.size()))));
        origin_ = all0;
        cell_ = Vector2(std::max((all1.x - all0.x) / side_, 1e-300), std::max((all1.y - all0.y) / side_, 1e-300));
        cells_.assign(size_t(side_) * side_, {});
        for (size_t i = 0; i < places.size(); ++i)
            add(places[i], lo[i], hi[i]);
        return true;
    }

    // Enters the place of g in the cells of g's box.
    void add(unsigned place, const Gran& g)
    {
        if (g.points.empty())
            return;
        Vector2 lo, hi;
        loopBox(g, lo, hi);
        add(place, lo, hi);
    }

    // The places whose boxes may touch g's, each once, in no order.
    void near(const Gran& g, std::vector<unsigned>& out)
    {
        out.clear();
        ++stamp_;
        Vector2 lo, hi;
        loopBox(g, lo, hi);
        // Wider by more than the rounding by which a loop cut from g may leave g's box.
        const double m = cEps + 1e-9 * std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)});
        unsigned x0, x1, y0, y1;
        range(Vector2(lo.x - m, lo.y - m), Vector2(hi.x + m, hi.y + m), x0, x1, y0, y1);
        for (unsigned x = x0; x <= x1; ++x)
            for (unsigned y = y0; y <= y1; ++y)
                for (unsigned p : cells_[size_t(x) * side_ + y]) {
                    if (p >= seen_.size())
                        seen_.resize(p + 1, 0);
                    if (seen_[p] != stamp_) {
                        seen_[p] = stamp_;
                        out.push_back(p);
                    }
                }
    }

    // Whether g's loop is in the grid's projection.
    bool fits(const Gran& g) const
    {
        const Projection pr(g.plane.norm);
        return pr.axis == axis_ && pr.positive == positive_;
    }

private:
    unsigned index(double v, double origin, double cell) const
    {
        const double i = std::floor((v - origin) / cell);
        return !(i > 0) ? 0 : i >= side_ ? side_ - 1 : unsigned(i);
    }
    void range(const Vector2& lo, const Vector2& hi, unsigned& x0, unsigned& x1, unsigned& y0, unsigned& y1) const
    {
        x0 = index(lo.x, origin_.x, cell_.x);
        x1 = index(hi.x, origin_.x, cell_.x);
        y0 = index(lo.y, origin_.y, cell_.y);
        y1 = index(hi.y, origin_.y, cell_.y);
    }
    void add(unsigned place, const Vector2& lo, const Vector2& hi)
    {
        unsigned x0, x1, y0, y1;
        range(lo, hi, x0, x1, y0, y1);
        for (unsigned x = x0; x <= x1; ++x)
            for (unsigned y = y0; y <= y1; ++y) {
                std::vector<unsigned>& c = cells_[size_t(x) * side_ + y];
                if (c.empty() || c.back() != place)
                    c.push_back(place);
            }
    }

    int axis_ = 0;
    bool positive_ = false;
    unsigned side_ = 1, stamp_ = 0;
    Vector2 origin_, cell_;
    std::vector<std::vector<unsigned>> cells_;
    std::vector<unsigned> seen_;
};

// Planes in a hash grid over the normal's x and y and the offset, of cells wider than the
// twin tolerance, so that a plane's twins lie in its cell or the next ones along each of
// the three. A voxel surface holds thousands of planes of one normal, all in one window
// of the normal's x. Planes whose numbers are not finite or huge leave the index unusable.
class TwinIndex {
public:
    explicit TwinIndex(const std::vector<const Plane3*>& planes)
    {
        for (unsigned i = 0; i < planes.size() && usable_; ++i) {
            const Plane3& p = *planes[i];
            usable_ = inRange(p.norm.x) && inRange(p.norm.y) && inRange(p.norm.z) && inRange(p.dist);
            if (usable_)
                cells_.add(p.norm.x, p.norm.y, p.dist, i);
        }
    }
    bool usable() const { return usable_; }

    // visit(i) for the planes in the cells within the twin tolerance of p's (a superset
    // of p's twins), until it returns true; whether one did. p must be in range.
    template <class Visit>
    bool any(const Plane3& p, Visit visit) const
    {
        std::int64_t x0, x1, y0, y1, d0, d1;
        cells_.window(p.norm.x, cEps, x0, x1);
        cells_.window(p.norm.y, cEps, y0, y1);
        cells_.window(p.dist, cEps, d0, d1);
        return cells_.any(x0, x1, y0, y1, d0, d1, visit);
    }
    static bool inRange(double v) { return HashCells3::fits(v); }

private:
    HashCells3 cells_;
    bool usable_ = true;
};

// Groups of planes that twins() links, directly or through others: a merge gives a
// face the plane of one it merged with, so two faces can only ever be twins within a
// group.
std::vector<unsigned> twinGroups(const std::vector<Plane3>& planes)
{
    std::vector<unsigned> byX(planes.size()), parent(planes.size());
    for (unsigned i = 0; i < planes.size(); ++i)
        byX[i] = parent[i] = i;
    auto key = [&](unsigned i) {
        const Plane3& p = planes[i];
        return std::make_tuple(p.norm.x, p.norm.y, p.norm.z, p.dist);
    };
    std::sort(byX.begin(), byX.end(), [&](unsigned a, unsigned b) { return key(a) < key(b); });
    // Equal planes join at once; the distinct ones are compared in a window of the
    // normal's x.
    std::vector<unsigned> distinct;
    for (size_t k = 0; k < byX.size(); ++k) {
        if (k && key(byX[k]) == key(byX[k - 1]))
            parent[findRoot(parent, byX[k])] = findRoot(parent, byX[k - 1]);
        else
            distinct.push_back(byX[k]);
    }
    // The groups are the linked sets alone, whatever the order of the links.
    std::vector<const Plane3*> distinctPlanes;
    for (unsigned i : distinct)
        distinctPlanes.push_back(&planes[i]);
    const TwinIndex index(distinctPlanes);
    if (index.usable()) {
        for (size_t i = 0; i < distinct.size(); ++i)
            index.any(planes[distinct[i]], [&](unsigned j) {
                if (j > i && twins(planes[distinct[i]], planes[distinct[j]]))
                    parent[findRoot(parent, distinct[i])] = findRoot(parent, distinct[j]);
                return false;
            });
    } else {
        for (size_t i = 0; i < distinct.size(); ++i)
            for (size_t j = i + 1;
                 j < distinct.size() && planes[distinct[j]].norm.x < planes[distinct[i]].norm.x + cEps; ++j)
                if (twins(planes[distinct[i]], planes[distinct[j]]))
                    parent[findRoot(parent, distinct[i])] = findRoot(parent, distinct[j]);
    }
    std::vector<unsigned> group(planes.size());
    for (unsigned i = 0; i < planes.size(); ++i)
        group[i] = findRoot(parent, i);
    return group;
}

// Faces of the two passes in one plane with the same outward side are left once. The
// faces with a twin form a queue: the parked faces go in after their first twin, then
// the face at the front merges with every other face in queue order, each moving to
// the back, and is left when it survives. Faces of other groups, and faces whose loops
// are apart, only move to the back, so the queue is kept as a ring of fixed places
// with a head that moves, and each face visits the faces of its group alone.
}  // namespace

std::vector<std::unique_ptr<Gran>> mergePasses(std::vector<Gran>& faces, std::vector<Gran>& parked, bool& anyTwins)
{
    anyTwins = false;
    std::vector<std::unique_ptr<Gran>> R;
    std::vector<std::unique_ptr<Gran>> C;
    // Parked planes sorted by the normal's x, so that twins are looked for in a window.
    std::vector<std::pair<double, size_t>> byX;
    for (size_t i = 0; i < parked.size(); ++i)
        byX.emplace_back(parked[i].plane.norm.x, i);
    std::sort(byX.begin(), byX.end());
    std::vector<const Plane3*> parkedPlanes;
    for (const Gran& g : parked)
        parkedPlanes.push_back(&g.plane);
    const TwinIndex parkedIndex(parkedPlanes);
    auto hasTwin = [&](const Plane3& plane) {
        if (parkedIndex.usable() && TwinIndex::inRange(plane.norm.x) && TwinIndex::inRange(plane.norm.y) &&
            TwinIndex::inRange(plane.dist))
            return parkedIndex.any(plane, [&](unsigned i) { return twins(plane, parked[i].plane); });
        auto it = std::lower_bound(byX.begin(), byX.end(), std::make_pair(plane.norm.x - cEps, size_t(0)));
        for (; it != byX.end() && it->first < plane.norm.x + cEps; ++it)
            if (twins(plane, parked[it->second].plane))
                return true;
        return false;
    };
    for (Gran& g : faces)
        (hasTwin(g.plane) ? C : R).push_back(std::make_unique<Gran>(std::move(g)));
    if (C.empty()) {
        for (Gran& g : parked)
            R.push_back(std::make_unique<Gran>(std::move(g)));
        return R;
    }
    anyTwins = true;
    std::vector<Plane3> planes;
    for (const auto& g : C)
        planes.push_back(g->plane);
    for (const Gran& g : parked)
        planes.push_back(g.plane);
    const std::vector<unsigned> groupOfPlane = twinGroups(planes);
    // The queue as a list over the faces' numbers in C (C grows by the parked faces that
    // go in), and each group's faces as a list in queue order.
    const unsigned none = ~0u;
    const unsigned faceCount = unsigned(C.size());
    std::vector<unsigned> next, group, groupNext;
    std::vector<unsigned> groupFirst(planes.size(), none);
    std::vector<unsigned> groupLast(planes.size(), none);
    for (unsigned i = 0; i < faceCount; ++i) {
        next.push_back(i + 1 < faceCount ? i + 1 : none);
        group.push_back(groupOfPlane[i]);
        groupNext.push_back(none);
        unsigned& last = groupLast[group[i]];
        (last == none ? groupFirst[group[i]] : groupNext[last]) = i;
        last = i;
    }
    for (size_t k = 0; k < parked.size(); ++k) {
        const unsigned gr = groupOfPlane[faceCount + k];
        unsigned at = groupFirst[gr];
        while (at != none && !twins(C[at]->plane, parked[k].plane))
            at = groupNext[at];
        if (at == none) {
            R.push_back(std::make_unique<Gran>(std::move(parked[k])));
            continue;
        }
        const unsigned i = unsigned(C.size());
        C.push_back(std::make_unique<Gran>(std::move(parked[k])));
        next.push_back(next[at]);
        next[at] = i;
        group.push_back(gr);
        groupNext.push_back(groupNext[at]);
        groupNext[at] = i;
    }
    // Places in queue order; the ring links the places still taken.
    std::vector<unsigned> face;
    for (unsigned i = 0; i != none; i = next[i])
        face.push_back(i);
    const unsigned n = unsigned(face.size());
    std::vector<unsigned> ringNext(n), ringPrev(n);
    std::vector<std::vector<unsigned>> places(planes.size());
    for (unsigned p = 0; p < n; ++p) {
        ringNext[p] = (p + 1) % n;
        ringPrev[p] = (p + n - 1) % n;
        places[group[face[p]]].push_back(p);
    }
    std::vector<char> taken(n, 0);
    // Large groups (a plane of a voxel surface holds thousands of faces) find the faces
    // whose boxes touch through a grid; the faces are then met in the ring's order as
    // before, so that every merge is the same.
    std::vector<std::unique_ptr<GroupGrid>> grids(places.size());
    for (size_t g = 0; g < places.size(); ++g)
        if (places[g].size() >= cGridGroup) {
            grids[g] = std::make_unique<GroupGrid>();
            if (!grids[g]->build(places[g], face, C))
                grids[g].reset();
        }
    std::vector<unsigned> candidates;
    unsigned head = 0, left = n;
    while (left) {
        const unsigned sp = head;
        std::unique_ptr<Gran> s = std::move(C[face[sp]]);
        taken[sp] = 1;
        --left;
        head = ringNext[sp];
        ringNext[ringPrev[sp]] = ringNext[sp];
        ringPrev[ringNext[sp]] = ringPrev[sp];
        bool alive = true;
        // The other faces of the group from the head on, round the ring.
        std::vector<unsigned>& mine = places[group[face[sp]]];
        GroupGrid* grid = grids[group[face[sp]]].get();
        if (grid && (s->points.empty() || !grid->fits(*s)))
            grids[group[face[sp]]].reset(), grid = nullptr;
        if (grid) {
            // The faces whose boxes touch s's (s only shrinks while it lives), round the
            // ring from the head.
            grid->near(*s, candidates);
            auto turn = [&](unsigned p) { return p >= head ? p - head : p + n - head; };
            std::sort(candidates.begin(), candidates.end(), [&](unsigned a, unsigned b) { return turn(a) < turn(b); });
            for (size_t k = 0; k < candidates.size() && alive && left; ++k) {
                const unsigned tp = candidates[k];
                if (taken[tp])
                    continue;
                std::unique_ptr<Gran>& t = C[face[tp]];
                if (twins(s->plane, t->plane) && !apart(*s, *t))
                    alive = mergeCoplanar(s, t);
                if (!alive) {
                    head = ringNext[tp];
                    // t took s in: its loop grew.
                    if (!grid->fits(*t) || t->points.empty())
                        grids[group[face[sp]]].reset();
                    else
                        grid->add(tp, *t);
                }
            }
        } else {
            const size_t from = size_t(std::lower_bound(mine.begin(), mine.end(), head) - mine.begin());
            for (size_t k = 0; k < mine.size() && alive && left; ++k) {
                const unsigned tp = mine[(from + k) % mine.size()];
                if (taken[tp])
                    continue;
                std::unique_ptr<Gran>& t = C[face[tp]];
                if (twins(s->plane, t->plane) && !apart(*s, *t))
                    alive = mergeCoplanar(s, t);
                if (!alive)
                    head = ringNext[tp];
            }
        }
        mine.erase(std::lower_bound(mine.begin(), mine.end(), sp));
        if (alive)
            R.push_back(std::move(s));
    }
    return R;
}

}  // namespace intersection
}  // namespace vel
