/*
 * Finds, for each probe crack, the target crack it most likely repeats, by following rays through
 * the stone. SetStone and AddCrack supply the input, and DetectDuplicates needs a stone and at
 * least one crack of each kind. It places the target cracks as thin prisms on the stone, samples
 * each probe outline into rays, follows each ray from reflection to reflection until it meets a
 * prism or ends, and lets the rays of a crack vote. Tracing and voting run in parallel over
 * members that stay unchanged meanwhile, with separate tracer clones for each thread.
 */
#include "impl/DuplicateCracksDetectorImpl.h"

#include "BasicRefracter.h"
#include "Contour3d.h"
#include "ErrorLine.h"
#include "KDTreeRayTracer.h"
#include "PolyhedrEx.h"
#include "Prism3d.h"
#include "Triangulator2d.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <new>

namespace {

const char kUnit[] = "impl/DuplicateCracksDetectorImpl.cpp";

bool Fail(int line)
{
    GeometryErrorLine(kUnit, line);
    return false;
}

// A line of its own on standard output, the stream of the error lines, for the
// sampling's fallbacks.
void Note(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Drops a closing point that repeats the first, then every point within 1e-6 of the
// last one kept.
std::vector<VECTOR> RemoveRepeatedPoints(std::vector<VECTOR> points)
{
    if (points.size() > 2 && (points.back() - points.front()).abs() < 1e-6)
        points.pop_back();
    std::vector<VECTOR> kept;
    // Since the distance is taken from the last kept point, tiny steps add up: of points at 0,
    // 0.6e-6 and 1.2e-6 along a line, the first and third stay.
    for (const VECTOR& p : points)
        if (kept.empty() || (p - kept.back()).abs() > 1e-6)
            kept.push_back(p);
    return kept;
}

// The outline flattened onto its plane and scaled about the mean of its points.
bool ScaleOutlineInPlane(std::vector<VECTOR>& outline, double factor)
{
    CContour2d flat;
    VECTOR origin, u, v;
    if (!Contour3d(outline).FitPlanarContour(flat, origin, u, v))
        return Fail(240);
    // Flat coordinates are measured from origin, which therefore stays in place: with factor 1.1 a
    // point at (2, 0) moves to (2.2, 0).
    for (size_t i = 0; i < outline.size(); ++i) {
        const VECTOR2& p = *flat.GetPoint(static_cast<int>(i));
        outline[i] = origin + u * (factor * p.x) + v * (factor * p.y);
    }
    return true;
}

}  // namespace

CDuplicateCracksDetectorImpl::LocalTracerCopy::LocalTracerCopy(CKDTreeRayTracer* stone, CKDTreeRayTracer* target)
{
    // A slot stays null when there is no tracer or no clone; TraceProbeRays tests for that.
    SetTracer(stoneClone, stone != nullptr ? stone->Clone() : nullptr);
    SetTracer(targetClone, target != nullptr ? target->Clone() : nullptr);
}

// Clones the other's clones again, so two copies never share a tracer.
CDuplicateCracksDetectorImpl::LocalTracerCopy::LocalTracerCopy(const LocalTracerCopy& other)
    : LocalTracerCopy(other.stoneClone, other.targetClone)
{
}

// Takes the references over without changing their counts; the other's slots are cleared so that
// its destructor does not release them too.
CDuplicateCracksDetectorImpl::LocalTracerCopy::LocalTracerCopy(LocalTracerCopy&& other) noexcept
    : stoneClone(other.stoneClone), targetClone(other.targetClone)
{
    other.stoneClone = nullptr;
    other.targetClone = nullptr;
}

CDuplicateCracksDetectorImpl::LocalTracerCopy::~LocalTracerCopy()
{
    SetTracer(stoneClone, nullptr);
    SetTracer(targetClone, nullptr);
}

CDuplicateCracksDetectorImpl::~CDuplicateCracksDetectorImpl()
{
    SetTracer(m_stoneTracer, nullptr);
    SetTracer(m_targetTracer, nullptr);
}

void CDuplicateCracksDetectorImpl::SetTracer(CKDTreeRayTracer*& slot, CKDTreeRayTracer* tracer)
{
    pvx::Reassign(slot, tracer);
}

// Cracks added earlier are kept, so one set of cracks can be tested against another stone.
bool CDuplicateCracksDetectorImpl::SetStone(const POLYHEDRON* stone, double refractiveIndex)
{
    // A negative index marks the stone as unusable until its planes are fitted. If only the tracer
    // fails later, the null m_stoneTracer makes DetectDuplicates refuse instead.
    m_refractiveIndex = -1.0;
    SetTracer(m_stoneTracer, nullptr);
    m_stone.Clear();
    m_stone.Assign(POLYHEDRON(stone));
    if (!fitFacePlanes(m_stone) || !orientPlanes(m_stone, true, -1, nullptr))
        return Fail(57);
    m_refractiveIndex = refractiveIndex;
    auto* tracer = new (std::nothrow) CKDTreeRayTracer();
    if (tracer == nullptr)
        return Fail(60);
    // This local reference lets Release dispose of the tracer when Build fails; after SetTracer
    // the slot holds its own and the local one is given up.
    tracer->AddRef();
    if (!tracer->Build(m_stone)) {
        tracer->Release();
        return Fail(60);
    }
    SetTracer(m_stoneTracer, tracer);
    tracer->Release();
    // The mask is indexed by the facets of the previous stone, so it must not survive the change.
    m_facetMask.clear();
    return true;
}

bool CDuplicateCracksDetectorImpl::ResizeFacetMask()
{
    if (m_stone.IsEmpty() || m_refractiveIndex < 0 || m_stoneTracer == nullptr)
        return Fail(72);
    // Entries already there keep their values and new ones are false, which ends rays at those
    // facets. Once the mask is not empty, DetectDuplicates uses it as it stands instead of
    // selecting the large facets.
    m_facetMask.resize(m_stone.GetFaceCount(), false);
    return true;
}

bool CDuplicateCracksDetectorImpl::AddCrack(const double* points, std::uint64_t count, const VECTOR* direction,
                                            bool target)
{
    if (count < 3 || points == nullptr)
        return Fail(84);
    // All probe outlines together become one polyhedron record, so no outline can
    // have more points than it holds; nor is a count trusted to size memory.
    if (count > static_cast<std::uint64_t>(POLYHEDRON::kMaxCount))
        return Fail(84);
    std::vector<VECTOR> read(count);
    for (std::uint64_t i = 0; i < count; ++i)
        read[i] = VECTOR(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    std::vector<VECTOR> outline = RemoveRepeatedPoints(std::move(read));
    // Removing repeats can leave fewer than three points even though count passed the first test.
    if (outline.size() < 3)
        return Fail(96);
    const double length = direction != nullptr ? direction->abs() : 0;
    // Written as a negation so that a length that is not a number is refused as well. The stored
    // direction has length 1, as the refraction and the angle tests need.
    if (!(length >= 1e-6))
        return Fail(100);
    (target ? m_targetCracks : m_probeCracks).push_back({*direction / length, std::move(outline)});
    return true;
}

std::vector<bool> CDuplicateCracksDetectorImpl::SelectLargeFacets(const POLYHEDRON& stone)
{
    const int n = stone.GetFaceCount();
    std::vector<double> areas(n);
    for (int f = 0; f < n; ++f)
        areas[f] = faceArea(stone, f);
    std::vector<bool> mask(n, false);
    if (n == 0)
        return mask;
    // A copy is sorted because areas must stay in facet order. With 50 facets the 5% mark is entry
    // 2 (2.5 cut off), the third smallest; if its area is 0.4, facets above 0.8 are selected.
    // Below 20 facets the mark is the smallest area.
    std::vector<double> sorted = areas;
    std::sort(sorted.begin(), sorted.end());
    // Facets up to twice the area at the 5% mark are small. On a stone whose facets
    // are all alike that is every facet.
    const double threshold = 2 * sorted[static_cast<size_t>(n * 0.05)];
    for (int f = 0; f < n; ++f)
        mask[f] = areas[f] > threshold;
    return mask;
}

// One ray from the outline's centre picks the facet, and all points then go onto that facet's
// plane, even those that reach past its border.
bool CDuplicateCracksDetectorImpl::ProjectCrackOntoStone(const CrackRecord& crack, const std::vector<VECTOR>& outline,
                                                         std::vector<VECTOR>& out) const
{
    VECTOR centre;
    if (!GetContourCenter(outline, centre))
        return Fail(207);
    VECTOR hit;
    int facet = -1;
    if (!m_stoneTracer->FindNearestHit(MakeRay(centre, crack.direction), &hit, &facet))
        return Fail(214);
    // A miss is not an error, so it is not logged; the callers skip the crack or keep its outline
    // where it was.
    if (facet < 0)
        return false;
    out = outline;
    PLANE plane = m_stone.GetFacePlane(facet);
    if (!ProjectOntoPlane(out, plane, crack.direction))
        return Fail(224);
    return true;
}

bool CDuplicateCracksDetectorImpl::BuildTargetPrisms()
{
    m_targetBody.Clear();
    m_targetFaceCrack.clear();
    POLYHEDRON body;
    for (size_t i = 0; i < m_targetCracks.size(); ++i) {
        const CrackRecord& crack = m_targetCracks[i];
        // The outline is enlarged by a tenth, so a ray passing just outside the real crack can
        // still meet its prism. A crack that fails at any step gets no prism and thus no votes.
        std::vector<VECTOR> scaled = crack.outline, placed;
        if (!ScaleOutlineInPlane(scaled, 1.1) || !ProjectCrackOntoStone(crack, scaled, placed))
            continue;
        CContour2d flat;
        VECTOR origin, u, v;
        const double radius = Contour3d(placed).FitPlanarContour(flat, origin, u, v) ? flat.GetRadius() : 0.15;
        // The thickness is the outline's diameter, at most 0.3: radius 0.1 gives 0.2, radius 0.4
        // gives 0.3. Without a fitted plane the radius 0.15 leads to 0.3.
        const double thickness = std::min(2 * radius, 0.3);
        Prism3d prism;
        VECTOR direction = crack.direction;
        POLYHEDRON record;
        if (!prism.Build(placed, direction, thickness) || !prism.ToPolyhedron(record))
            continue;
        // A body that would outgrow the record's 16-bit counts keeps the prisms it has.
        if (body.GetVertexCount() + record.GetVertexCount() > POLYHEDRON::kMaxCount ||
            body.GetFaceCount() + record.GetFaceCount() > POLYHEDRON::kMaxCount)
            continue;
        // Restored when the append fails, so that the body and the face list stay in step.
        const POLYHEDRON before(body);
        if (appendPolyhedron(record, body))
            m_targetFaceCrack.insert(m_targetFaceCrack.end(), record.GetFaceCount(), static_cast<int>(i));
        else
            body.Assign(before);
    }
    m_targetBody.Assign(body);
    // TraceCrackRay looks up the crack by the number of the face it hit, so the list needs exactly
    // one entry per face. If crack 0 gives 6 faces and crack 2 gives 8, entries 0 to 5 hold 0 and
    // entries 6 to 13 hold 2.
    if (static_cast<int>(m_targetFaceCrack.size()) != m_targetBody.GetFaceCount())
        return Fail(483);
    return true;
}

std::vector<VECTOR> CDuplicateCracksDetectorImpl::SampleCrackOutline(const std::vector<VECTOR>& outline)
{
    std::vector<VECTOR> points;
    points.reserve(1024);
    points = outline;
    // The fallback sample: the outline's corners and, if it can be found, their centre.
    auto simplePoints = [&](const char* why) {
        Note(why);
        VECTOR centre;
        if (GetContourCenter(outline, centre))
            points.push_back(centre);
        return points;
    };
    CContour2d flat;
    VECTOR origin, u, v;
    if (!Contour3d(outline).FitPlanarContour(flat, origin, u, v))
        return simplePoints("Projection onto a plane failed! Using simple points set.");
    const int n = flat.GetCount();
    Triangulator2d triangulator;
    triangulator.SetPoints(flat.Points());
    for (int i = 0; i < n; ++i)
        triangulator.AddSegment({(i + 1) % n, i});
    Mesh2d mesh;
    if (!triangulator.Triangulate(mesh))
        return simplePoints("Triangulation failed! Using simple points set.");

    struct Piece {
        VECTOR2 a, b, c;
        int level;
    };
    std::deque<Piece> queue;
    for (int f = 0; f < mesh.GetFaceCount(); ++f) {
        const MeshFace2d& face = mesh.GetFace(f);
        const VECTOR2 a = mesh.GetPoint(face.GetIndex(0)), b = mesh.GetPoint(face.GetIndex(1)),
                      c = mesh.GetPoint(face.GetIndex(2));
        // The triangulation fills the convex hull, so pieces in the notches of a concave outline
        // are left out by their centroid.
        if (flat.Contains((a + b + c) / 3))
            queue.push_back({a, b, c, 0});
    }
    int current = 0;
    // Works through the queue level by level: each piece adds its centroid and, on levels 0 and 1,
    // is cut there into three. A square gives 4 corners, then 2, 6 and 18 centroids, 30 points in
    // all.
    while (!queue.empty()) {
        const Piece piece = queue.front();
        const VECTOR2 g = (piece.a + piece.b + piece.c) / 3;
        if (piece.level > current) {
            // Tested only when a new level begins, so a started level is finished and the result
            // may exceed 512. A convex outline of 202 corners has 402 points after level 0, so
            // level 1 still runs and brings it to 1002, and level 2 is left out.
            if (points.size() >= 512)
                break;
            ++current;
        }
        points.push_back(origin + u * g.x + v * g.y);
        queue.pop_front();
        if (piece.level <= 1) {
            queue.push_back({g, piece.b, piece.c, piece.level + 1});
            queue.push_back({piece.a, g, piece.c, piece.level + 1});
            queue.push_back({piece.a, piece.b, g, piece.level + 1});
        }
    }
    return points;
}

bool CDuplicateCracksDetectorImpl::BuildProbeRays(std::vector<CrackRay>& rays)
{
    m_probeOutlines.Clear();
    std::vector<std::vector<VECTOR>> projected(m_probeCracks.size());
    std::vector<VECTOR> all;
    std::vector<std::vector<int>> loops;
    for (size_t i = 0; i < m_probeCracks.size(); ++i) {
        // A probe that cannot be placed on the stone is still sampled, from its outline as given.
        if (!ProjectCrackOntoStone(m_probeCracks[i], m_probeCracks[i].outline, projected[i]))
            projected[i] = m_probeCracks[i].outline;
        std::vector<int> loop;
        for (const VECTOR& p : projected[i]) {
            loop.push_back(static_cast<int>(all.size()));
            all.push_back(p);
        }
        loops.push_back(std::move(loop));
    }
    // The limit holds for all probe outlines together, since they share one record.
    if (all.size() > static_cast<size_t>(POLYHEDRON::kMaxCount))
        return Fail(528);
    m_probeOutlines.SetVertices(all);
    for (const std::vector<int>& loop : loops)
        m_probeOutlines.AddFace(loop, nullptr);
    if (!fitFacePlanes(m_probeOutlines))
        return Fail(528);

    std::vector<std::vector<VECTOR>> samples(m_probeCracks.size());
    // Each task writes only the slots of its own range, so no lock is needed.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, samples.size()), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i != range.end(); ++i)
            samples[i] = SampleCrackOutline(projected[i]);
    });
    size_t total = 0;
    for (const auto& s : samples)
        total += s.size();
    rays.clear();
    rays.reserve(total);
    // The crack number travels with each ray, and VoteDuplicate gathers the votes by it.
    for (size_t i = 0; i < samples.size(); ++i)
        for (const VECTOR& s : samples[i])
            rays.push_back({s, m_probeCracks[i].direction, static_cast<int>(i)});
    return true;
}

int CDuplicateCracksDetectorImpl::TraceCrackRay(const CrackRay& ray, LocalTracerCopy& tracers) const
{
    // With n = 2 the critical angle below is asin(0.5), or 30 degrees: a ray meeting a facet at 20
    // degrees from the normal leaves the stone, one at 40 degrees is reflected.
    const double n = m_refractiveIndex;
    // Below an index of 1 there is no critical angle: every ray that meets a facet
    // from inside leaves there (the arc sine of 1 / n would not be a number, and every
    // comparison with it would reflect the ray).
    const double critical = std::asin(std::min(1.0, 1 / n));
    VECTOR point;
    int facet = -1;
    if (!tracers.stoneClone->FindNearestHit(MakeRay(ray.origin, ray.direction), &point, &facet)) {
        GeometryErrorLine(kUnit, 630);
        return -1;
    }
    // Only facets set in the mask let a ray in or reflect it; at others it ends without a target.
    if (facet < 0 || !m_facetMask[facet])
        return -1;
    VECTOR t;
    if (!RefractUnitDirection(n, ray.direction, m_stone.GetFacePlane(facet).normal, t))
        return -1;
    VECTOR origin = point;
    // The segment limit ends a ray that would go on reflecting without meeting a prism.
    for (std::uint64_t segment = 0; segment < m_maxSegments; ++segment) {
        VECTOR hit;
        int face = -1;
        // The dot product is negative only for a hit ahead of origin: with origin (0, 0, 0), t =
        // (0, 0, 1) and a hit at (0, 0, 2) it is -2, and a hit behind would give a positive value
        // and be ignored.
        if (tracers.targetClone->FindNearestHit(MakeRay(origin, t), &hit, &face) && face >= 0 &&
            ((origin - hit) | t) < 0)
            return m_targetFaceCrack[face];
        VECTOR surface;
        int reflecting = -1;
        if (!tracers.stoneClone->FindNearestHit(MakeRay(origin, -t), &surface, &reflecting) || reflecting < 0 ||
            !m_facetMask[reflecting])
            return -1;
        const VECTOR normal = m_stone.GetFacePlane(reflecting).normal;
        // The absolute value makes the side of the normal irrelevant, and the cap keeps a value
        // rounded to just above 1 from turning the arc cosine into not-a-number.
        const double cosine = std::min(1.0, std::fabs(normal | t));
        if (std::acos(cosine) < critical)
            return -1;
        // Mirrors t at the facet and keeps its length: (0.6, 0, 0.8) with normal (0, 0, 1) becomes
        // (0.6, 0, -0.8).
        t = t - normal * (2 * (t | normal));
        origin = surface;
    }
    return -1;
}

void CDuplicateCracksDetectorImpl::TraceProbeRays(const std::vector<CrackRay>& rays, std::vector<int>& rayTargets) const
{
    rayTargets.assign(rays.size(), -1);
    // The clones are made when a thread first asks for them and are reused for its later ranges.
    tbb::enumerable_thread_specific<LocalTracerCopy> local([this] { return MakeLocalTracerCopy(); });
    tbb::parallel_for(tbb::blocked_range<size_t>(0, rays.size()), [&](const tbb::blocked_range<size_t>& range) {
        LocalTracerCopy& tracers = local.local();
        for (size_t k = range.begin(); k != range.end(); ++k)
            rayTargets[k] =
                tracers.stoneClone != nullptr && tracers.targetClone != nullptr ? TraceCrackRay(rays[k], tracers) : -1;
    });
}

int CDuplicateCracksDetectorImpl::VoteDuplicate(const std::vector<CrackRay>& rays, const std::vector<int>& rayTargets,
                                                int crack, int targetCount)
{
    // Slot 0 counts rays without a target and slot t + 1 those of target t, which is why -1 needs
    // no special case.
    std::vector<long> counts(targetCount + 1, 0);
    for (size_t k = 0; k < rays.size(); ++k)
        if (rays[k].crack == crack)
            ++counts[rayTargets[k] + 1];
    int best = 0;
    long total = counts[0];
    for (int t = 0; t < targetCount; ++t) {
        total += counts[t + 1];
        // The strict comparison gives a tie to the lower target index.
        if (counts[t + 1] > counts[best + 1])
            best = t;
    }
    // The 3% test counts hits on all targets together, not just the best. Of 100 rays, 3 on target
    // 0 and 2 on target 1 make 5 hits, so the answer is 0; one hit on each makes 2, so it is -1. A
    // crack without rays also gives -1.
    const long hits = total - counts[0];
    return targetCount > 0 && static_cast<double>(hits) > 0.03 * static_cast<double>(total) ? best : -1;
}

bool CDuplicateCracksDetectorImpl::DetectDuplicates(std::int32_t* results)
{
    if (m_probeCracks.empty() || m_targetCracks.empty())
        return Fail(116);
    if (m_stone.IsEmpty() || m_refractiveIndex < 0 || m_stoneTracer == nullptr)
        return Fail(117);
    if (results == nullptr)
        return Fail(118);
    if (m_facetMask.empty())
        m_facetMask = SelectLargeFacets(m_stone);
    if (!BuildTargetPrisms())
        return Fail(131);
    auto* tracer = new (std::nothrow) CKDTreeRayTracer();
    // Stored before the tests, so the slot already owns the new tracer if Build fails, and the one
    // for the previous prisms is let go.
    SetTracer(m_targetTracer, tracer);
    if (tracer == nullptr || !tracer->Build(m_targetBody))
        return Fail(133);
    std::vector<CrackRay> rays;
    if (!BuildProbeRays(rays))
        return Fail(137);
    std::vector<int> rayTargets;
    TraceProbeRays(rays, rayTargets);
    const int probeCount = static_cast<int>(m_probeCracks.size());
    const int targetCount = static_cast<int>(m_targetCracks.size());
    // Needs room for one entry per probe crack, in the order they were added. A failure in an
    // earlier step leaves results unwritten.
    std::fill(results, results + probeCount, -1);
    tbb::parallel_for(tbb::blocked_range<int>(0, probeCount), [&](const tbb::blocked_range<int>& range) {
        for (int i = range.begin(); i != range.end(); ++i)
            results[i] = VoteDuplicate(rays, rayTargets, i, targetCount);
    });
    return true;
}
