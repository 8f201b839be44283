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
    if (!s.face && !s.edge) {  // the polyhedron left nothing to measure against
        placed = false;
        return kSurfaceDistanceNotPlaced;
    }
    placed = true;
    if (s.face)
        return s.outerSide ? s.best : -s.best;
    // Nearest inside an edge: the side of the sum of its faces' normals decides, as the
    // side of a face's normal does for a face. Only a nearest end point asks the rays.
    const double side = s.withinEdge ? dot(s.away, edgeNormals_[s.edge->order]) : 0;
    if (side != 0)
        return side > 0 ? s.best : -s.best;
    return inside(p) ? -s.best : s.best;
}

bool Surface_distance::inside(const Vec3& p) const
{
    for (int axis = 0; axis < 3; ++axis) {
        bool ambiguous = false;
        const int count = rayCount(p, axis, ambiguous);
        if (!ambiguous)
            return count == 1;
    }
    // All three axis rays run through shared edges, as they do from the centre of a
    // triangulated box. Rays in directions that no face of such a mesh lines up with decide.
    static const Vec3 kSlantedDirections[] = {{0.5773502691896258, 0.6172133998483676, 0.5345224838248488},
                                              {-0.3713906763541037, 0.7427813527082074, -0.5570860145311556},
                                              {0.8017837257372732, -0.2672612419124244, 0.5345224838248488}};
    for (const Vec3& direction : kSlantedDirections) {
        bool ambiguous = false;
        const int count = slantedRayCount(p, direction, ambiguous);
        if (!ambiguous)
            return count == 1;
    }
    return false;
}

int Surface_distance::slantedRayCount(const Vec3& p, const Vec3& direction, bool& ambiguous) const
{
    struct Hit {
        double t;
        double normal;
    };
    std::vector<Hit> hits;
    int count = 0;
    for (std::size_t i = 0; i < faceCount_; ++i) {
        const FaceRecord& face = faces_[i];
        const double nk = dot(face.n, direction);
        if (std::fabs(nk) < 1e-18)
            continue;
        const double t = -(dot(face.n, p) + face.d) / nk;
        if (!(t > 0))
            continue;
        const RayHit crossing = rayHit(face, p + direction * t);
        if (crossing == kRayMisses)
            continue;
        if (crossing == kRayGrazes) {
            ambiguous = true;
            return 0;
        }
        for (const Hit& h : hits) {
            if (h.normal * nk >= 0 && std::fabs(t - h.t) < 1e-8 * std::max(t, h.t)) {
                ambiguous = true;
                return 0;
            }
        }
        hits.push_back({t, nk});
        count += nk > 0 ? 1 : -1;
    }
    return count;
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
            if (std::fabs(nk) < 1e-18)
                continue;
            const double t = -(dot(face.n, p) + face.d) / nk;
            if (!(t > 0))
                continue;
            Vec3 hit = p;
            hit[axis] += t;
            const RayHit crossing = rayHit(face, hit);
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
