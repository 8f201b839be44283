// Our recognition library: the station, its factory and the recognition
// object, which places a scan polyhedron on a target polyhedron by an
// iterative closest point fit with a scale over points spread on both surfaces.
#include "RecognitionApi.h"
#include "SimilarityIcp.h"

#include <FacetMath/solids/LegacyPolyhedron.h>

#include <Eigen/Geometry>

#include <atomic>
#include <cstdint>
#include <cmath>
#include <new>

namespace {

// Both surfaces get this many points, so SampleSurface returns either 2000 of them or, for a
// surface without area, none.
constexpr unsigned kSamples = 2000;

// Reference counting shared by the library's objects. The count starts at zero, so a new object
// belongs to nobody until someone calls AddRef. The interfaces' own destructors are protected and
// not virtual; the virtual one here lets Release destroy the complete derived object.
template <class Interface>
class CCounted : public Interface {
public:
    int AddRef() override { return ++m_count; }
    int Release() override
    {
        const int left = --m_count;
        // An object released without ever being retained drops to -1 and is deleted as well.
        if (left <= 0)
            delete this;
        return left;
    }
    virtual ~CCounted() = default;

private:
    std::atomic<int> m_count{0};
};

// The surface of a record as vertices and triangles (each face fanned from its
// first corner); false for a record whose loops name missing vertices.
bool ReadSurface(const vel::POLYHEDRON& record, recognition::Points& vertices, std::vector<unsigned>& triangles)
{
    // Both outputs are emptied first, which lets Prepare pass the same two vectors for the scan
    // and then for the target.
    vertices.clear();
    triangles.clear();
    if (record.vertexes == nullptr || record.faces == nullptr)
        return false;
    for (unsigned i = 0; i < record.nVertexes; ++i)
        vertices.emplace_back(record.vertexes[i].x, record.vertexes[i].y, record.vertexes[i].z);
    for (unsigned f = 0; f < record.nFaces; ++f) {
        const std::uint16_t* loop = record.faces[f].loop;
        if (loop == nullptr)
            continue;
        const unsigned length = record.loopLength(f);
        // The whole loop is checked before it is fanned, because SampleSurface later uses these
        // indices without a bounds check.
        for (unsigned i = 0; i < length; ++i)
            if (loop[i] >= record.nVertexes)
                return false;
        // A loop 0, 1, 2, 3 gives the triangles (0, 1, 2) and (0, 2, 3); a loop of fewer than
        // three corners gives none.
        for (unsigned i = 1; i + 1 < length; ++i)
            triangles.insert(triangles.end(), {loop[0], loop[i], loop[i + 1]});
    }
    return !triangles.empty();
}

class CRecognitionObject final : public CCounted<IRecognitionObject> {
public:
    void SetScanPolyhedron(const vel::POLYHEDRON* scan) override { m_scan = scan; }
    void SetTargetPolyhedron(const vel::POLYHEDRON* target) override { m_target = target; }

    bool Prepare(void* reserved) override
    {
        // Both flags fall before anything can fail, so a failed Prepare also withdraws the result
        // of an earlier run.
        m_prepared = m_recognised = false;
        if (reserved != nullptr || m_scan == nullptr || m_target == nullptr)
            return false;
        recognition::Points vertices;
        std::vector<unsigned> triangles;
        if (!ReadSurface(*m_scan, vertices, triangles))
            return false;
        m_scanSamples = recognition::SampleSurface(vertices, triangles, kSamples);
        if (!ReadSurface(*m_target, vertices, triangles))
            return false;
        m_targetSamples = recognition::SampleSurface(vertices, triangles, kSamples);
        // Four is the least that AlignWithScale accepts.
        m_prepared = m_scanSamples.size() >= 4 && m_targetSamples.size() >= 4;
        return m_prepared;
    }

    int Recognize() override
    {
        // The chain stops at the first failure, so m_result is inspected only after a successful
        // fit. GetResult and GetResultInfo answer only while m_recognised holds.
        m_recognised = m_prepared && recognition::AlignWithScale(m_scanSamples, m_targetSamples, m_result) &&
                       std::isfinite(m_result.scale) && m_result.scale > 0 && m_result.translation.allFinite();
        return m_recognised ? 1 : 0;
    }

    bool GetResult(ConformRecord* out, int index) override
    {
        if (out == nullptr || index != 0 || !m_recognised)
            return false;
        // The braces below fill ConformRecord in its declared order, scalar part first; reordering
        // its fields would silently mix up the values.
        const Eigen::Quaterniond spin(m_result.rotation);
        *out = {spin.w(),
                spin.x(),
                spin.y(),
                spin.z(),
                m_result.translation.x(),
                m_result.translation.y(),
                m_result.translation.z(),
                m_result.scale};
        return true;
    }

    bool GetResultInfo(IRecognitionResultInfo* info, int index) override
    {
        if (info == nullptr || index != 0 || !m_recognised)
            return false;
        ConformRecord record;
        // This cannot fail here, since the test above covers the same conditions.
        GetResult(&record, 0);
        // The address of spinT stands for the whole record: the receiver reads eight doubles from
        // it, up to magn.
        info->SetTransform(&record.spinT);
        info->SetFirstValue(m_result.rms);
        info->SetSecondValue(m_result.iterations);
        info->SetThirdValue(static_cast<double>(m_scanSamples.size()));
        return true;
    }

private:
    // Borrowed pointers, read in Prepare and never released here.
    const vel::POLYHEDRON* m_scan = nullptr;
    const vel::POLYHEDRON* m_target = nullptr;
    recognition::Points m_scanSamples, m_targetSamples;
    recognition::Similarity m_result;
    bool m_prepared = false, m_recognised = false;
};

class CRecognitionFactory final : public CCounted<IRecognitionFactory> {
public:
    // The object comes back with a count of zero, or null when memory runs out; the caller must
    // retain it.
    IRecognitionObject* CreateRecognitionObject() override { return new (std::nothrow) CRecognitionObject(); }
};

class CRecognitionStation final : public CCounted<IRecognitionStation> {
public:
    int Query(const RecognitionGuid* iid, void** out) override
    {
        // On failure *out is left untouched, so callers set it to null beforehand.
        if (iid == nullptr || out == nullptr || !SameRecognitionGuid(*iid, kRecognitionFactoryId))
            return -1;
        auto* factory = new (std::nothrow) CRecognitionFactory();
        if (factory == nullptr)
            return -1;
        // Retained on the caller's behalf, unlike the results of MakeStation and
        // CreateRecognitionObject. The pointer is converted to the interface before it becomes
        // void*, because the caller casts it back to exactly that type.
        factory->AddRef();
        *out = static_cast<IRecognitionFactory*>(factory);
        return 0;
    }
};

}  // namespace

RECOGNITION_API IRecognitionStation* MakeStation() { return new (std::nothrow) CRecognitionStation(); }
