/*
 * Answers how far points lie from a polyhedron's surface by keeping two polyhedra in numbered
 * slots and building the surface anew for each query. SetPolyhedron must have been called for both
 * slots first, even when a query names the same slot twice. The point and vertex queries both go
 * through Distances, which loads the surface library, sets its box, builds the target and only
 * then measures. CalculateMetric runs the vertex query and passes the result to
 * SummariseDistances, which reduces it to one figure. The queries catch exceptions and turn them
 * into false.
 */
#include "MetricsCalculator.h"

#include "ScanError.h"
#include "SurfaceLoader.h"

#include <FacetMath/Edge.h>
#include <FacetMath/Plane3.h>
#include <FacetMath/Vector3.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace inclusionscan {

namespace {

// The source its check lines name, as the calculator's readers know it.
const char* const kSource = "MetricsCalculator.cpp";

// The surface library's view of a polyhedron; it only ever sees triangles.
class CSurfacePolyhedr : public ISurfaceDistance64::IPolyhedronWrap {
public:
    explicit CSurfacePolyhedr(InclusionScan::IPolyhedron* polyhedron) : m_polyhedron(polyhedron) {}
    virtual ~CSurfacePolyhedr() = default;

    std::uint32_t GetVerticesCount() override { return m_polyhedron->GetVerticesCount(); }
    // The three coordinates are read on from x, so they must lie next to each other as doubles.
    const double* GetVertex(std::uint32_t i) override { return &m_polyhedron->GetVertex(i)->x; }
    std::uint32_t GetSidesCount() override { return m_polyhedron->GetSidesCount(); }
    std::uint32_t GetSideVerticesCount(std::uint32_t i) override
    {
        const unsigned count = m_polyhedron->GetSideVerticesCount(i);
        if (count > 3)
            INCLUSIONSCAN_THROW("CSurfacePolyhedr::GetSideVerticesCount - more than 3 vertices");
        return count;
    }
    const std::int32_t* GetSideInds(std::uint32_t i) override
    {
        // The indices are reinterpreted in place, not copied, so the pointer is good only while
        // the polyhedron keeps its array.
        return reinterpret_cast<const std::int32_t*>(m_polyhedron->GetSideInds(i));
    }
    const double* GetSidePlane(std::uint32_t i) override { return &m_polyhedron->GetSidePlane(i)->norm.x; }
    std::uint32_t GetBonesCount() override { return m_polyhedron->GetBonesCount(); }
    const std::int32_t* GetBone(std::uint32_t i) override
    {
        return reinterpret_cast<const std::int32_t*>(m_polyhedron->GetBone(i));
    }

    // The surface library never asks for a face's size, so every face is checked here.
    void RequireTriangles()
    {
        // Called only for its throw, which Distances catches and turns into false; the count
        // itself is dropped.
        for (std::uint32_t i = 0, n = GetSidesCount(); i < n; ++i)
            GetSideVerticesCount(i);
    }

private:
    qvl::Ref<InclusionScan::IPolyhedron> m_polyhedron;
};

// Only ever grows the box, so lower and upper must hold a real starting point on entry. A
// polyhedron without vertices leaves them as they are.
void Widen(InclusionScan::IPolyhedron& polyhedron, double lower[3], double upper[3])
{
    for (unsigned i = 0, n = polyhedron.GetVerticesCount(); i < n; ++i) {
        const vel::Vector3& v = *polyhedron.GetVertex(i);
        const double c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            lower[k] = std::min(lower[k], c[k]);
            upper[k] = std::max(upper[k], c[k]);
        }
    }
}

}  // namespace

// Takes the distances by value because the percentile rewrites and sorts them.
bool SummariseDistances(std::vector<double> distances, int kind, double* out, double* counted)
{
    QVL_RETURN_FALSE_IF_AT(out == nullptr, kSource, __LINE__);
    using Metric = InclusionScan::IPolyhedronMetricCalculator::Metric;
    *out = 0;
    // Written as a negated comparison so that NaN is refused along with values above 999. Only the
    // upper side is bounded: -2000 passes. After a refusal *out stays 0.
    QVL_RETURN_FALSE_IF_AT(std::any_of(distances.begin(), distances.end(), [](double d) { return !(d <= 999); }),
                           kSource, __LINE__);
    const double n = static_cast<double>(distances.size());
    // Keeps an empty list from dividing by zero; both averages then give 0.
    const double divisor = n > 1 ? n : 1;
    switch (kind) {
    // The count divides the root, not the sum under it: 3 and -4 give sqrt(25) / 2 = 2.5.
    case Metric::kRootOfSquaresOverCount: {
        double squares = 0;
        for (double d : distances)
            squares += d * d;
        *out = std::sqrt(squares) / divisor;
        break;
    }
    case Metric::kMeanAbsolute: {
        double sum = 0;
        for (double d : distances)
            sum += std::fabs(d);
        *out = sum / divisor;
        break;
    }
    // Returns directly, so `counted` keeps the caller's value; the percentile does the same.
    case Metric::kMaxAbsolute:
        for (double d : distances)
            *out = std::max(*out, std::fabs(d));
        return true;
    case Metric::kPercentile90:
        // An empty list has no element to pick, and 1000 lies above the largest distance accepted.
        if (distances.empty()) {
            *out = 1000;
            return true;
        }
        for (double& d : distances)
            d = std::fabs(d);
        // The index rounds down and stays inside the list: 1 distance picks index 0, 10 pick index
        // 9 (the largest), 20 pick index 18 (the second largest).
        std::sort(distances.begin(), distances.end());
        *out = distances[distances.size() * 9 / 10];
        return true;
    default:
        QVL_RETURN_FALSE_IF_AT(true, kSource, __LINE__);
    }
    if (counted != nullptr)
        *counted = n;
    return true;
}

CPolyhedronMetricCalculator::CPolyhedronMetricCalculator(std::string libraryFolder)
    : m_libraryFolder(std::move(libraryFolder))
{
}

int CPolyhedronMetricCalculator::QueryInterface(const char* id, void** out)
{
    using I = InclusionScan::IPolyhedronMetricCalculator;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
}

// A null polyhedron is accepted and marks the slot as set; the queries refuse it later.
bool CPolyhedronMetricCalculator::SetPolyhedron(unsigned which, InclusionScan::IPolyhedron* polyhedron)
{
    if (which > 1)
        return false;
    m_polyhedra[which] = polyhedron;
    m_set[which] = true;
    return true;
}

// With null `points` the vertices of `from` are measured and `count` is replaced by their number,
// so `out` needs room for that many doubles. Otherwise `from` is only checked.
bool CPolyhedronMetricCalculator::Distances(unsigned from, unsigned to, const double* points, int count, double* out)
{
    QVL_RETURN_FALSE_IF_AT(from > 1 || to > 1 || !m_set[0] || !m_set[1], kSource, __LINE__);
    QVL_RETURN_FALSE_IF_AT(!m_polyhedra[0] || !m_polyhedra[1] || out == nullptr, kSource, __LINE__);
    try {
        // The loader must outlive every use of the distance object taken from it below.
        CSurfaceLoader loader(m_libraryFolder.empty() ? CSurfaceLoader::ProgramFolder() : m_libraryFolder);
        // The working box starts at the first polyhedron's first vertex.
        QVL_RETURN_FALSE_IF_AT(m_polyhedra[0]->GetVerticesCount() == 0, kSource, __LINE__);
        const vel::Vector3& first = *m_polyhedra[0]->GetVertex(0);
        double lower[3] = {first.x, first.y, first.z};
        double upper[3] = {first.x, first.y, first.z};
        Widen(*m_polyhedra[0], lower, upper);
        Widen(*m_polyhedra[1], lower, upper);
        // The margin gives even a flat model a box with depth: all z at 0 becomes -1 to 1.
        for (int k = 0; k < 3; ++k) {
            lower[k] -= 1;
            upper[k] += 1;
        }
        ISurfaceDistance64& distance = loader.Distance();
        distance.SetBox(lower, upper);
        CSurfacePolyhedr target(m_polyhedra[to].Get());
        target.RequireTriangles();
        QVL_RETURN_FALSE_IF_AT(distance.BuildFromWrapInBox(&target) != kSurfaceBuildOk, kSource, __LINE__);
        if (points == nullptr) {
            InclusionScan::IPolyhedron& source = *m_polyhedra[from];
            count = static_cast<int>(source.GetVerticesCount());
            // The vertices lie contiguously from vertex 0, which the library
            // reads in place; a polyhedron without vertices refuses it.
            const vel::Vector3* vertices = source.GetVertex(0);
            QVL_RETURN_FALSE_IF_AT(vertices == nullptr, kSource, __LINE__);
            points = &vertices->x;
        }
        QVL_RETURN_FALSE_IF_AT(!distance.Distances(out, points, count), kSource, __LINE__);
        return true;
    } catch (...) {
        QVL_RETURN_FALSE_IF_AT(true, kSource, __LINE__);
    }
}

bool CPolyhedronMetricCalculator::CalculatePointDistance(unsigned from, unsigned to, const double point[3], double* out)
{
    QVL_RETURN_FALSE_IF_AT(point == nullptr, kSource, __LINE__);
    const double copy[3] = {point[0], point[1], point[2]};
    return Distances(from, to, copy, 1, out);
}

bool CPolyhedronMetricCalculator::CalculateVertexDistances(unsigned from, unsigned to, double* out)
{
    return Distances(from, to, nullptr, 0, out);
}

bool CPolyhedronMetricCalculator::CalculateMetric(unsigned from, unsigned to, int kind, double* out)
{
    // Checked before the source's vertex count is read; a null `to` is left for Distances to
    // refuse.
    QVL_RETURN_FALSE_IF_AT(from > 1 || to > 1 || !m_set[0] || !m_set[1] || !m_polyhedra[from], kSource, __LINE__);
    try {
        qvl::Ref<InclusionScan::IPolyhedron> source = m_polyhedra[from];
        // One place per source vertex, matching what Distances writes.
        std::vector<double> distances(source->GetVerticesCount());
        QVL_RETURN_FALSE_IF_AT(!CalculateVertexDistances(from, to, distances.data()), kSource, __LINE__);
        const size_t n = distances.size();
        // Stays -1 for the kinds that do not average, which suppresses the line printed below.
        double counted = -1;
        // A refused kind or distance has printed its own check line.
        if (!SummariseDistances(std::move(distances), kind, out, &counted))
            return false;
        if (counted >= 0)
            std::cout << counted << " of " << n << std::endl;
        return true;
    } catch (...) {
        QVL_RETURN_FALSE_IF_AT(true, kSource, __LINE__);
    }
}

}  // namespace inclusionscan
