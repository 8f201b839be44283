/*
 * Derives and repairs the parts of a polyhedron: face planes, edge table, plane signs, loop
 * winding and welded vertices. Faces are loops of vertex indices that repeat the first index at
 * the end. completePolyhedron fits the planes, rebuilds the edges and then settles the plane
 * signs, either against the vertex centroid or by spreading from a seed face across shared edges.
 * That spreading relies on the edge table, through buildFaceAdjacency and findFaceApex, so
 * whatever changes the loops or vertex numbers must be followed by rebuildEdges.
 */
#include "PolyhedrEx.h"

#include "Contour.h"
#include "Contour3d.h"
#include "ErrorLine.h"
#include "FaceFrame.h"
#include "Geometry2d.h"
#include "PlaneFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>

namespace {

const char kUnit[] = "PolyhedrEx.cpp";
// Serves both as the limit for vanishing lengths and as the weld distance; the grid below (kCell,
// NeighbourSteps) is sized from the latter.
constexpr double kEps = 1e-10;
constexpr double kHalfPi = 1.570796326794895;

// The edge table is not part of this test; functions that need edges check for them separately.
bool HasParts(const POLYHEDRON& p)
{
    return p.faceCount != 0 && p.vertexCount != 0 && p.vertices != nullptr && p.faces != nullptr;
}

void NegatePlane(POLYHEDRON& p, int face) { p.faces[face].plane = -p.faces[face].plane; }

// One bit per face in 32-bit words: face 37 is bit 5 of word 1. The array must cover faceCount
// bits.
bool IsFixed(const std::uint32_t* fixed, int face) { return (fixed[face / 32] >> (face % 32)) & 1u; }

// Both arguments must be unit vectors, as the dot product is taken directly for the cosine.
double AngleBetween(const VECTOR& a, const VECTOR& b) { return SafeAcos(a | b); }

}  // namespace

FaceNeighbours::FaceNeighbours(int face, int expected) : m_face(face)
{
    if (expected > 0)
        m_pairs.reserve(expected);
}

// The same face may be listed again over a different edge. orientPlanesConsistently uses this as a
// further attempt when one shared edge does not settle the sign.
void FaceNeighbours::addNeighbour(int face, int edge)
{
    const std::pair<int, int> pair(face, edge);
    if (std::find(m_pairs.begin(), m_pairs.end(), pair) == m_pairs.end())
        m_pairs.push_back(pair);
}

void getVertices(const POLYHEDRON& p, std::vector<VECTOR>& out)
{
    out.clear();
    if (p.vertices != nullptr)
        out.assign(p.vertices, p.vertices + p.vertexCount);
}

// The closing repetition is included: a triangle comes out as four entries, such as 5, 6, 7, 5. An
// invalid face or a missing loop gives an empty list.
void getFaceLoop(const POLYHEDRON& p, int face, std::vector<int>& out)
{
    out.clear();
    if (face < 0 || face >= p.faceCount || p.faces[face].loop == nullptr)
        return;
    const int length = p.LoopLength(face);
    out.assign(p.faces[face].loop, p.faces[face].loop + length);
}

void faceLoopPoints(const POLYHEDRON& p, int face, std::vector<VECTOR>& out)
{
    out.clear();
    out.reserve(512);
    std::vector<int> loop;
    getFaceLoop(p, face, loop);
    // Stops before the closing repetition. Writing i + 1 < size instead of i < size - 1 keeps an
    // empty loop from wrapping around in unsigned arithmetic.
    for (size_t i = 0; i + 1 < loop.size(); ++i)
        out.push_back(p.vertices[loop[i]]);
}

VECTOR usedVerticesCentroid(const POLYHEDRON& p)
{
    // Marking vertices first makes each one count once, though several faces and the closing
    // repetition name it. Vertices that no face names do not shift the centroid.
    std::vector<bool> used(p.vertexCount, false);
    std::vector<int> loop;
    for (int f = 0; f < p.faceCount; ++f) {
        getFaceLoop(p, f, loop);
        for (int index : loop)
            used[index] = true;
    }
    VECTOR sum(0, 0, 0);
    int count = 0;
    for (int i = 0; i < p.vertexCount; ++i)
        if (used[i]) {
            sum += p.vertices[i];
            ++count;
        }
    return count == 0 ? VECTOR(0, 0, 0) : sum / count;
}

VECTOR polyhedronCentroid(const POLYHEDRON& p) { return p.IsEmpty() ? VECTOR(0, 0, 0) : usedVerticesCentroid(p); }

double polyhedronRadius(const POLYHEDRON& p)
{
    if (p.IsEmpty() || p.vertexCount == 0)
        return 0;
    const VECTOR c = usedVerticesCentroid(p);
    double radius = 0;
    // Runs over the whole vertex array, including vertices that no face uses and that the centre
    // therefore ignores.
    for (int i = 0; i < p.vertexCount; ++i)
        radius = std::max(radius, (p.vertices[i] - c).abs());
    return radius;
}

// Keeps the closing repetition, unlike faceLoopPoints: a triangle gives four points.
std::vector<VECTOR> closedFaceLoopPoints(const POLYHEDRON& p, int face)
{
    std::vector<int> loop;
    getFaceLoop(p, face, loop);
    std::vector<VECTOR> points;
    points.reserve(loop.size());
    for (int index : loop)
        points.push_back(p.vertices[index]);
    return points;
}

namespace {

Contour3d FacePolygon(const POLYHEDRON& p, int face) { return Contour3d(closedFaceLoopPoints(p, face)); }

}  // namespace

double faceArea(const POLYHEDRON& p, int face)
{
    if (face < 0 || face >= p.faceCount) {
        GeometryErrorLine(kUnit, 1982);
        return 0;
    }
    return FacePolygon(p, face).GetArea();
}

VECTOR& faceCenter(const POLYHEDRON& p, VECTOR& out, int face)
{
    out = VECTOR(0, 0, 0);
    if (face < 0 || face >= p.faceCount) {
        GeometryErrorLine(kUnit, 1995);
        return out;
    }
    if (!FacePolygon(p, face).GetCenter(out)) {
        GeometryErrorLine(kUnit, 2002);
        out = VECTOR(0, 0, 0);
    }
    return out;
}

// Replaces each plane by the best fit through the face's corners. The sign of a fitted normal is
// arbitrary, so an orientation step has to follow. On false, faces before the failing one already
// carry their new planes.
bool fitFacePlanes(POLYHEDRON& p)
{
    if (p.IsEmpty())
        return true;
    if (!HasParts(p))
        return false;
    if (p.vertexCount < 3)
        return true;
    std::vector<VECTOR> points;
    for (int f = 0; f < p.faceCount; ++f) {
        faceLoopPoints(p, f, points);
        VECTOR normal, centre;
        if (!FitPlane(static_cast<int>(points.size()), points.data(), normal, centre))
            return false;
        const double length = normal.abs();
        if (length < kEps)
            return false;
        // Planes satisfy normal | x + d = 0: a face around (0, 0, 2) with normal (0, 0, 1) gets d
        // = -2.
        p.faces[f].plane = PLANE(normal / length, -(centre | normal) / length);
    }
    return true;
}

// Builds one edge entry per pair of faces that share two vertices. A side is first noted with
// faceA equal to faceB and reaches the output when a second face meets it, so a side used by one
// face alone yields no edge.
bool rebuildEdges(POLYHEDRON& p)
{
    if (p.IsEmpty())
        return true;
    if (!HasParts(p))
        return false;
    // Entries by their smaller vertex: a vector per vertex keeps the lookup linear.
    std::vector<std::vector<POLY_EDGE>> byLow(p.vertexCount);
    std::vector<POLY_EDGE> output;
    output.reserve(p.vertexCount + p.faceCount);
    for (int f = 0; f < p.faceCount; ++f) {
        const std::uint16_t* loop = p.faces[f].loop;
        const int corners = p.LoopLength(f) - 1;
        const auto face = static_cast<std::uint16_t>(f);
        for (int i = 0; i < corners; ++i) {
            const std::uint16_t a = loop[i], b = loop[i + 1];
            // The smaller index goes first, so both faces find the same entry although they may
            // run along the side in opposite directions.
            const std::uint16_t lo = std::min(a, b), hi = std::max(a, b);
            std::vector<POLY_EDGE>& list = byLow[lo];
            // The length is fixed before the scan, so entries added below for this same face are
            // not visited in this round.
            const size_t known = list.size();
            bool matched = false;
            for (size_t k = 0; k < known; ++k) {
                if (list[k].vertexB != hi)
                    continue;
                matched = true;
                POLY_EDGE& entry = list[k];
                // The same face running along a side twice makes no pair with itself.
                if (entry.faceB == face)
                    continue;
                if (entry.faceA == entry.faceB) {
                    entry.faceB = face;
                    output.push_back(entry);
                    break;
                }
                // A third face on the side pairs with both earlier ones: after {3, 7, 0, 1}, face
                // 2 adds {3, 7, 0, 2} and {3, 7, 1, 2}. The face numbers are copied into the list
                // before push_back can move the entries.
                for (const std::uint16_t g : {entry.faceA, entry.faceB}) {
                    const bool paired = std::any_of(list.begin(), list.end(), [&](const POLY_EDGE& e) {
                        return e.vertexB == hi && e.faceA == g && e.faceB == face;
                    });
                    if (!paired) {
                        const POLY_EDGE extra{lo, hi, g, face};
                        list.push_back(extra);
                        output.push_back(extra);
                    }
                }
            }
            if (!matched)
                list.push_back(POLY_EDGE{lo, hi, face, face});
        }
    }
    // The old table goes before the size check, so a false from that check leaves the polyhedron
    // without edges, not with outdated ones.
    delete[] p.edges;
    p.edges = nullptr;
    p.edgeCount = 0;
    if (output.size() >= static_cast<size_t>(POLYHEDRON::kMaxCount))
        return false;
    if (!output.empty()) {
        p.edges = new POLY_EDGE[output.size()];
        std::copy(output.begin(), output.end(), p.edges);
        p.edgeCount = static_cast<std::uint16_t>(output.size());
    }
    return true;
}

// Makes winding and plane agree for each face by projecting the loop into a frame built from its
// normal. With flipPlanes the loop decides and the plane is negated; otherwise the plane decides
// and the loop is reversed. Reversing leaves the edge table valid, since its vertex pairs are
// sorted.
bool orientLoopsToPlanes(POLYHEDRON& p, bool flipPlanes)
{
    if (p.faceCount == 0)
        return p.edgeCount == 0 && p.vertexCount == 0;
    if (!HasParts(p))
        return false;
    std::vector<VECTOR> points;
    for (int f = 0; f < p.faceCount; ++f) {
        faceLoopPoints(p, f, points);
        if (points.empty())
            continue;
        VECTOR c(0, 0, 0);
        for (const VECTOR& v : points)
            c += v;
        c = c / static_cast<double>(points.size());
        // The longest arm from the centre to a corner becomes the first axis, which gives the most
        // stable direction.
        VECTOR a = points[0] - c;
        for (const VECTOR& v : points)
            if ((v - c).abs() > a.abs())
                a = v - c;
        // A face whose corners all coincide has no winding, so it is passed over and does not
        // count as a failure.
        if (a.abs() < kEps)
            continue;
        a = a / a.abs();
        VECTOR b = a & p.faces[f].plane.normal;
        // The cross product vanishes for a zero normal or one parallel to the arm; no frame exists
        // then.
        if (b.abs() < kEps)
            return false;
        b = b / b.abs();
        CContour2d projected(static_cast<int>(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            *projected.GetPoint(static_cast<int>(i)) = VECTOR2(a | (points[i] - c), b | (points[i] - c));
        if (projected.GetOrientation() != 0)
            continue;
        if (flipPlanes) {
            NegatePlane(p, f);
        } else {
            // Read backwards from the closing repetition: the first index stays first.
            std::uint16_t* loop = p.faces[f].loop;
            // With four corners, 4 5 6 7 4 becomes 4 7 6 5 4; both ends stay, so the loop remains
            // closed.
            std::reverse(loop + 1, loop + points.size());
        }
    }
    return true;
}

// Turns each plane so that the vertex centroid lies on its negative side. This means outward where
// the centroid is behind every face, as in a convex body. A plane z = 1 stored as normal (0, 0,
// -1), d = 1 gives +1 at the origin and is negated.
bool orientPlanesOutward(POLYHEDRON& p)
{
    if (!HasParts(p))
        return false;
    const VECTOR c = usedVerticesCentroid(p);
    for (int f = 0; f < p.faceCount; ++f) {
        const PLANE& plane = p.faces[f].plane;
        if ((plane.normal | c) + plane.d > 0)
            NegatePlane(p, f);
    }
    return true;
}

bool buildFaceAdjacency(const POLYHEDRON& p, std::vector<FaceNeighbours>& out)
{
    if (!HasParts(p) || p.edges == nullptr || p.edgeCount == 0)
        return false;
    out.clear();
    out.reserve(p.faceCount);
    // One entry per face in face order, so the result can be indexed by face number. The reserve
    // is one neighbour per side.
    for (int f = 0; f < p.faceCount; ++f)
        out.emplace_back(f, std::max(p.LoopLength(f) - 1, 0));
    for (int e = 0; e < p.edgeCount; ++e) {
        const POLY_EDGE& edge = p.edges[e];
        // An edge table made elsewhere may name faces that do not exist.
        if (edge.faceA >= p.faceCount || edge.faceB >= p.faceCount)
            continue;
        out[edge.faceA].addNeighbour(edge.faceB, e);
        out[edge.faceB].addNeighbour(edge.faceA, e);
    }
    return true;
}

// Finds a corner that spans, with the edge e0-e1, a triangle lying in the face. The caller uses it
// to tell on which side of the edge the face extends. False with apex -1 means that no corner
// qualified.
bool findFaceApex(const POLYHEDRON& p, int face, int e0, int e1, int& apex)
{
    apex = -1;
    if (face < 0 || face >= p.faceCount)
        return false;
    const std::uint16_t* loop = p.faces[face].loop;
    if (loop == nullptr || e0 < 0 || e1 < 0 || e0 >= p.vertexCount || e1 >= p.vertexCount || loop[1] == loop[0])
        return false;
    std::vector<int> indices;
    getFaceLoop(p, face, indices);
    // Drops the closing repetition, so that the modulo steps below wrap from the last corner to
    // the first.
    indices.pop_back();
    const int n = static_cast<int>(indices.size());
    if (n <= 2)
        return false;
    if (n == 3) {
        for (int w : indices)
            if (w != e0 && w != e1) {
                apex = w;
                return true;
            }
        return false;
    }
    const VECTOR& b = p.vertices[e0];
    const VECTOR& c = p.vertices[e1];
    if ((b - c).abs() < kEps)
        return false;
    const VECTOR e = (b - c) / (b - c).abs();
    std::vector<VECTOR> points;
    for (int w : indices)
        points.push_back(p.vertices[w]);
    FaceFrame frame;
    const PLANE plane = p.faces[face].plane;
    makeFaceFrame(frame, points, &plane);
    CContour2d contour;
    projectToFaceFrame(frame, points, contour);
    auto angleAt = [&](const VECTOR& w) {
        const VECTOR d = b - w;
        return AngleBetween(e, d / d.abs());
    };
    // Corners at either end of the edge span no triangle, and one at b would make angleAt divide
    // by zero.
    auto nearEnds = [&](const VECTOR& w) { return (b - w).abs() <= kEps || (c - w).abs() <= kEps; };
    // In a convex face any triangle of corners lies inside, so the choice is free: the corner
    // whose line to b is closest to perpendicular to the edge wins, which keeps the later cross
    // products well away from zero.
    if (contour.IsConvex()) {
        double best = -1;
        int found = -1;
        for (int w : indices) {
            if (nearEnds(p.vertices[w]))
                continue;
            double theta = angleAt(p.vertices[w]);
            // Folds angles over the right angle back, so 100 degrees ranks the same as 80.
            if (theta > kHalfPi)
                theta = kGeometryPi - theta;
            if (theta > best) {
                best = theta;
                found = w;
            }
        }
        if (found >= 0) {
            apex = found;
            return true;
        }
    }
    VECTOR2 b2(0, 0), c2(0, 0);
    toFaceFrame(frame, b2, b);
    toFaceFrame(frame, c2, c);
    for (int j = 0; j < n; ++j) {
        const int w = indices[j];
        const VECTOR& wp = p.vertices[w];
        if (nearEnds(wp))
            continue;
        const double theta = angleAt(wp);
        // Skips corners within about 0.1 degree of the edge's line, whose triangle would be nearly
        // flat.
        if (theta < 0.001745329251994328 || theta > 3.139847324337796)
            continue;
        const int next = indices[(j + 1) % n], prev = indices[(j + n - 1) % n];
        const VECTOR2 w2 = *contour.GetPoint(j);
        std::vector<VECTOR2> crossings;
        if (!IntersectSegmentContour(Segment2d(w2, b2), contour, crossings))
            return false;
        // When b is the loop neighbour of w, the segment is a side of the face itself and the
        // crossing count and midpoint test do not apply to it.
        const bool adjB = e0 == next || e0 == prev;
        // A clean diagonal meets the outline at its two ends; more crossings mean that it leaves
        // the face.
        const bool okB = crossings.size() == 2 || adjB;
        if (!IntersectSegmentContour(Segment2d(w2, c2), contour, crossings))
            return false;
        const bool adjC = e1 == next || e1 == prev;
        const bool okC = crossings.size() == 2 || adjC;
        if (!okB || !okC)
            continue;
        // Two crossings alone do not prove a diagonal: across a notch, the segment can touch the
        // outline at both ends and run outside. The midpoint decides.
        const VECTOR2 m1 = (w2 + b2) / 2, m2 = (w2 + c2) / 2;
        if ((!contour.Contains(m1) && !adjB) || (!contour.Contains(m2) && !adjC))
            continue;
        apex = w;
        return true;
    }
    return false;
}

// Measures against the given vertex array, which is indexed by the loops of p, so positions other
// than p.vertices can be used. An invalid face gives -1.
double pointToFaceDistance(const POLYHEDRON& p, const VECTOR& point, int face, const VECTOR* vertices)
{
    if (face < 0 || face >= p.faceCount || p.faces[face].loop == nullptr)
        return -1;
    const PLANE& plane = p.faces[face].plane;
    const VECTOR& n = plane.normal;
    const double s = (n | point) + plane.d;
    // The foot of the perpendicular on the face's plane, given a unit normal.
    const VECTOR q = point - n * (s / n.abs());
    VECTOR u, v;
    supplement_reper(n, u, v);
    std::vector<int> loop;
    getFaceLoop(p, face, loop);
    loop.pop_back();
    std::vector<VECTOR2> polygon;
    for (int index : loop)
        polygon.emplace_back(u | vertices[index], v | vertices[index]);
    std::vector<int> inside;
    if (PointsInPolygon(polygon, {VECTOR2(u | q, v | q)}, inside) > 0)
        return (q - point).abs();
    // When the foot is outside the face, the distance to the nearest corner is returned, not to
    // the nearest side: for a square from (0, 0) to (2, 2) and a point at (1, -1) in its plane,
    // about 1.41.
    double nearest = std::numeric_limits<double>::max();
    for (int index : loop)
        nearest = std::min(nearest, (vertices[index] - point).abs());
    return nearest;
}

namespace {

// Looks for a face whose outer side can be told without any neighbour, and orients its plane. From
// a probe far out along the normal, the face must be nearer than all the others. Among the
// candidates the one with the widest margin becomes the seed.
bool AutomaticSeed(POLYHEDRON& p, int& seed)
{
    VECTOR lo = p.vertices[0], hi = p.vertices[0];
    for (int i = 1; i < p.vertexCount; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p.vertices[i][k]);
            hi[k] = std::max(hi[k], p.vertices[i][k]);
        }
    // The diagonal of the bounding box, so a probe this far from a face centre gets beyond the
    // body's extent along the normal.
    const double reach = (hi - lo).abs();
    struct Candidate {
        bool negative;
        double clearance;
        int face;
    };
    std::vector<Candidate> candidates;
    std::vector<VECTOR> points;
    for (int j = 0; j < p.faceCount && candidates.size() < 26; ++j) {
        const VECTOR c = p.GetFaceCenter(p.faces[j]);
        faceLoopPoints(p, j, points);
        double spread = 0;
        for (const VECTOR& v : points)
            spread = std::max(spread, (v - c).abs());
        if (spread < kEps)
            continue;
        VECTOR n = p.faces[j].plane.normal;
        if (n.abs() < kEps)
            return false;
        n = n / n.abs();
        for (const bool negative : {false, true}) {
            // For a unit cube, reach is about 1.73. Above the top face the nearest other corner
            // distance is about 1.87, a clearance of 0.14. On the inner side the probe comes out
            // 0.73 below the bottom face, which is nearer than reach and rejects that side.
            const VECTOR probe = negative ? c - n * reach : c + n * reach;
            double clearance = std::numeric_limits<double>::max();
            bool accepted = true;
            for (int r = 0; r < p.faceCount && accepted; ++r) {
                if (r == j)
                    continue;
                const double w = pointToFaceDistance(p, probe, r, p.vertices);
                // Ties within kEps are rejected as well, so an accepted face is strictly the
                // nearest.
                if (std::fabs(w - reach) < kEps || w < reach)
                    accepted = false;
                else
                    clearance = std::min(clearance, w - reach);
            }
            if (accepted) {
                candidates.push_back({negative, clearance, j});
                // The positive side is tried first, so a plane that already passes there is kept
                // as it is.
                break;
            }
        }
    }
    if (candidates.empty())
        return false;
    const Candidate* best = &candidates[0];
    for (const Candidate& c : candidates)
        if (c.clearance > best->clearance)
            best = &c;
    // The accepted probe lay against the normal, so negating the plane makes it face the probe.
    if (best->negative)
        NegatePlane(p, best->face);
    seed = best->face;
    return true;
}

}  // namespace

// Spreads plane signs from oriented faces to their neighbours until every face is reached. The
// start is seedFace if not negative, else the fixed faces, else an automatic seed when seedFace is
// -1. On false, planes may already have been changed.
bool orientPlanesConsistently(POLYHEDRON& p, int seedFace, const std::uint32_t* fixed)
{
    if (!HasParts(p) || p.faceCount <= 3)
        return true;
    if (p.edges == nullptr || p.edgeCount == 0)
        return false;
    std::vector<FaceNeighbours> adjacency;
    if (!buildFaceAdjacency(p, adjacency))
        return false;
    const int faceCount = p.faceCount;
    // States: 0 not yet oriented, 1 oriented with neighbours to visit, 2 finished. attempts counts
    // the neighbour entries through which a face can still be settled.
    std::vector<int> attempts(faceCount), state(faceCount, 0);
    for (int f = 0; f < faceCount; ++f)
        attempts[f] = adjacency[f].count();
    int remaining;
    if (seedFace >= 0) {
        if (seedFace >= faceCount)
            return false;
        state[seedFace] = 1;
        remaining = faceCount - 1;
    } else if (fixed != nullptr) {
        remaining = faceCount;
        // All fixed faces start as sources and keep their planes, as faces with a nonzero state
        // are skipped below.
        for (int f = 0; f < faceCount; ++f)
            if (IsFixed(fixed, f)) {
                state[f] = 1;
                --remaining;
            }
    } else if (seedFace == -1) {
        int seed = -1;
        if (!AutomaticSeed(p, seed))
            return false;
        state[seed] = 1;
        remaining = faceCount - 1;
    } else {
        return false;
    }
    const VECTOR* v = p.vertices;
    // Faces whose neighbours are still pending, lowest first.
    std::set<int> pending;
    for (int f = 0; f < faceCount; ++f)
        if (state[f] == 1)
            pending.insert(f);
    while (remaining > 0) {
        // Faces remain but no source is left: they have no edge path to the start, so their sign
        // cannot be derived.
        if (pending.empty())
            return false;
        const int i = *pending.begin();
        pending.erase(pending.begin());
        const FaceNeighbours& around = adjacency[i];
        for (int k = 0; k < around.count(); ++k) {
            const int t = around.neighbour(k);
            if (state[t] != 0)
                continue;
            const POLY_EDGE& edge = p.edges[around.edge(k)];
            int apexI = -1, apexT = -1;
            if (!findFaceApex(p, i, edge.vertexA, edge.vertexB, apexI) ||
                !findFaceApex(p, t, edge.vertexA, edge.vertexB, apexT)) {
                // Another edge may still settle this face. Once its last entry has failed too, the
                // whole run fails.
                if (--attempts[t] == 0)
                    return false;
                continue;
            }
            const VECTOR b = v[edge.vertexA] - v[edge.vertexB];
            const VECTOR c = v[apexI] - v[edge.vertexB];
            if (b.abs() <= kEps || c.abs() <= kEps)
                return false;
            PLANE& planeT = p.faces[t].plane;
            const double length = planeT.normal.abs();
            if (std::fabs(length - 1) >= kEps) {
                // The normal and d are divided alike, so the plane stays where it is.
                planeT.normal = planeT.normal / length;
                planeT.d /= length;
            }
            const VECTOR g = v[edge.vertexB] - v[apexT];
            if (g.abs() < kEps)
                return false;
            // Positive when face i's normal agrees with the edge crossed with the direction to its
            // apex; this records the sense in which the normal goes with the shared edge.
            const double s = (b & c) | p.faces[i].plane.normal;
            const VECTOR bu = b / b.abs(), gu = g / g.abs();
            // The neighbour's apex lies across the edge, so g runs from it towards the edge,
            // reversing the product. For A (0, 1, 0), B at the origin and apexes (-1, 0, 0) and
            // (1, 0, 0), a +z normal on face i gives +z for t, as two coplanar faces need.
            const VECTOR expected = s > 0 ? bu & gu : bu & (-gu);
            if ((planeT.normal | expected) < 0)
                NegatePlane(p, t);
            // Marked at once, so that no later face decides this sign again.
            state[t] = 1;
            pending.insert(t);
            --remaining;
        }
        state[i] = 2;
        if (remaining < 1)
            return true;
    }
    return true;
}

bool orientPlanes(POLYHEDRON& p, bool outward, int seedFace, const std::uint32_t* fixed)
{
    if (p.IsEmpty())
        return true;
    // Outward orientation disregards seedFace and fixed; they matter for the consistent one.
    return outward ? orientPlanesOutward(p) : orientPlanesConsistently(p, seedFace, fixed);
}

bool completePolyhedron(POLYHEDRON& p, bool outward)
{
    if (p.IsEmpty())
        return true;
    // Both steps precede the orientation, because that flips fitted planes and, in the consistent
    // case, walks the edge table.
    if (!fitFacePlanes(p) || !rebuildEdges(p))
        return false;
    return outward ? orientPlanesOutward(p) : orientPlanesConsistently(p, -1, nullptr);
}

// Face f takes entries from starts[f] up to starts[f + 1], closing index included: starts {0, 4,
// 9} gives a triangle and a quadrilateral. The planes are zero until the caller fills them, and
// the array belongs to the caller, even with no faces.
POLY_FACE* newFaceArray(const std::vector<std::uint16_t>& entries, const std::vector<int>& starts)
{
    const size_t count = starts.empty() ? 0 : starts.size() - 1;
    auto* faces = new POLY_FACE[count];
    for (size_t f = 0; f < count; ++f) {
        faces[f].loop = NewFaceLoop(entries.data() + starts[f], starts[f + 1] - starts[f]);
        faces[f].plane = PLANE(VECTOR(0, 0, 0), 0);
    }
    return faces;
}

namespace {

// Grid cells much wider than the weld distance: two vertices closer than it lie in
// the same cell or, when one is near a cell wall, in the cell behind that wall. Each
// vertex is compared with the few others in one cell, rarely more.
struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
    size_t operator()(const CellKey& k) const
    {
        // Mixing affects speed alone; equality of cells is decided by operator==.
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.z) + 0x85157AF5ull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

// A hundred times the weld distance, so a vertex rarely lies near a wall and a search usually
// stays in one cell.
constexpr double kCell = 1e-8;

std::int64_t CellOf(double value)
{
    const double cell = std::floor(value / kCell);
    // Far or non-finite coordinates share the end cells; the distance test still
    // decides, so this costs comparisons, never a wrong weld.
    if (!(cell > -9.0e18))
        return std::numeric_limits<std::int64_t>::min();
    if (!(cell < 9.0e18))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(cell);
}

CellKey KeyOf(const VECTOR& v) { return CellKey{CellOf(v.x), CellOf(v.y), CellOf(v.z)}; }

// The cell steps along one axis worth looking at: this cell, and a neighbour when the
// value lies near that wall (always both for far or non-finite values).
int NeighbourSteps(double value, std::int64_t cell, int steps[3])
{
    int count = 0;
    steps[count++] = 0;
    // Far out, the wall's position is not known to the weld distance.
    const bool coarse = !(std::fabs(value) < 1e4);
    const double start = static_cast<double>(cell) * kCell;
    // Twice the weld distance leaves room for rounding. A value at 3.00005e-8 is 5e-13 from the
    // lower wall of cell 3, so cell 2 is searched too; at 3.5e-8 one cell is enough.
    if (coarse || !(value - start > 2 * kEps))
        steps[count++] = -1;
    if (coarse || !(start + kCell - value > 2 * kEps))
        steps[count++] = 1;
    return count;
}

std::int64_t Step(std::int64_t value, int delta)
{
    // Stays put at either end, because going on would overflow. The same cell may then be searched
    // twice, which gives the same mapping again.
    if ((delta < 0 && value == std::numeric_limits<std::int64_t>::min()) ||
        (delta > 0 && value == std::numeric_limits<std::int64_t>::max()))
        return value;
    return value + delta;
}

}  // namespace

bool mergeCloseVertices(POLYHEDRON& p)
{
    // Vertex numbers are about to change, so the old edges would point to wrong vertices. The
    // table stays empty until rebuildEdges runs, as weldVertices arranges.
    delete[] p.edges;
    p.edges = nullptr;
    p.edgeCount = 0;
    const int n = p.vertexCount;
    if (n == 0 || p.vertices == nullptr)
        return false;
    // Each cell's vertices as a chain through `next`, so that filling the grid
    // allocates nothing per cell.
    std::unordered_map<CellKey, int, CellHash> first;
    first.reserve(n);
    std::vector<int> next(n, -1);
    std::vector<CellKey> keys(n);
    // Filling from the last vertex to the first leaves each chain in ascending order, with its
    // lowest vertex at the head.
    for (int i = n - 1; i >= 0; --i) {
        keys[i] = KeyOf(p.vertices[i]);
        const auto [slot, added] = first.emplace(keys[i], i);
        if (!added) {
            next[i] = slot->second;
            slot->second = i;
        }
    }
    std::vector<int> map(n, -1);
    std::vector<VECTOR> kept;
    kept.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (map[i] >= 0)
            continue;
        const int k = static_cast<int>(kept.size());
        // The lowest vertex of a group keeps its exact position; nothing is averaged.
        kept.push_back(p.vertices[i]);
        map[i] = k;
        int sx[3], sy[3], sz[3];
        const int nx = NeighbourSteps(p.vertices[i].x, keys[i].x, sx);
        const int ny = NeighbourSteps(p.vertices[i].y, keys[i].y, sy);
        const int nz = NeighbourSteps(p.vertices[i].z, keys[i].z, sz);
        for (int a = 0; a < nx; ++a)
            for (int b = 0; b < ny; ++b)
                for (int c = 0; c < nz; ++c) {
                    const CellKey near{Step(keys[i].x, sx[a]), Step(keys[i].y, sy[b]), Step(keys[i].z, sz[c])};
                    const auto found = first.find(near);
                    if (found == first.end())
                        continue;
                    // Distances are measured to the kept vertex and do not chain: at 0, 0.8e-10
                    // and 1.6e-10 along a line, the second joins the first and the third stays
                    // separate. A vertex near two kept ones ends up with the later.
                    for (int j = found->second; j >= 0; j = next[j])
                        if (j > i && (p.vertices[j] - p.vertices[i]).abs() < kEps)
                            map[j] = k;
                }
    }
    std::vector<std::uint16_t> entries;
    std::vector<int> starts{0};
    std::vector<PLANE> planes;
    entries.reserve(static_cast<size_t>(p.faceCount) * 4);
    std::vector<std::uint16_t> loop;
    for (int f = 0; f < p.faceCount; ++f) {
        loop.clear();
        const int corners = p.LoopLength(f) - 1;
        for (int c = 0; c < corners; ++c) {
            const auto index = static_cast<std::uint16_t>(map[p.faces[f].loop[c]]);
            // Welding can make neighbouring corners equal: if 2 becomes 1, the loop 0 1 2 3
            // shrinks to 0 1 3.
            if (loop.empty() || loop.back() != index)
                loop.push_back(index);
        }
        // One removal is enough, since the corner before the last already differs from it.
        if (loop.size() > 1 && loop.back() == loop.front())
            loop.pop_back();
        // A face left with fewer than three corners is dropped and later faces move down, so face
        // numbers from before the call may no longer match.
        if (loop.size() < 3)
            continue;
        entries.insert(entries.end(), loop.begin(), loop.end());
        entries.push_back(loop.front());
        starts.push_back(static_cast<int>(entries.size()));
        planes.push_back(p.faces[f].plane);
    }
    POLY_FACE* faces = newFaceArray(entries, starts);
    // Surviving faces keep their former planes; nothing is refitted to the welded positions.
    for (size_t f = 0; f < planes.size(); ++f)
        faces[f].plane = planes[f];
    // The old faces go first, as their loops hold numbers of the old vertex array, which may be
    // longer than the new one.
    p.SetFaces(nullptr, 0);
    p.SetVertices(kept);
    if (planes.empty())
        delete[] faces;
    else
        p.SetFaces(faces, static_cast<int>(planes.size()));
    return true;
}

bool weldVertices(POLYHEDRON& p)
{
    if (!mergeCloseVertices(p))
        return false;
    // Unlike the rebuild on its own, a polyhedron left without faces fails here.
    if (!HasParts(p))
        return false;
    return rebuildEdges(p);
}

bool appendPolyhedron(const POLYHEDRON& source, POLYHEDRON& target)
{
    // Source indices move behind the target's vertices: with 8 of them, source vertex 2 becomes
    // 10. Coinciding vertices are not welded, so the two bodies share no edges.
    const int offset = target.vertexCount;
    // Checked before anything is written, so the target is unchanged when the sum would be too
    // large.
    if (offset + source.vertexCount > POLYHEDRON::kMaxCount ||
        target.faceCount + source.faceCount > POLYHEDRON::kMaxCount) {
        GeometryErrorLine(kUnit, 2979);
        return false;
    }
    std::vector<VECTOR> vertices;
    getVertices(target, vertices);
    vertices.insert(vertices.end(), source.vertices, source.vertices + source.vertexCount);
    target.SetVertices(vertices);
    std::vector<int> loop;
    for (int f = 0; f < source.faceCount; ++f) {
        getFaceLoop(source, f, loop);
        if (loop.empty())
            continue;
        for (int& index : loop)
            index += offset;
        target.AddFace(loop, &source.faces[f].plane);
    }
    if (target.IsEmpty())
        return true;
    // The edges are rebuilt for the whole target, not appended. A failure here leaves the added
    // vertices and faces in place.
    if (!rebuildEdges(target)) {
        GeometryErrorLine(kUnit, 2979);
        return false;
    }
    return true;
}
