/*
 * Keeps a stack of layers addressed by index, with 0 the outermost, and answers queries on their
 * bodies, refractive indices and ray tracers. Inserting a layer or giving it a new body copies the
 * body, then builds a tracer on the copy and stores the triangles it reports. The cube box, face
 * patches and facet mask are computed on first request and kept in members. A bad index is logged
 * and answered with a harmless value or false.
 */
#include "BasicModelingContext.h"

#include "ErrorLine.h"
#include "IGCube.h"
#include "KDTreeRayTracer.h"
#include "PolyhedrEx.h"

#include <algorithm>
#include <new>

namespace {

const char kUnit[] = "BasicModelingContext.cpp";

// One shared instance with static lifetime, so a getter given a bad index can still return a valid
// pointer.
const POLYHEDRON& EmptyPolyhedron()
{
    static const POLYHEDRON empty;
    return empty;
}

}  // namespace

// The tracer is cloned, not shared, so each layer can replace its own. A source without a tracer
// leaves this one null.
CBasicModelingContext::Layer::Layer(const Layer& other)
    : refractiveIndex(other.refractiveIndex), polyhedron(other.polyhedron), traced(other.traced)
{
    if (other.tracer != nullptr)
        SetTracer(other.tracer->Clone());
}

// Passing null gives up the reference the layer holds on its tracer.
CBasicModelingContext::Layer::~Layer() { SetTracer(nullptr); }

void CBasicModelingContext::Layer::SetTracer(CKDTreeRayTracer* newTracer) { pvx::Reassign(tracer, newTracer); }

double CBasicModelingContext::GetRefractiveIndex(int layer) const
{
    if (IsBad(layer)) {
        GeometryErrorLine(kUnit, 30);
        return -1.0;
    }
    return m_layers[layer]->refractiveIndex;
}

const POLYHEDRON* CBasicModelingContext::GetPolyhedron(int layer) const
{
    if (IsBad(layer)) {
        GeometryErrorLine(kUnit, 38);
        return &EmptyPolyhedron();
    }
    return &m_layers[layer]->polyhedron;
}

const POLYHEDRON* CBasicModelingContext::GetTracedPolyhedron(int layer) const
{
    if (IsBad(layer)) {
        GeometryErrorLine(kUnit, 46);
        return &EmptyPolyhedron();
    }
    return &m_layers[layer]->traced;
}

IRayTracer* CBasicModelingContext::GetRayTracer(int layer) const
{
    if (IsBad(layer)) {
        GeometryErrorLine(kUnit, 54);
        return nullptr;
    }
    return m_layers[layer]->tracer;
}

bool CBasicModelingContext::RebuildRayTracer(int layer)
{
    if (IsBad(layer)) {
        GeometryErrorLine(kUnit, 145);
        return false;
    }
    Layer& target = *m_layers[layer];
    auto* tracer = new (std::nothrow) CKDTreeRayTracer();
    // The layer takes the tracer before Build runs, so it is owned on the failure path too. The
    // traced triangles are replaced only after a successful build.
    target.SetTracer(tracer);
    if (tracer == nullptr || !tracer->Build(target.polyhedron)) {
        GeometryErrorLine(kUnit, 149);
        return false;
    }
    target.traced.Assign(tracer->GetTracedPolyhedron());
    return true;
}

// Empty is the state both getters read as not yet computed, so clearing is enough to force a
// rebuild on the next request.
void CBasicModelingContext::DropCaches()
{
    m_facetMask.Clear();
    m_facePatches.clear();
}

bool CBasicModelingContext::InsertOuterLayer(const POLYHEDRON& body, double refractiveIndex)
{
    auto layer = std::make_unique<Layer>();
    layer->polyhedron.Assign(body);
    layer->refractiveIndex = refractiveIndex;
    // The new layer becomes index 0 and the existing ones move up by one, which is why the tracer
    // is rebuilt for 0. Layers are held by pointer, so their addresses survive the shift.
    m_layers.insert(m_layers.begin(), std::move(layer));
    if (!RebuildRayTracer(0)) {
        GeometryErrorLine(kUnit, 86);
        return false;
    }
    DropCaches();
    return true;
}

bool CBasicModelingContext::SetLayer(int layer, const POLYHEDRON* body, double refractiveIndex)
{
    if (IsBad(layer)) {
        GeometryErrorLine(kUnit, 115);
        return false;
    }
    m_layers[layer]->refractiveIndex = refractiveIndex;
    // The geometry is unchanged here, so the existing tracer and its triangles stay in use.
    if (body == nullptr) {
        DropCaches();
        return true;
    }
    m_layers[layer]->polyhedron.Assign(*body);
    if (!RebuildRayTracer(layer)) {
        GeometryErrorLine(kUnit, 120);
        return false;
    }
    DropCaches();
    return true;
}

bool CBasicModelingContext::RemoveLayer(int layer)
{
    if (IsBad(layer)) {
        GeometryErrorLine(kUnit, 133);
        return false;
    }
    // Layers behind the removed one move down by one index.
    m_layers.erase(m_layers.begin() + layer);
    DropCaches();
    return true;
}

void CBasicModelingContext::ClearLayers()
{
    m_igCube.Reset();
    m_layers.clear();
    DropCaches();
}

const OrientedBoundingBox* CBasicModelingContext::GetIGCube()
{
    if (GetLayersCount() < 2)
        return nullptr;
    if (m_igCube.IsValid())
        return &m_igCube;
    // With two layers the cube is layer 0; with three or more it is layer 1. Fewer than two give
    // null above.
    if (!IGCube().Build(m_layers[GetLayersCount() == 2 ? 0 : 1]->polyhedron, m_igCube)) {
        GeometryErrorLine(kUnit, 257);
        return nullptr;
    }
    return &m_igCube;
}

const std::vector<FacePatch>* CBasicModelingContext::GetFacePatches()
{
    // An empty list counts as not built, so a body that yields no patches is processed again on
    // each call.
    if (!m_facePatches.empty() || m_layers.empty())
        return &m_facePatches;
    // The cube layer by count: the outer one of one or two layers, the second of
    // three; a model of more layers has none, and its patches come from the empty
    // answer to a bad index.
    const int count = GetLayersCount();
    const int cubeLayer = count <= 2 ? 0 : (count == 3 ? 1 : -1);
    buildFacePatches(m_facePatches, *GetPolyhedron(cubeLayer));
    return &m_facePatches;
}

void CBasicModelingContext::GetFacetAreaMask(FacetMask& out)
{
    out.Clear();
    if (m_layers.empty())
        return;
    // A bit count of zero means no mask is cached. Small bodies and faces without points return
    // before Resize, leaving both the cache and the result empty.
    if (m_facetMask.bitCount == 0) {
        const POLYHEDRON& body = m_layers[0]->polyhedron;
        const int n = body.GetFaceCount();
        if (n < kMaskMinimumFacets)
            return;
        std::vector<double> areas(n);
        std::vector<VECTOR> points;
        for (int f = 0; f < n; ++f) {
            faceLoopPoints(body, f, points);
            if (points.empty())
                return;
            FaceFrame frame;
            const PLANE plane = body.GetFacePlane(f);
            makeFaceFrame(frame, points, &plane);
            // The loop is flattened into the face's own frame so that its area can be taken in 2D.
            CContour2d flat(static_cast<int>(points.size()));
            for (size_t i = 0; i < points.size(); ++i)
                toFaceFrame(frame, *flat.GetPoint(static_cast<int>(i)), points[i]);
            areas[f] = flat.GetArea();
        }
        std::vector<double> sorted = areas;
        std::sort(sorted.begin(), sorted.end());
        // For 500 facets the index is 499 * 0.25 = 124.75, cut to 124, the 125th smallest area.
        // The comparison below is strict, so facets equal to the quartile stay unset, and a body
        // with equal areas gets a mask with no bits set.
        const double quartile = sorted[static_cast<size_t>((n - 1) * 0.25)];
        m_facetMask.Resize(n);
        for (int f = 0; f < n; ++f)
            if (areas[f] > quartile)
                m_facetMask.Set(f);
    }
    out = m_facetMask;
}

CBasicModelingContext* CBasicModelingContext::Clone() const
{
    auto* copy = new (std::nothrow) CBasicModelingContext();
    if (copy == nullptr)
        return nullptr;
    for (const auto& layer : m_layers)
        copy->m_layers.push_back(std::make_unique<Layer>(*layer));
    // The caches are copied as well, so the clone need not recompute them.
    copy->m_facetMask = m_facetMask;
    copy->m_facePatches = m_facePatches;
    copy->m_igCube = m_igCube;
    return copy;
}
