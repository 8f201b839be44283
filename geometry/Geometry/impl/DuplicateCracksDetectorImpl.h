// CDuplicateCracksDetectorImpl: every target crack becomes a thin prism on the stone's
// surface where it was seen; every probe crack is sampled into rays that enter the
// stone along its direction, refract, and reflect totally at the facets they meet, up
// to a number of segments. A probe crack duplicates the target its rays meet most,
// when more than 3% of them meet one at all. The rays run in parallel, each worker
// thread with its own copies of the two ray tracers.
#pragma once

#include "IDuplicateCracksDetector.h"
#include "KDTreeRayTracer.h"

#include <vector>

class CDuplicateCracksDetectorImpl final : public pvx::TSmartObject<Geometry::IDuplicateCracksDetector> {
public:
    CDuplicateCracksDetectorImpl() = default;
    ~CDuplicateCracksDetectorImpl() override;
    CDuplicateCracksDetectorImpl(const CDuplicateCracksDetectorImpl&) = delete;
    CDuplicateCracksDetectorImpl& operator=(const CDuplicateCracksDetectorImpl&) = delete;

    void SetMaxSegments(std::uint64_t count) override { m_maxSegments = count; }
    bool SetStone(const POLYHEDRON* stone, double refractiveIndex) override;
    bool ResizeFacetMask() override;
    bool AddCrack(const double* points, std::uint64_t count, const VECTOR* direction, bool target) override;
    bool DetectDuplicates(std::int32_t* results) override;

    struct CrackRecord {
        VECTOR direction;
        std::vector<VECTOR> outline;
    };
    struct CrackRay {
        VECTOR origin;
        VECTOR direction;
        int crack;
    };
    // Two clones per worker thread: a query marks the tree it walks.
    struct LocalTracerCopy {
        LocalTracerCopy() = default;
        LocalTracerCopy(CKDTreeRayTracer* stone, CKDTreeRayTracer* target);
        LocalTracerCopy(const LocalTracerCopy& other);
        LocalTracerCopy(LocalTracerCopy&& other) noexcept;
        LocalTracerCopy& operator=(const LocalTracerCopy&) = delete;
        ~LocalTracerCopy();
        CKDTreeRayTracer* stoneClone = nullptr;
        CKDTreeRayTracer* targetClone = nullptr;
    };

    // The outline's own points, then the centroids of the triangles that fill it and
    // of their subdivisions, level by level while fewer than 512 points are made.
    static std::vector<VECTOR> SampleCrackOutline(const std::vector<VECTOR>& outline);
    // The vote of one probe crack's rays: the target met most often, when more than
    // 3% of its rays met one; else -1.
    static int VoteDuplicate(const std::vector<CrackRay>& rays, const std::vector<int>& rayTargets, int crack,
                             int targetCount);
    // The facets through which rays may pass: all but the small ones.
    static std::vector<bool> SelectLargeFacets(const POLYHEDRON& stone);

    const std::vector<bool>& GetFacetMask() const { return m_facetMask; }

private:
    bool ProjectCrackOntoStone(const CrackRecord& crack, const std::vector<VECTOR>& outline,
                               std::vector<VECTOR>& out) const;
    bool BuildTargetPrisms();
    bool BuildProbeRays(std::vector<CrackRay>& rays);
    void TraceProbeRays(const std::vector<CrackRay>& rays, std::vector<int>& rayTargets) const;
    // Clones of both tracers for one worker thread.
    LocalTracerCopy MakeLocalTracerCopy() const { return LocalTracerCopy(m_stoneTracer, m_targetTracer); }
    int TraceCrackRay(const CrackRay& ray, LocalTracerCopy& tracers) const;
    static void SetTracer(CKDTreeRayTracer*& slot, CKDTreeRayTracer* tracer);

    std::uint64_t m_maxSegments = 5;
    POLYHEDRON m_stone;
    POLYHEDRON m_targetBody;
    POLYHEDRON m_probeOutlines;
    CKDTreeRayTracer* m_stoneTracer = nullptr;
    CKDTreeRayTracer* m_targetTracer = nullptr;
    std::vector<CrackRecord> m_probeCracks;
    std::vector<CrackRecord> m_targetCracks;
    std::vector<int> m_targetFaceCrack;
    std::vector<bool> m_facetMask;
    double m_refractiveIndex = -1.0;
};
