// The queries of Surface_distance: signed distance and the ray-parity inside test.
#include "SurfaceDistance.h"

#include "Polyhedron2.h"

#include <algorithm>
#include <vector>

namespace {

constexpr double kNothingYet = 1e18;
// A ray through more faces than this forgets the oldest ones.
constexpr int kMaxRememberedHits = 512;

}  // namespace

bool Surface_distance::Distances(double* out, const double* points, int count)
{
    if (count < 0 || (count > 0 && (!out || !points)))
        return false;
    for (int i = 0; i < count; ++i) {
        bool placed = false;
        const double distance =
            hasGrid_ ? signedDistance(Vec3::from(points + 3 * i), placed) : kSurfaceDistanceNotPlaced;
        out[i] = placed ? distance : kSurfaceDistanceNotPlaced;
        lastDistance_ = out[i];
    }
    return true;
}

bool Surface_distance::Inside(unsigned char* out, const double* points, int count)
{
    if (count < 0 || (count > 0 && (!out || !points)))
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = hasGrid_ && inside(Vec3::from(points + 3 * i)) ? 1 : 0;
    return hasGrid_;
}

bool Surface_distance::ContainsPolyhedron(const POLYHEDRON2& poly)
{
    if (!poly.vertices || !hasGrid_)
        return false;
    for (unsigned i = 0; i < poly.nVert; ++i)
        if (!inside(Vec3::from(&poly.vertices[i].x)))
            return false;
    return true;
}

double Surface_distance::signedDistance(const Vec3& p, bool& placed) const
{
    // A point is placed when it lies in one of the grid's blocks.
    for (int k = 0; k < 3; ++k) {
        const double b = std::floor((p[k] - minCorner_[k]) / (3 * h_));
        if (!(b >= 0 && b < kBlocksPerSide)) {  // also catches a coordinate that is not a number
            placed = false;
            return kSurfaceDistanceNotPlaced;
        }
    }

    NearestElement s{kNothingYet, nullptr, nullptr, false, false, {0, 0, 0}};
    tree_.nearest(p, s);
    placed = true;
    if (s.face)
        return s.outerSide ? s.best : -s.best;
    // Nearest inside an edge: the side of the sum of its faces' normals decides, as the
    // side of a face's normal does for a face. Only a nearest end point, or nothing at
    // all to measure against (every face refused), asks the rays.
    const double side = s.withinEdge ? dot(s.away, edgeNormals_[s.edge->order]) : 0;
    if (side != 0)
        return side > 0 ? s.best : -s.best;
    return inside(p) ? -s.best : s.best;
}

bool Surface_distance::inside(const Vec3& p) const
{
    // The first few axis rays walk along the cells: a polyhedron whose distances are nearly
    // all signed by faces and edges asks too few to pay for the bins. The bins are made
    // after a 256th of the faces' count in walks, or for the first slanted ray,
    // which would otherwise try every face. Both ways count the same crossings.
    if (!raysMade_ && ++rayWalks_ > faceCount_ / 256)
        makeRays();
    for (int axis = 0; axis < 3; ++axis) {
        bool ambiguous = false;
        const int count = raysMade_ ? rayCount(p, axis, ambiguous) : cellRayCount(p, axis, ambiguous);
        if (!ambiguous)
            return count == 1;
    }
    // All three axis rays run through shared edges, as they do from the centre of a
    // triangulated box. Rays in directions that no face of such a mesh lines up with decide.
    if (!raysMade_)
        makeRays();
    for (int m = 0; m < RayBins::kSlantedCount; ++m) {
        bool ambiguous = false;
        const int count = slantedRayCount(p, m, ambiguous);
        if (!ambiguous)
            return count == 1;
    }
    return false;
}

namespace {

struct RayCrossing {
    double t;
    double normal;
};

// The count of crossings that tell no ambiguity: through an edge or corner shared by two
// faces a ray crosses both at the same way along it.
int countCrossings(const RayCrossing* hits, int crossed, bool& ambiguous)
{
    int count = 0;
    for (int a = 0; a < crossed; ++a) {
        for (int b = 0; b < a; ++b) {
            if (hits[b].normal * hits[a].normal >= 0 &&
                std::fabs(hits[a].t - hits[b].t) < 1e-8 * std::max(hits[a].t, hits[b].t)) {
                ambiguous = true;
                return 0;
            }
        }
        count += hits[a].normal > 0 ? 1 : -1;
    }
    return count;
}

}  // namespace

int Surface_distance::slantedRayCount(const Vec3& p, int m, bool& ambiguous) const
{
    // Every face is tried once, so what the ray answers depends only on which faces it
    // crosses: those of its bins, as long as it remembers them all.
    const Vec3& direction = RayBins::kSlanted[m];
    const Vec3 c = rays_.slantedCoordinates(m, p);
    RayCrossing hits[kMaxRememberedHits];
    int crossed = 0;
    for (const RayBins::Span span : {rays_.slantedBin(m, c), rays_.slantedEverywhere(m)}) {
        for (const RayBins::Entry* e = span.begin; e != span.end; ++e) {
            if (!(e->lowerI <= c.x && c.x <= e->upperI && e->lowerJ <= c.y && c.y <= e->upperJ && c.z <= e->upperK))
                continue;
            for (std::uint32_t r = rays_.runBegin(e->run); r < rays_.runEnd(e->run); ++r) {
                double t, nk;
                const RayHit crossing = slantedRayHit(faces_[r], p, direction, t, nk);
                if (crossing == kRayMisses)
                    continue;
                if (crossing == kRayGrazes) {
                    ambiguous = true;
                    return 0;
                }
                if (crossed == kMaxRememberedHits)
                    return everyFaceRayCount(p, direction, ambiguous);
                hits[crossed++] = {t, nk};
            }
        }
    }
    return countCrossings(hits, crossed, ambiguous);
}

int Surface_distance::everyFaceRayCount(const Vec3& p, const Vec3& direction, bool& ambiguous) const
{
    std::vector<RayCrossing> hits;
    for (std::size_t i = 0; i < faceCount_; ++i) {
        double t, nk;
        const RayHit crossing = slantedRayHit(faces_[i], p, direction, t, nk);
        if (crossing == kRayMisses)
            continue;
        if (crossing == kRayGrazes) {
            ambiguous = true;
            return 0;
        }
        hits.push_back({t, nk});
    }
    return countCrossings(hits.data(), static_cast<int>(hits.size()), ambiguous);
}

int Surface_distance::rayCount(const Vec3& p, int axis, bool& ambiguous) const
{
    int cell[3];
    for (int k = 0; k < 3; ++k) {
        const double c = std::floor((p[k] - minCorner_[k]) * invH_);
        if (!(c >= 0 && c < kCellsPerSide))
            return 0;
        cell[k] = static_cast<int>(c);
    }
    // The walk along the cells meets the faces registered in p's cell and the cells after
    // it along the axis, each face once. What it answers depends only on which of them the
    // ray crosses, as long as it remembers them all.
    static constexpr int kStride[3] = {1, kCellsPerSide, kCellsPerSide * kCellsPerSide};
    const int first = cell[0] + kCellsPerSide * (cell[1] + kCellsPerSide * cell[2]);
    const int last = first + kStride[axis] * (kCellsPerSide - 1 - cell[axis]);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const double pi = p[i], pj = p[j], pk = p[axis];
    RayCrossing hits[kMaxRememberedHits];
    int crossed = 0;
    for (const RayBins::Span span : {rays_.bin(axis, p), rays_.everywhere(axis)}) {
        for (const RayBins::Entry* e = span.begin; e != span.end; ++e) {
            if (!(e->lowerI <= pi && pi <= e->upperI && e->lowerJ <= pj && pj <= e->upperJ && pk <= e->upperK))
                continue;
            for (std::uint32_t r = rays_.runBegin(e->run); r < rays_.runEnd(e->run); ++r) {
                const RayBins::FaceBox& b = rays_.box(r);
                if (!(b.lower[i] <= pi && pi <= b.upper[i] && b.lower[j] <= pj && pj <= b.upper[j] &&
                      pk <= b.upper[axis]))
                    continue;
                const FaceRecord& face = faces_[r];
                double t;
                const RayHit crossing = axisRayHit(face, p, axis, t);
                if (crossing == kRayMisses || !registeredAlong(r, first, last, kStride[axis]))
                    continue;
                if (crossing == kRayGrazes) {
                    ambiguous = true;  // through or beside a side shared by two faces
                    return 0;
                }
                if (crossed == kMaxRememberedHits)
                    return cellRayCount(p, axis, ambiguous);  // the walk forgets some of them
                hits[crossed++] = {t, face.n[axis]};
            }
        }
    }
    return countCrossings(hits, crossed, ambiguous);
}

int Surface_distance::cellRayCount(const Vec3& p, int axis, bool& ambiguous) const
{
    int cell[3];
    for (int k = 0; k < 3; ++k) {
        const double c = std::floor((p[k] - minCorner_[k]) * invH_);
        if (!(c >= 0 && c < kCellsPerSide))
            return 0;
        cell[k] = static_cast<int>(c);
    }
    struct Hit {
        const FaceRecord* face;
        double t;
        double normal;
    };
    Hit hits[kMaxRememberedHits];
    int remembered = 0;
    int count = 0;
    for (; cell[axis] < kCellsPerSide; ++cell[axis]) {
        const Cell& c = cells_[cell[0] + kCellsPerSide * (cell[1] + kCellsPerSide * cell[2])];
        for (const FaceRecord* const* f = c.faceBegin; f != c.faceEnd; ++f) {
            const FaceRecord& face = **f;
            const double nk = face.n[axis];
            double t;
            const RayHit crossing = axisRayHit(face, p, axis, t);
            if (crossing == kRayMisses)
                continue;
            if (crossing == kRayGrazes) {
                ambiguous = true;  // through or beside a side shared by two faces
                return 0;
            }
            bool seen = false;
            for (int i = 0; i < remembered && !seen; ++i) {
                if (hits[i].face == &face) {
                    seen = true;  // the same face registered in another cell
                } else if (hits[i].normal * nk >= 0 && std::fabs(t - hits[i].t) < 1e-8 * std::max(t, hits[i].t)) {
                    ambiguous = true;  // through an edge or corner shared by two faces
                    return 0;
                }
            }
            if (seen)
                continue;
            hits[remembered++] = {&face, t, nk};
            if (remembered == kMaxRememberedHits)
                remembered = 0;
            count += nk > 0 ? 1 : -1;
        }
    }
    return count;
}
