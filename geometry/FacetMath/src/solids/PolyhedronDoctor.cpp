// The polyhedron doctor: half-edges are paired face by face; what stays open is closed
// with triangles cut from the holes' boundaries, edges split on one side only are
// stitched by inserting the missing vertexes, and the surface is rebuilt through the
// linked solid and its clean-up passes. The work record has 16-bit indices, as the
// compact record it comes back in: a polyhedron of more than 65,535 vertexes, edges or
// faces comes out empty.
#include "FacetMath/solids/PolyhedronDoctor.h"
#include "FacetMath/solids/VertList.h"
#include "solids/PointWeld.h"
#include "solids/PolyhedronRepair.h"
#include "solids/SolidLinks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vel {
namespace {

std::uint64_t key(unsigned a, unsigned b) { return (std::uint64_t(a) << 32) | b; }

// A half-edge from -> to of face (the face whose loop runs that way); id carries the
// face across once the half-edge is paired.
struct Seg {
    unsigned from, to;
    unsigned face;
    unsigned id;
};
using SegList = std::list<Seg>;

// The compact record: each loop is its entries up to the first repetition of its first
// one, the form of a loop closed by repeating its first entry, with 16-bit indices.
struct Record {
    std::vector<Vector3> vertexes;
    std::vector<std::vector<std::uint16_t>> loops;
    std::vector<Plane3> planes;
};

// What a closed 16-bit loop holds of these entries: up to the first repetition of the
// first one.
std::vector<std::uint16_t> closedLoop(const std::vector<std::uint16_t>& entries)
{
    std::size_t n = entries.empty() ? 0 : 1;
    while (n < entries.size() && entries[n] != entries[0])
        ++n;
    return std::vector<std::uint16_t>(entries.begin(), entries.begin() + long(n));
}

Vector3 dir(const Record& r, const Seg& s) { return r.vertexes[s.to] - r.vertexes[s.from]; }

// Adds p to the hole pool: it cancels a segment running back between the same points,
// and a segment folding back along another one shortens both into one.
void addMerging(SegList& pool, Seg p, const Record& r)
{
    auto opposedParallel = [&](const Seg& q) {
        const Vector3 u = dir(r, p), w = dir(r, q);
        return u * w < 0 && (u % w).qmod() < std::max(u.qmod(), w.qmod()) * 1e-18;
    };
    for (auto it = pool.begin(); it != pool.end();) {
        const Seg& q = *it;
        if (p.from == q.to) {
            if (p.to == q.from) {
                pool.erase(it);
                return;
            }
            if (opposedParallel(q)) {
                p.from = q.from;
                pool.erase(it);
                it = pool.begin();
                continue;
            }
        } else if (p.to == q.from && opposedParallel(q)) {
            p.to = q.to;
            pool.erase(it);
            it = pool.begin();
            continue;
        }
        ++it;
    }
    pool.push_back(p);
}

// One closed chain out of the pool, with collinear neighbours merged; empty when the
// pool holds no closed chain any more.
SegList takeClosedChain(SegList& pool, const Record& r)
{
    SegList chain;
    while (!pool.empty()) {
        chain.clear();
        chain.splice(chain.end(), pool, pool.begin());
        while (chain.back().to != chain.front().from) {
            auto next = std::find_if(pool.begin(), pool.end(), [&](const Seg& s) { return s.from == chain.back().to; });
            if (next == pool.end())
                break;
            chain.splice(chain.end(), pool, next);
        }
        if (chain.back().to == chain.front().from)
            break;
        chain.clear();
    }
    if (chain.empty() || chain.back().to != chain.front().from)
        return SegList();
    for (bool merged = true; merged && chain.size() > 2;) {
        merged = false;
        for (auto it = chain.begin(); it != chain.end() && chain.size() > 2;) {
            auto nx = std::next(it) == chain.end() ? chain.begin() : std::next(it);
            const Vector3 u = r.vertexes[it->to] - r.vertexes[it->from];
            const Vector3 w = r.vertexes[nx->to] - r.vertexes[nx->from];
            const double c = (u % w).qmod();
            const bool onLine = u * w > 0 ? c <= (u + w).qmod() * 1e-18 : c <= std::max(u.qmod(), w.qmod()) * 1e-18;
            if (onLine) {
                it->to = nx->to;
                chain.erase(nx);
                merged = true;
            } else {
                ++it;
            }
        }
    }
    return chain;
}

struct Piece {
    std::vector<Seg> segs;
    Plane3 plane;
};

// Cuts ears off the chain, the flattest convex corner first.
void splitIntoTriangles(SegList& chain, const Record& r, std::vector<Piece>& out)
{
    std::vector<Seg> c(chain.begin(), chain.end());
    chain.clear();
    while (c.size() > 2) {
        const std::size_t n = c.size();
        Vector3 N(0, 0, 0);
        for (std::size_t j = 0; j < n; ++j)
            N += dir(r, c[(j + n - 1) % n]) % dir(r, c[j]);
        std::size_t corner = n - 1;
        double best = 0;
        bool found = false;
        for (std::size_t j = 0; j < n; ++j) {
            const double v = (dir(r, c[(j + n - 1) % n]) % dir(r, c[j])) * N;
            if (v >= 0 && (!found || v < best))
                best = v, corner = j, found = true;
        }
        Seg& B = c[(corner + n - 1) % n];
        const Seg w = c[corner];
        const unsigned m = w.from, k = B.from, nn = w.to;
        B.to = nn;
        c.erase(c.begin() + long(corner));
        const Vector3 pm = r.vertexes[m], pn = r.vertexes[nn], pk = r.vertexes[k];
        const double L = std::max({(pn - pm).qmod(), (pk - pn).qmod(), (pm - pk).qmod()});
        if (L < 1e-18 || ((pn - pm) % (pk - pm)).qmod() < L * 1e-18)
            continue;
        out.push_back(Piece{{w, Seg{nn, k, 0, 0}, Seg{k, m, 0, 0}}, Plane3(pm, pn, pk)});
    }
}

// A closed chain of open half-edges, each step taking the continuation most nearly
// parallel to the last one; empty when L holds none.
SegList takeCollinearChain(SegList& open, const Record& r)
{
    SegList z;
    while (!open.empty()) {
        z.clear();
        z.splice(z.end(), open, open.begin());
        while (z.back().to != z.front().from) {
            const Vector3 last = dir(r, z.back());
            auto choice = open.end();
            double best = 0;
            for (auto it = open.begin(); it != open.end(); ++it) {
                if (it->from != z.back().to)
                    continue;
                const double c = (dir(r, *it) % last).qmod();
                if (choice == open.end() || c < best)
                    choice = it, best = c;
            }
            if (choice == open.end())
                break;
            z.splice(z.end(), open, choice);
        }
        if (z.back().to == z.front().from)
            return z;
    }
    return SegList();
}

// Puts x into the face's loop right after the step a -> b. The first entry closes the
// loop, so it must stay unique: when x is the first entry, the loop starts one place
// later first, and again while its new first entry recurs in it.
void insertLoopVertex(std::vector<std::uint16_t>& loop, unsigned a, unsigned b, unsigned x)
{
    if (!loop.empty() && loop[0] == x)
        for (std::size_t turns = 0; turns < loop.size(); ++turns) {
            std::rotate(loop.begin(), loop.begin() + 1, loop.end());
            if (std::find(loop.begin() + 1, loop.end(), loop[0]) == loop.end())
                break;
        }
    for (std::size_t k = 0; k < loop.size(); ++k)
        if (loop[k] == a && loop[(k + 1) % loop.size()] == b) {
            loop.insert(loop.begin() + long(k) + 1, std::uint16_t(x));
            return;
        }
}

// Pairs the half-edges of every face, closes the holes and stitches split edges. The
// faces' half-edges may have been registered already, as the faces were written.
void weld(Record& r, const HalfEdgeTable* registered)
{
    SegList open;
    {
        HalfEdgeTable own;
        if (!registered) {
            own = HalfEdgeTable(r.vertexes.size());
            for (unsigned f = 0; f < unsigned(r.loops.size()); ++f)
                own.registerHalfEdges(r.loops[f].data(), r.loops[f].size(), f);
            registered = &own;
        }
        registered->forEachWaiting([&](const HalfEdgeTable::HalfEdge& e) {
            open.push_back(Seg{e.from, e.to, e.face, cNoIndex});
        });
    }
    if (open.empty())
        return;

    // Holes: the open half-edges reversed, chained and cut into triangles.
    SegList pool;
    for (const Seg& s : open)
        addMerging(pool, Seg{s.to, s.from, 0, cNoIndex}, r);
    std::vector<Piece> pieces;
    while (!pool.empty()) {
        SegList chain = takeClosedChain(pool, r);
        if (chain.empty())
            break;
        splitIntoTriangles(chain, r, pieces);
    }
    // The open half-edges by their ends, each pair's in the order of the list, so that
    // the first of them in the list is the one found.
    std::unordered_map<std::uint64_t, std::list<SegList::iterator>> byEnds;
    for (auto it = open.begin(); it != open.end(); ++it)
        byEnds[key(it->from, it->to)].push_back(it);
    for (Piece& piece : pieces) {
        const unsigned f = unsigned(r.loops.size());
        std::vector<Seg> matched, unmatched;
        for (Seg& s : piece.segs) {
            auto found = byEnds.find(key(s.to, s.from));
            if (found != byEnds.end()) {
                Seg m = *found->second.front();
                m.id = f;
                open.erase(found->second.front());
                found->second.pop_front();
                if (found->second.empty())
                    byEnds.erase(found);
                matched.push_back(m);
            } else {
                s.face = f;
                unmatched.push_back(s);
            }
        }
        if (matched.size() == 3 && matched[0].face == matched[1].face && matched[1].face == matched[2].face &&
            r.loops[matched[0].face].size() == 3) {
            // The piece is the other side of a lone triangle: both go.
            std::vector<std::uint16_t>& loop = r.loops[matched[0].face];
            loop[1] = loop[0];
            loop = closedLoop(loop);
            continue;
        }
        for (const Seg& s : unmatched) {
            open.push_back(s);
            byEnds[key(s.from, s.to)].push_back(std::prev(open.end()));
        }
        r.loops.push_back(
            {std::uint16_t(piece.segs[0].from), std::uint16_t(piece.segs[0].to), std::uint16_t(piece.segs[1].to)});
        r.planes.push_back(piece.plane);
    }

    // Stitching: a chain of open half-edges along one line is split at the vertexes of
    // its other side.
    while (!open.empty()) {
        SegList z = takeCollinearChain(open, r);
        if (z.empty())
            break;
        while (z.size() > 2) {
            auto F = z.begin();
            double best = 0;
            bool first = true;
            for (auto g = z.begin(); g != z.end(); ++g) {
                const Seg& p = g == z.begin() ? z.back() : *std::prev(g);
                const Vector3 u = dir(r, p), w = dir(r, *g);
                const double dot = u * w, c = std::fabs(dot) * dot / (u.qmod() * w.qmod());
                if (first || c < best)
                    best = c, F = g, first = false;
            }
            auto h = F == z.begin() ? std::prev(z.end()) : std::prev(F);
            const unsigned x = h->from, y = h->to, zz = F->to;
            if (dir(r, *F).qmod() > dir(r, *h).qmod()) {
                if (x == zz) {
                    z.erase(F);
                } else {
                    insertLoopVertex(r.loops[F->face], y, zz, x);
                    F->from = x;
                }
                z.erase(h);
            } else {
                if (x == zz) {
                    z.erase(h);
                } else {
                    insertLoopVertex(r.loops[h->face], x, y, zz);
                    h->to = zz;
                }
                z.erase(F);
            }
        }
    }
}

}  // namespace

void doctorPolyhedron(const VelPolyhedron& in, VelPolyhedron& out) { repairPolyhedron(in, out, 0); }

namespace {

// Merges vertexes at equal points (with near, also those closer than 1e-9 in every
// coordinate, as the intersection's own vertexes are merged); the loops are renumbered,
// the points keep the order of their first numbers. Faces that meet at equal points
// under different numbers (a triangle soup, as STL gives) would otherwise pair nothing:
// every triangle is then closed by its own reverse, and both go, so the whole surface
// would be lost. False when nothing was merged.
bool weldVertexes(Record& r, bool near)
{
    std::vector<unsigned> to(r.vertexes.size());
    std::vector<Vector3> points;
    if (near) {
        intersection::PointWeld weld(false);
        for (unsigned i = 0; i < r.vertexes.size(); ++i)
            to[i] = weld.find(r.vertexes[i]);
        points.swap(weld.points);
    } else {
        const auto less = [](const Vector3& a, const Vector3& b) {
            return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z)));
        };
        std::map<Vector3, unsigned, decltype(less)> first(less);
        for (unsigned i = 0; i < r.vertexes.size(); ++i) {
            const Vector3& p = r.vertexes[i];
            // A point that is not a number equals none.
            if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
                to[i] = unsigned(points.size());
                points.push_back(p);
                continue;
            }
            const auto found = first.emplace(p, unsigned(points.size()));
            if (found.second)
                points.push_back(p);
            to[i] = found.first->second;
        }
    }
    if (points.size() == r.vertexes.size())
        return false;
    for (auto& loop : r.loops)
        for (std::uint16_t& i : loop)
            i = std::uint16_t(to[i]);
    r.vertexes.swap(points);
    return true;
}

constexpr unsigned cMax16 = POLYHEDRON::cMaxCount;

// The repair of a record: pairs, closes and stitches, then rebuilds through the linked
// solid and its clean-up passes; returns the compact record the solid becomes.
std::unique_ptr<POLYHEDRON> repairRecord(Record& r, double tolerance, bool nearWeld,
                                         const HalfEdgeTable* halfEdges = nullptr, bool* fits = nullptr)
{
    // Half-edges registered before the weld merged vertexes name the old numbers: they
    // are paired afresh.
    const bool merged = weldVertexes(r, nearWeld);
    weld(r, merged || (halfEdges && halfEdges->faces() != r.loops.size()) ? nullptr : halfEdges);
    VertList solid;
    {
        std::vector<std::vector<unsigned>> loops(r.loops.size());
        for (std::size_t f = 0; f < r.loops.size(); ++f)
            if (r.loops[f].size() >= 2)
                loops[f].assign(r.loops[f].begin(), r.loops[f].end());
        buildSolid(r.vertexes, loops, r.planes, solid);
    }
    r = Record();
    solid.dissolveBackToBack(1e-9);
    if (tolerance > 0)
        solid.collapseSmallTriangles(tolerance);
    solid.removeDegenerateSides();
    solid.removeDegreeTwoVertices();
    // An empty record when the solid has outgrown 16-bit numbers.
    if (fits)
        *fits = unsigned(solid.verts.count) <= POLYHEDRON::cMaxCount &&
                unsigned(solid.bones.count) <= POLYHEDRON::cMaxCount &&
                unsigned(solid.sides.count) <= POLYHEDRON::cMaxCount;
    std::unique_ptr<POLYHEDRON> record(makePOLYHEDRON(solid));
    solid.clear();
    return record;
}

// A polyhedron without faces: its vertexes, and its edge numbers cut to 16 bits and
// widened again.
void withoutFaces(const Vector3* vertexes, unsigned nVertexes, const Edge* edges, unsigned nEdges, VelPolyhedron& out)
{
    VelPolyhedron r;
    r.resizeVertexes(nVertexes, false);
    std::copy(vertexes, vertexes + nVertexes, r.vertexes);
    r.resizeEdges(nEdges, false);
    for (unsigned e = 0; e < nEdges; ++e)
        r.edges[e] = Edge(std::uint16_t(edges[e].vertex0), std::uint16_t(edges[e].vertex1),
                          std::uint16_t(edges[e].face0), std::uint16_t(edges[e].face1));
    swap(r, out);
}

}  // namespace

void repairPolyhedron(const VelPolyhedron& in, VelPolyhedron& out, double tolerance)
{
    if (in.nFaces == 0) {
        withoutFaces(in.vertexes, in.nVertexes, in.edges, in.nEdges, out);
        return;
    }
    // 16-bit indices cannot name more vertexes: cut short, they would join faces to the
    // wrong vertexes.
    if (in.nVertexes > cMax16) {
        out.clear();
        return;
    }
    Record r;
    r.vertexes.assign(in.vertexes, in.vertexes + in.nVertexes);
    std::vector<std::uint16_t> entries;
    for (unsigned f = 0; f < in.nFaces; ++f) {
        entries.clear();
        for (unsigned k = 0; k < in.faces[f].count; ++k)
            if (in.faces[f].index[k] < in.nVertexes)
                entries.push_back(std::uint16_t(in.faces[f].index[k]));
        r.loops.push_back(closedLoop(entries));
        r.planes.push_back(in.faces[f].plane);
    }
    repairRecord(r, tolerance, false)->toVelPolyhedron(out);
}

bool repairLoops(std::vector<Vector3>&& vertexes, std::vector<std::vector<unsigned>>&& loops,
                 std::vector<Plane3>&& planes, WorkPolyhedron& out, double tolerance, const HalfEdgeTable* halfEdges)
{
    releaseWorkPolyhedron(out);
    // More vertexes than 16 bits can name, or no face (the rebuilt solid then meets none
    // of the vertexes either): out stays empty.
    if (vertexes.size() > cMax16)
        return false;
    if (loops.empty())
        return true;
    Record r;
    r.vertexes = std::move(vertexes);
    r.loops.resize(loops.size());
    std::vector<std::uint16_t> entries;
    for (std::size_t f = 0; f < loops.size(); ++f) {
        entries.assign(loops[f].begin(), loops[f].end());
        r.loops[f] = closedLoop(entries);
    }
    std::vector<std::vector<unsigned>>().swap(loops);
    r.planes = std::move(planes);
    // The record's arrays become out's.
    bool fits = true;
    std::unique_ptr<POLYHEDRON> record = repairRecord(r, tolerance, true, halfEdges, &fits);
    out.vertexes = record->vertexes;
    out.edges = record->edges;
    out.faces = record->faces;
    out.nVertexes = record->nVertexes;
    out.nEdges = record->nEdges;
    out.nFaces = record->nFaces;
    record->vertexes = nullptr;
    record->edges = nullptr;
    record->faces = nullptr;
    record->nVertexes = record->nEdges = record->nFaces = 0;
    return fits;
}

}  // namespace vel
