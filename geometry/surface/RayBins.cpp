#include "RayBins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using Wide = long double;

// A run whose box spans more bins than this is tried by every ray of its direction instead.
constexpr std::uint64_t kMostBinsOfARun = 256;
constexpr std::uint32_t kMostBins = 2048;
// A face at least this far from parallel to a slanted ray is binned for it: the rounding
// of the ray's slope to the face's plane then moves the crossing by at most a few
// hundred thousand roundings of the cube's scale (offPlane below).
constexpr Wide kLeastSlant = 1e-4L;
constexpr Wide kRound = 0x1p-53L;  // of a double

Wide wideDot(const Wide a[3], const Vec3& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }
Wide wideDot(const Vec3& a, const Vec3& b) { return Wide(a.x) * b.x + Wide(a.y) * b.y + Wide(a.z) * b.z; }

// The least and the largest value of the linear form e over the box.
void formRange(const Vec3& e, const ElementTree::Box& box, Wide& lower, Wide& upper)
{
    lower = upper = 0;
    for (int k = 0; k < 3; ++k) {
        const Wide a = Wide(e[k]) * box.lower[k], b = Wide(e[k]) * box.upper[k];
        lower += std::min(a, b);
        upper += std::max(a, b);
    }
}

}  // namespace

bool RayBins::faceBox(const FaceRecord& f, const Vec3 v[3], double scale, ElementTree::Box& box)
{
    // The ray test counts a face when the weights u, v and 1 - u - v that it computes at
    // the crossing q are all at least -1e-9. The stored weight functions are affine on
    // the plane; at the corners W of the triangle taken into the plane they are 0 or 1 up
    // to eta. With the test's rounding the exact weights of q's foot P on the plane are
    // at least -m; its barycentric coordinates then sum their negative parts to at most
    // N = (3m + 6 eta) / (1 - 12 eta), so P lies in W's box grown by N times its extent,
    // and q lies within its rounding off the plane of P.
    const Wide n[3] = {f.n.x, f.n.y, f.n.z};
    const Wide nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    Wide w[3][3];
    Wide largest = scale;
    for (int c = 0; c < 3; ++c) {
        const Wide off = (wideDot(n, v[c]) + f.d) / nn;
        for (int k = 0; k < 3; ++k) {
            w[c][k] = v[c][k] - off * n[k];
            largest = std::max(largest, std::fabs(w[c][k]));
        }
    }
    // Every point the tests meet lies within s of the origin: the query points, the
    // corners and the crossings near them.
    const Wide s = 2 * std::sqrt(Wide(3)) * largest;
    const Wide a[3] = {f.a.x, f.a.y, f.a.z}, b[3] = {f.b.x, f.b.y, f.b.z};
    const Wide gradient =
        std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) + std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    const Wide g = gradient * s;
    Wide eta = 0;
    for (int c = 0; c < 3; ++c) {
        const Wide u = a[0] * w[c][0] + a[1] * w[c][1] + a[2] * w[c][2] + f.a0;
        const Wide vv = b[0] * w[c][0] + b[1] * w[c][1] + b[2] * w[c][2] + f.b0;
        eta = std::max({eta, std::fabs(u - (c == 2 ? 1 : 0)), std::fabs(vv - (c == 1 ? 1 : 0))});
    }
    eta += 1e-18L * g;  // the rounding of the sums above
    const Wide m = 1e-9L + 64 * kRound * g + 16 * kRound;
    if (!std::isfinite(g) || !std::isfinite(eta) || !(eta < Wide(1) / 32) || !(64 * kRound * g < 1e-3L))
        return false;
    const Wide spread = 2 * (3 * m + 6 * eta);
    const Wide offPlane = 16 * kRound * (s + std::fabs(Wide(f.d))) + 8 * kRound * s / kLeastSlant;
    for (int k = 0; k < 3; ++k) {
        const Wide lo = std::min({w[0][k], w[1][k], w[2][k]}), hi = std::max({w[0][k], w[1][k], w[2][k]});
        const Wide grow = spread * (hi - lo) + 2 * offPlane + 1e-18L * s;
        double lower = static_cast<double>(lo - grow), upper = static_cast<double>(hi + grow);
        if (Wide(lower) > lo - grow)
            lower = std::nextafter(lower, -std::numeric_limits<double>::infinity());
        if (Wide(upper) < hi + grow)
            upper = std::nextafter(upper, std::numeric_limits<double>::infinity());
        box.lower[k] = lower;
        box.upper[k] = upper;
    }
    return std::isfinite(box.lower.x + box.lower.y + box.lower.z + box.upper.x + box.upper.y + box.upper.z);
}

const Vec3 RayBins::kSlanted[kSlantedCount] = {{0.5773502691896258, 0.6172133998483676, 0.5345224838248488},
                                               {-0.3713906763541037, 0.7427813527082074, -0.5570860145311556},
                                               {0.8017837257372732, -0.2672612419124244, 0.5345224838248488}};

void RayBins::clear()
{
    for (int d = 0; d < kDirections; ++d) {
        directions_[d] = Direction();
        made_[d] = false;
    }
    faces_ = nullptr;
    faceCount_ = 0;
    std::vector<FaceBox>().swap(faceBoxes_);
    std::vector<FaceBox>().swap(runBoxes_);
    for (auto& flags : runUnboundedSlanted_)
        std::vector<std::uint8_t>().swap(flags);
}

void RayBins::build(const Vec3& minCorner, double side, double scale, const FaceRecord* faces, std::size_t faceCount,
                    const std::vector<ElementTree::Box>& boxes, const std::vector<std::uint8_t>& bounded)
{
    clear();
    minCorner_ = minCorner;
    side_ = side;
    scale_ = scale;
    faces_ = faces;
    faceCount_ = faceCount;
    const float inf = std::numeric_limits<float>::infinity();
    faceBoxes_.resize(faceCount);
    for (std::size_t r = 0; r < faceCount; ++r) {
        FaceBox& b = faceBoxes_[r];
        for (int k = 0; k < 3; ++k) {
            b.lower[k] = bounded[r] ? floatBelow(boxes[r].lower[k]) : -inf;
            b.upper[k] = bounded[r] ? floatAbove(boxes[r].upper[k]) : inf;
        }
    }
    const std::size_t runs = (faceCount + kRun - 1) / kRun;
    runBoxes_.resize(runs);
    for (auto& flags : runUnboundedSlanted_)
        flags.assign(runs, 0);
    for (std::size_t run = 0; run < runs; ++run) {
        FaceBox& b = runBoxes_[run];
        b = faceBoxes_[runBegin(static_cast<std::uint32_t>(run))];
        for (std::uint32_t r = runBegin(static_cast<std::uint32_t>(run)); r < runEnd(static_cast<std::uint32_t>(run));
             ++r) {
            for (int k = 0; k < 3; ++k) {
                b.lower[k] = std::min(b.lower[k], faceBoxes_[r].lower[k]);
                b.upper[k] = std::max(b.upper[k], faceBoxes_[r].upper[k]);
            }
            for (int m = 0; m < kSlantedCount; ++m)
                if (!bounded[r] || !(std::fabs(wideDot(faces[r].n, kSlanted[m])) >= kLeastSlant))
                    runUnboundedSlanted_[m][run] = 1;
        }
    }
}

void RayBins::make(int d) const
{
    if (d < 3)
        makeAxis(d);
    else
        makeSlanted(d - 3);
    made_[d] = true;
}

void RayBins::makeAxis(int k) const
{
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    Direction& d = directions_[k];
    std::vector<Entry> candidates;
    candidates.reserve(runBoxes_.size());
    double extents = 0;
    for (std::size_t run = 0; run < runBoxes_.size(); ++run) {
        // The ray test passes over faces parallel to its axis.
        bool crossable = false;
        for (std::uint32_t r = runBegin(static_cast<std::uint32_t>(run));
             r < runEnd(static_cast<std::uint32_t>(run)) && !crossable; ++r)
            crossable = !(std::fabs(faces_[r].n[k]) < 1e-18);
        if (!crossable)
            continue;
        const FaceBox& b = runBoxes_[run];
        const Entry entry{b.lower[i], b.upper[i], b.lower[j], b.upper[j], b.upper[k], static_cast<std::uint32_t>(run)};
        const double extent = double(b.upper[i]) - b.lower[i] + (double(b.upper[j]) - b.lower[j]);
        if (!std::isfinite(extent)) {
            d.everywhere.push_back(entry);
            continue;
        }
        candidates.push_back(entry);
        extents += extent;
    }
    d.origin[0] = minCorner_[i];
    d.origin[1] = minCorner_[j];
    d.fill(candidates, candidates.empty() ? side_ : extents / (2 * candidates.size()), side_);
}

void RayBins::makeSlanted(int m) const
{
    const Vec3& ray = kSlanted[m];
    Direction& d = directions_[3 + m];
    // Two forms across the ray; what rounding leaves of their slope along it shifts a
    // point of the ray by drift times its way along.
    const double across = std::sqrt(ray.x * ray.x + ray.y * ray.y);
    const Vec3 e1{ray.y / across, -ray.x / across, 0};
    const Vec3 e2{ray.y * e1.z - ray.z * e1.y, ray.z * e1.x - ray.x * e1.z, ray.x * e1.y - ray.y * e1.x};
    d.across[0] = e1;
    d.across[1] = e2;
    const Wide drift[2] = {std::fabs(wideDot(e1, ray)), std::fabs(wideDot(e2, ray))};
    const ElementTree::Box cube{minCorner_, minCorner_ + Vec3{side_, side_, side_}};
    Wide lower[2], upper[2];
    for (int c = 0; c < 2; ++c) {
        formRange(d.across[c], cube, lower[c], upper[c]);
        d.origin[c] = static_cast<double>(lower[c]);
    }
    const double extent = static_cast<double>(std::max(upper[0] - lower[0], upper[1] - lower[1]));

    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Entry> candidates;
    candidates.reserve(runBoxes_.size());
    double extents = 0;
    for (std::size_t run = 0; run < runBoxes_.size(); ++run) {
        const auto number = static_cast<std::uint32_t>(run);
        if (runUnboundedSlanted_[m][run]) {
            d.everywhere.push_back({-inf, inf, -inf, inf, inf, number});
            continue;
        }
        const FaceBox& b = runBoxes_[run];
        const ElementTree::Box box{{b.lower[0], b.lower[1], b.lower[2]}, {b.upper[0], b.upper[1], b.upper[2]}};
        Wide largest = scale_;
        for (int k = 0; k < 3; ++k)
            largest = std::max({largest, std::fabs(Wide(box.lower[k])), std::fabs(Wide(box.upper[k]))});
        // The ray's points up to the box, and the rounding of a point's forms.
        const Wide s = 2 * std::sqrt(Wide(3)) * largest;
        Wide lo[3], hi[3];
        formRange(e1, box, lo[0], hi[0]);
        formRange(e2, box, lo[1], hi[1]);
        formRange(ray, box, lo[2], hi[2]);
        const Wide rounding = 8 * kRound * s + 1e-18L * s;
        const Wide grow[3] = {drift[0] * s + rounding, drift[1] * s + rounding, rounding};
        const Entry entry{
            floatBelow(static_cast<double>(lo[0] - grow[0])), floatAbove(static_cast<double>(hi[0] + grow[0])),
            floatBelow(static_cast<double>(lo[1] - grow[1])), floatAbove(static_cast<double>(hi[1] + grow[1])),
            floatAbove(static_cast<double>(hi[2] + grow[2])), number};
        candidates.push_back(entry);
        extents += double(entry.upperI - entry.lowerI) + double(entry.upperJ - entry.lowerJ);
    }
    d.fill(candidates, candidates.empty() ? extent : extents / (2 * candidates.size()), extent);
}

void RayBins::Direction::fill(const std::vector<Entry>& candidates, double meanExtent, double extent)
{
    // Bins about as wide as the runs' boxes, as many as a few per run at most.
    double count = meanExtent > 0 ? extent / meanExtent : kMostBins;
    count = std::min({count, double(kMostBins), std::sqrt(4.0 * candidates.size())});
    bins = count >= 1 ? static_cast<std::uint32_t>(count) : 1;
    perBin = extent > 0 ? bins / extent : 0;

    const std::size_t binCount = std::size_t(bins) * bins;
    start.assign(binCount + 1, 0);
    std::vector<Entry> kept;
    kept.reserve(candidates.size());
    for (const Entry& e : candidates) {
        const std::uint32_t i0 = binOf(e.lowerI, 0), i1 = binOf(e.upperI, 0), j0 = binOf(e.lowerJ, 1),
                            j1 = binOf(e.upperJ, 1);
        if (std::uint64_t(i1 - i0 + 1) * (j1 - j0 + 1) > kMostBinsOfARun) {
            everywhere.push_back(e);
            continue;
        }
        for (std::uint32_t bj = j0; bj <= j1; ++bj)
            for (std::uint32_t bi = i0; bi <= i1; ++bi)
                ++start[bi + bins * bj + 1];
        kept.push_back(e);
    }
    for (std::size_t b = 0; b < binCount; ++b)
        start[b + 1] += start[b];
    entries.resize(start[binCount]);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const Entry& e : kept) {
        const std::uint32_t i0 = binOf(e.lowerI, 0), i1 = binOf(e.upperI, 0), j0 = binOf(e.lowerJ, 1),
                            j1 = binOf(e.upperJ, 1);
        for (std::uint32_t bj = j0; bj <= j1; ++bj)
            for (std::uint32_t bi = i0; bi <= i1; ++bi)
                entries[next[bi + bins * bj]++] = e;
    }
}
