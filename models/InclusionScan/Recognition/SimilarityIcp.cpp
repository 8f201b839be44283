/*
 * Fits one point cloud onto another by repeatedly matching nearest points and solving for the
 * scale, rotation and translation that best map the matches. SampleSurface turns triangles into
 * such clouds, repeatably and without random numbers. AlignWithScale takes rough placements from
 * the centres, spreads and principal axes of both clouds, lets Refine improve each on a thinned
 * cloud, and then runs Refine on all points from the best one. Every Refine run shares one
 * CPointGrid, built once over the fixed cloud, which stays in place throughout.
 */
#include "SimilarityIcp.h"

#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>
#include <Eigen/LU>

#include <algorithm>
#include <cmath>
#include <limits>

namespace recognition {

namespace {

constexpr int kMaxIterations = 60;
constexpr int kCoarseIterations = 20;
constexpr std::size_t kCoarsePoints = 300;
constexpr double kKeptShare = 0.9;  // the farthest tenth of the pairs is not trusted

// Mirrors the digits of i in the given base about the point, giving a value in [0, 1) that spreads
// evenly as i counts up. For i = 6 in base 2 the digits 110 become 0.011, which is 0.25 + 0.125 =
// 0.375.
double Radical(unsigned i, unsigned base)
{
    double result = 0.0, f = 1.0 / base;
    for (; i > 0; i /= base, f /= base)
        result += f * (i % base);
    return result;
}

// The nearest fixed point by a uniform grid of cells searched in growing shells.
class CPointGrid {
public:
    // The cloud must not be empty, and it must outlive the grid, which keeps only a reference to
    // it.
    explicit CPointGrid(const Points& points) : m_points(points)
    {
        m_lower = m_upper = points.front();
        for (const auto& p : points) {
            m_lower = m_lower.cwiseMin(p);
            m_upper = m_upper.cwiseMax(p);
        }
        // A flat cloud has no extent along one axis; the small floor keeps the volume, and with it
        // the cell size, above zero.
        const Eigen::Vector3d extent = (m_upper - m_lower).cwiseMax(1e-9);
        const double volume = extent.prod();
        // Aims at about four points per cell if the box were evenly filled: 2000 points ask for
        // 500 cells.
        m_cell = std::cbrt(volume / std::max<std::size_t>(1, points.size() / 4));
        // Limits the longest axis to 64 cells. Without it a nearly flat cloud, whose volume is
        // tiny, would get minute cells and a huge table.
        m_cell = std::max(m_cell, extent.maxCoeff() / 64.0);
        for (int a = 0; a < 3; ++a)
            m_size[a] = std::max(1, static_cast<int>(std::ceil(extent[a] / m_cell)));
        m_cells.assign(static_cast<std::size_t>(m_size[0]) * m_size[1] * m_size[2], {});
        for (unsigned i = 0; i < points.size(); ++i)
            m_cells[Index(Cell(points[i]))].push_back(i);
    }

    // The index of the nearest point.
    unsigned Nearest(const Eigen::Vector3d& q) const
    {
        const Eigen::Vector3i home = Cell(q);
        const double outside = (q - q.cwiseMax(m_lower).cwiseMin(m_upper)).norm();
        double best = std::numeric_limits<double>::max();
        unsigned found = 0;
        // No cell lies farther from the home cell than this many steps, so the loop can reach the
        // whole grid from any corner.
        const int reach = std::max({m_size[0], m_size[1], m_size[2]});
        for (int r = 0; r <= reach; ++r) {
            for (int dz = -r; dz <= r; ++dz)
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        // Only the surface of the cube of cells is visited, since its inside
                        // belonged to smaller shells. At r = 1 that is 26 of the 27 cells.
                        if (std::max({std::abs(dx), std::abs(dy), std::abs(dz)}) != r)
                            continue;
                        const Eigen::Vector3i c = home + Eigen::Vector3i(dx, dy, dz);
                        if ((c.array() < 0).any() || c[0] >= m_size[0] || c[1] >= m_size[1] || c[2] >= m_size[2])
                            continue;
                        for (unsigned i : m_cells[Index(c)]) {
                            const double d = (m_points[i] - q).squaredNorm();
                            if (d < best) {
                                best = d;
                                found = i;
                            }
                        }
                    }
            // Everything beyond shell r lies at least r cells beyond the query's cell.
            const double bound = r * m_cell + outside;
            if (best < std::numeric_limits<double>::max() && std::sqrt(best) <= bound)
                break;
        }
        return found;
    }

private:
    // Clamping puts points on the upper border, and queries outside the box, into a border cell.
    // With an extent of 10 and cells of 2.5, the point at 10 computes cell 4 and lands in cell 3,
    // the last one.
    Eigen::Vector3i Cell(const Eigen::Vector3d& p) const
    {
        Eigen::Vector3i c;
        for (int a = 0; a < 3; ++a)
            c[a] = std::clamp(static_cast<int>(std::floor((p[a] - m_lower[a]) / m_cell)), 0, m_size[a] - 1);
        return c;
    }
    // Runs fastest along x, then y, then z. The cell must already lie inside the grid, as Cell
    // ensures and Nearest checks.
    std::size_t Index(const Eigen::Vector3i& c) const
    {
        return (static_cast<std::size_t>(c[2]) * m_size[1] + c[1]) * m_size[0] + c[0];
    }

    const Points& m_points;
    Eigen::Vector3d m_lower, m_upper;
    double m_cell = 1.0;
    int m_size[3] = {1, 1, 1};
    std::vector<std::vector<unsigned>> m_cells;
};

// Computes the centre, the principal axes and the mean squared distance from the centre. The
// solver orders its eigenvalues upwards, so column k of one cloud's axes corresponds to column k
// of the other's.
void Moments(const Points& points, Eigen::Vector3d& centre, Eigen::Matrix3d& axes, double& spread)
{
    centre = Eigen::Vector3d::Zero();
    for (const auto& p : points)
        centre += p;
    centre /= static_cast<double>(points.size());
    Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
    for (const auto& p : points)
        covariance += (p - centre) * (p - centre).transpose();
    covariance /= static_cast<double>(points.size());
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
    axes = solver.eigenvectors();
    // The sign of an eigenvector is arbitrary, so the three may form a mirrored frame. Turning one
    // round gives a proper rotation.
    if (axes.determinant() < 0)
        axes.col(0) = -axes.col(0);
    spread = covariance.trace();
}

// Each pass places the moving points, matches them, measures the error and solves afresh. The
// solution always maps the original moving points, so it replaces the current placement and is not
// multiplied onto it. The error covers all pairs, while the solution uses only the closest nine
// tenths.
Similarity Refine(const Points& moving, const Points& fixed, const CPointGrid& grid, Similarity start,
                  int maxIterations)
{
    Similarity current = start;
    const auto n = static_cast<Eigen::Index>(moving.size());
    std::vector<std::pair<double, Eigen::Index>> order(moving.size());
    std::vector<unsigned> match(moving.size());
    // The largest double keeps the first pass from counting as converged.
    double previous = std::numeric_limits<double>::max();
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        double sum = 0.0;
        for (Eigen::Index i = 0; i < n; ++i) {
            const Eigen::Vector3d placed = current.scale * current.rotation * moving[i] + current.translation;
            match[i] = grid.Nearest(placed);
            const double d = (fixed[match[i]] - placed).squaredNorm();
            order[i] = {d, i};
            sum += d;
        }
        current.rms = std::sqrt(sum / static_cast<double>(n));
        current.iterations = iteration;
        // Stops when the error improves by no more than a hundred-thousandth of itself, and also
        // when it grows. The test stands before the next solution, so on this exit rms describes
        // the very placement that is returned.
        if (previous - current.rms <= 1e-5 * current.rms)
            break;
        previous = current.rms;
        // 2000 points keep 1800 pairs and 334 keep 300. The floor of four never exceeds the cloud,
        // as AlignWithScale turns smaller ones away.
        const auto kept = std::max<Eigen::Index>(4, static_cast<Eigen::Index>(kKeptShare * n));
        // Brings the closest pairs to the front without sorting them all; their order among
        // themselves does not matter.
        std::nth_element(order.begin(), order.begin() + (kept - 1), order.end());
        Eigen::Matrix3Xd source(3, kept), target(3, kept);
        for (Eigen::Index k = 0; k < kept; ++k) {
            source.col(k) = moving[order[k].second];
            target.col(k) = fixed[match[order[k].second]];
        }
        const Eigen::Matrix4d t = Eigen::umeyama(source, target, true);
        const Eigen::Matrix3d scaled = t.topLeftCorner<3, 3>();
        // The block is the scale times a rotation, so its determinant is the scale cubed: a
        // doubling gives 8, whose cube root is 2.
        current.scale = std::cbrt(scaled.determinant());
        if (!(current.scale > 0))
            break;
        current.rotation = scaled / current.scale;
        current.translation = t.topRightCorner<3, 1>();
    }
    return current;
}

}  // namespace

// Returns exactly count points, or none when there are no triangles or their total area is not
// positive. Samples step evenly through the running area total: with areas 1 and 3 and a count of
// 4 the steps are 0.5, 1.5, 2.5 and 3.5, so one sample falls on the first triangle and three on
// the second.
Points SampleSurface(const Points& vertices, const std::vector<unsigned>& triangles, unsigned count)
{
    Points samples;
    const std::size_t n = triangles.size() / 3;
    if (n == 0 || count == 0)
        return samples;
    std::vector<double> cumulative(n);
    double total = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        const Eigen::Vector3d &a = vertices[triangles[3 * t]], &b = vertices[triangles[3 * t + 1]],
                              &c = vertices[triangles[3 * t + 2]];
        total += 0.5 * (b - a).cross(c - a).norm();
        cumulative[t] = total;
    }
    if (!(total > 0))
        return samples;
    samples.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const double at = (i + 0.5) / count * total;
        // The cap keeps the index valid should rounding carry the search past the last total.
        const std::size_t t = std::min<std::size_t>(
            n - 1,
            static_cast<std::size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin()));
        // Different bases keep u and v from moving in step. Counting from 1 avoids the pair (0,
        // 0), which is the triangle's corner.
        double u = Radical(i + 1, 2), v = Radical(i + 1, 3);
        // Pairs beyond the diagonal lie in the other half of the parallelogram and are folded
        // back. The fifth sample has u = 0.625 and v = 0.778, which become 0.375 and 0.222.
        if (u + v > 1) {
            u = 1 - u;
            v = 1 - v;
        }
        const Eigen::Vector3d &a = vertices[triangles[3 * t]], &b = vertices[triangles[3 * t + 1]],
                              &c = vertices[triangles[3 * t + 2]];
        samples.push_back(a + u * (b - a) + v * (c - a));
    }
    return samples;
}

bool AlignWithScale(const Points& moving, const Points& fixed, Similarity& out)
{
    if (moving.size() < 4 || fixed.size() < 4)
        return false;
    Eigen::Vector3d movingCentre, fixedCentre;
    Eigen::Matrix3d movingAxes, fixedAxes;
    double movingSpread = 0, fixedSpread = 0;
    Moments(moving, movingCentre, movingAxes, movingSpread);
    Moments(fixed, fixedCentre, fixedAxes, fixedSpread);
    // A cloud whose points all coincide has no size to compare, and the scale below divides by
    // movingSpread.
    if (!(movingSpread > 0) || !(fixedSpread > 0))
        return false;
    const CPointGrid grid(fixed);
    // The spreads are squared lengths, hence the root: a fixed cloud with four times the spread
    // starts at scale 2.
    const double scale = std::sqrt(fixedSpread / movingSpread);
    // The four proper ways to pair the principal axes are tried on a few of
    // the moving points; the one that fits best is refined on all of them.
    Points coarse;
    // 2000 points give a stride of 6 and 334 coarse points; clouds of fewer than 600 are used
    // whole.
    const std::size_t stride = std::max<std::size_t>(1, moving.size() / kCoarsePoints);
    for (std::size_t i = 0; i < moving.size(); i += stride)
        coarse.push_back(moving[i]);
    // Each row multiplies to +1, so the start remains a rotation and never becomes a reflection.
    const double signs[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    bool found = false;
    Similarity best;
    for (const auto& s : signs) {
        Similarity start;
        start.scale = scale;
        start.rotation = fixedAxes * Eigen::Vector3d(s[0], s[1], s[2]).asDiagonal() * movingAxes.transpose();
        // Chosen so that the moving centre lands exactly on the fixed centre.
        start.translation = fixedCentre - scale * start.rotation * movingCentre;
        const Similarity fitted = Refine(coarse, fixed, grid, start, kCoarseIterations);
        // The found flag is needed because a fresh Similarity has an rms of 0, which no candidate
        // could beat.
        if (std::isfinite(fitted.rms) && (!found || fitted.rms < best.rms)) {
            best = fitted;
            found = true;
        }
    }
    if (!found)
        return false;
    out = Refine(moving, fixed, grid, best, kMaxIterations);
    return std::isfinite(out.rms);
}

}  // namespace recognition
