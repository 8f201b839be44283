// The queries of Surface_distance: signed distance and the ray-parity inside test.
#include "SurfaceDistance.h"

#include "Polyhedron2.h"
#include "SurfaceDistanceNeighbours.h"

#include <algorithm>
#include <vector>
#include <limits>

namespace {

constexpr double kNothingYet = 1e18;
constexpr double kSqrt3 = 1.7320508075688772;
// A ray through more faces than this forgets the oldest ones.
constexpr int kMaxRememberedHits = 512;

// Squared distance from p to the axis-aligned box of the given centre and half side.
double boxDistance2(const Vec3& p, const Vec3& centre, double halfSide)
{
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const double gap = std::fabs(p[k] - centre[k]) - halfSide;
        if (gap > 0)
            sum += gap * gap;
    }
    return sum;
}

// Whether a box at this squared distance is no nearer than best; a square that fell
// to 0 proves nothing.
bool farther(double boxDistance2, double best) { return boxDistance2 > 0 && best * best <= boxDistance2; }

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
    int block[3];
    for (int k = 0; k < 3; ++k) {
        const double b = std::floor((p[k] - minCorner_[k]) / (3 * h_));
        if (!(b >= 0 && b < kBlocksPerSide)) {  // also catches a coordinate that is not a number
            placed = false;
            return kSurfaceDistanceNotPlaced;
        }
        block[k] = static_cast<int>(b);
    }

    if (++queryStamp_ == 0) {  // the numbers wrapped: forget every old stamp
        std::fill(faceStamps_.begin(), faceStamps_.end(), 0);
        std::fill(edgeStamps_.begin(), edgeStamps_.end(), 0);
        queryStamp_ = 1;
    }
    // Start from a bound a little above the distance to the elements of the point's own
    // cell. The search below still visits everything in its own order and takes only
    // strictly nearer elements, so the nearest element it keeps is the same one; the bound
    // only lets it pass over cells and blocks that cannot hold it.
    Search s{ownCellBound(p), nullptr, nullptr, false, 0};
    searchBlock(blocks_[block[0] + kBlocksPerSide * (block[1] + kBlocksPerSide * block[2])], p, s);
    for (const BlockOffset& o : neighbourBlockOffsets()) {
        const int bx = block[0] + o.dx, by = block[1] + o.dy, bz = block[2] + o.dz;
        if (bx < 0 || by < 0 || bz < 0 || bx >= kBlocksPerSide || by >= kBlocksPerSide || bz >= kBlocksPerSide)
            continue;
        const Block& neighbour = blocks_[bx + kBlocksPerSide * (by + kBlocksPerSide * bz)];
        if (!neighbour.hasFaces)
            continue;
        // Every block still to come is at least this far from any point of the own block.
        // (The distance to this block's centre less two half diagonals is no such bound:
        // a block later in the order can lie much nearer to a point in a corner.)
        if (s.best <= 3 * h_ * (o.length - kSqrt3))
            break;
        // Nothing in a block can be nearer than the block's box.
        if (farther(boxDistance2(p, neighbour.centre, 1.5 * h_), s.best))
            continue;
        searchBlock(neighbour, p, s);
    }
    // The blocks searched reach only so far; past that, ask every element.
    if (s.best > searchedRadius(p, block)) {
        for (std::size_t i = 0; i < faceCount_; ++i)
            visitFace(i, p, s);
        for (std::size_t i = 0; i < edgeCount_; ++i)
            visitEdge(i, p, s);
    }
    if (!s.face && !s.edge) {  // the grid holds nothing to measure against
        placed = false;
        return kSurfaceDistanceNotPlaced;
    }
    placed = true;
    if (s.face)
        return s.outerSide ? s.best : -s.best;
    // Nearest inside an edge: the side of the sum of its faces' normals decides, as the
    // side of a face's normal does for a face. Only a nearest end point asks the rays.
    if (s.edgeSide != 0)
        return s.edgeSide > 0 ? s.best : -s.best;
    return inside(p) ? -s.best : s.best;
}

double Surface_distance::ownCellBound(const Vec3& p) const
{
    int cell[3];
    for (int k = 0; k < 3; ++k) {
        const double c = std::floor((p[k] - minCorner_[k]) * invH_);
        if (!(c >= 0 && c < kCellsPerSide))
            return kNothingYet;
        cell[k] = static_cast<int>(c);
    }
    const Cell& c = cells_[cell[0] + kCellsPerSide * (cell[1] + kCellsPerSide * cell[2])];
    Search probe{kNothingYet, nullptr, nullptr, false, 0};
    for (const FaceRecord* const* f = c.faceBegin; f != c.faceEnd; ++f)
        measureFace(**f, p, probe);
    for (const EdgeRecord* const* e = c.edgeBegin; e != c.edgeEnd; ++e)
        measureEdge(**e, p, probe);
    return probe.best < kNothingYet ? probe.best * (1 + 1e-9) + 1e-150 : kNothingYet;
}

double Surface_distance::searchedRadius(const Vec3& p, const int block[3]) const
{
    const double blockSide = 3 * h_;
    double radius = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        const int lo = block[k] - kNeighbourReach, hi = block[k] + kNeighbourReach;
        if (lo > 0)
            radius = std::min(radius, p[k] - (minCorner_[k] + lo * blockSide));
        if (hi < kBlocksPerSide - 1)
            radius = std::min(radius, minCorner_[k] + (hi + 1) * blockSide - p[k]);
    }
    return radius;
}

void Surface_distance::searchBlock(const Block& block, const Vec3& p, Search& s) const
{
    for (const Cell* cell = block.head; cell; cell = cell->next) {
        // The nearest point of any element lies in a cell that holds the element, so a cell
        // whose box is no nearer than the best so far has nothing strictly nearer to offer.
        // (This is tighter than the centre distance less the half diagonal.)
        if (farther(boxDistance2(p, cell->centre, 0.5 * h_), s.best))
            continue;
        for (const FaceRecord* const* f = cell->faceBegin; f != cell->faceEnd; ++f)
            visitFace(*f - faces_, p, s);
        for (const EdgeRecord* const* e = cell->edgeBegin; e != cell->edgeEnd; ++e)
            visitEdge(*e - edges_, p, s);
    }
}

void Surface_distance::visitFace(std::size_t index, const Vec3& p, Search& s) const
{
    // A second look at an element cannot change the result: only a strictly nearer one wins.
    if (faceStamps_[index] == queryStamp_)
        return;
    faceStamps_[index] = queryStamp_;
    measureFace(faces_[index], p, s);
}

void Surface_distance::measureFace(const FaceRecord& f, const Vec3& p, Search& s)
{
    const double along = -(dot(f.n, p) + f.d);
    if (std::fabs(along) >= s.best)
        return;
    if (!inTriangle(f, p + f.n * along))
        return;
    s.best = std::fabs(along);
    s.face = &f;
    s.edge = nullptr;
    s.outerSide = along < 0;
}

void Surface_distance::visitEdge(std::size_t index, const Vec3& p, Search& s) const
{
    if (edgeStamps_[index] == queryStamp_)
        return;
    edgeStamps_[index] = queryStamp_;
    measureEdge(edges_[index], p, s);
}

void Surface_distance::measureEdge(const EdgeRecord& e, const Vec3& p, Search& s)
{
    for (int k = 0; k < 3; ++k) {  // the edge's box is already too far
        const double gap = std::max(std::min(e.A[k], e.B[k]) - p[k], p[k] - std::max(e.A[k], e.B[k]));
        if (gap >= s.best)
            return;
    }
    const Vec3 ap = p - e.A;
    const double t = dot(ap, e.D) * e.invLength2;
    double distance2, side = 0;
    if (t <= 0) {
        distance2 = length2(ap);
    } else if (t >= 1) {
        distance2 = length2(p - e.B);
    } else {
        const Vec3 away = p - (e.A + e.D * t);
        distance2 = length2(away);
        side = dot(away, e.N);
    }
    if (!(distance2 < s.best * s.best))
        return;
    s.best = std::sqrt(distance2);
    s.edge = &e;
    s.face = nullptr;
    s.edgeSide = side;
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
