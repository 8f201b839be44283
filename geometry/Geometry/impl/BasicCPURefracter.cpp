/*
 * Refracts an image outline through the layers of an immersion setup and reprojects polyhedra into
 * image polygons for a sink. Layer edits first call OnLayersChanged and then go to the shared
 * modeling context. RefractContour derives start points and a view direction from the photo,
 * traces them through the context a subclass supplies and reports the last refraction. The
 * reprojection calls let the subclass prepare an ImmersionReprojection, run it per polyhedron and
 * pass the polygons on through Deliver.
 */
#include "impl/BasicCPURefracter.h"

#include "Contour.h"
#include "ErrorLine.h"
#include "FpuGuard.h"
#include "ImmersionReprojection.h"
#include "PhotoBasis.h"
#include "RefractBase.h"

#include <new>

namespace {

const char kUnit[] = "impl/BasicCPURefracter.cpp";

// Logs the line and hands result back, so a caller can log and return in one statement. T follows
// the argument: with nullptr it is std::nullptr_t, which converts to the caller's pointer type.
template <class T>
T Fail(int line, T result)
{
    GeometryErrorLine(kUnit, line);
    return result;
}

// Holds one reference for the length of a call.
class ContextHold {
public:
    explicit ContextHold(IModelingContext* context) : m_context(context)
    {
        if (m_context != nullptr)
            m_context->AddRef();
    }
    ~ContextHold()
    {
        if (m_context != nullptr)
            m_context->Release();
    }
    // A copy would release a reference it never took.
    ContextHold(const ContextHold&) = delete;
    ContextHold& operator=(const ContextHold&) = delete;
    IModelingContext* get() const { return m_context; }

private:
    IModelingContext* m_context;
};

}  // namespace

CBasicCPURefracter::CBasicCPURefracter() : m_context(new CBasicModelingContext()) { m_context->AddRef(); }

CBasicCPURefracter::~CBasicCPURefracter() { m_context->Release(); }

void CBasicCPURefracter::ClearLayers()
{
    OnLayersChanged();
    m_context->ClearLayers();
}

bool CBasicCPURefracter::InsertOuterLayer(const POLYHEDRON* shape, double refractiveIndex)
{
    const POLYHEDRON copy(shape);
    // Tested before OnLayersChanged, so a refused shape leaves the layers and what is derived from
    // them untouched.
    if (copy.IsEmpty())
        return Fail(72, false);
    OnLayersChanged();
    return m_context->InsertOuterLayer(copy, refractiveIndex);
}

bool CBasicCPURefracter::SetLayer(std::int32_t layer, const POLYHEDRON* shape, double refractiveIndex)
{
    // Runs before the context has accepted the change, so derived data is dropped even when
    // SetLayer then returns false.
    OnLayersChanged();
    if (shape == nullptr)
        return m_context->SetLayer(layer, nullptr, refractiveIndex);
    // The caller's record gets the check that every record from outside gets: one
    // whose arrays disagree with its counts, or whose loops do not close on its
    // vertices, is taken as empty, and the layer's tracer then cannot be built.
    const POLYHEDRON copy(shape);
    return m_context->SetLayer(layer, &copy, refractiveIndex);
}

bool CBasicCPURefracter::RemoveLayer(std::int32_t layer)
{
    OnLayersChanged();
    return m_context->RemoveLayer(layer);
}

Geometry::IRefractionInfo* CBasicCPURefracter::RefractContour(const IPolygon2d* outline, IPhotoCamera* photo,
                                                              std::int32_t* status)
{
    FpuExceptionMaskGuard guard;
    std::int32_t ignored;
    std::int32_t& result = status != nullptr ? *status : ignored;
    // Set to failure at once, so each early return below reports it; only the missed path and the
    // finished result overwrite it.
    result = Geometry::kRefractionFailed;
    if (m_context->GetLayersCount() == 0)
        return Fail(112, nullptr);
    CContour2d image;
    if (outline != nullptr)
        image = CContour2d(*outline);
    if (image.IsEmpty())
        return Fail(115, nullptr);
    if (photo == nullptr)
        return Fail(120, nullptr);
    const PhotoBasis basis = PhotoBasisOf(*photo);
    std::vector<VECTOR> origins;
    if (!basis.ImageToSpace(image, origins))
        return Fail(120, nullptr);
    if (origins.empty())
        return Fail(121, nullptr);
    VECTOR view;
    if (!basis.GetViewDirection(view))
        return Fail(123, nullptr);
    // Declared before pass, so pass is destroyed before this reference to its context is released.
    const ContextHold context(GetRefractionContext());
    if (context.get() == nullptr)
        return Fail(126, nullptr);

    CRefract3DCont pass;
    pass.SetStart(origins, view);
    pass.SetContext(context.get());
    if (!pass.Refract())
        return Fail(132, nullptr);
    // A miss is a regular outcome: it has its own status and logs no error line.
    if (pass.GetStatus() == CRefractBase::kMissed) {
        result = Geometry::kRefractionNoPath;
        return nullptr;
    }
    MultiRefractInfo path;
    // A path without steps has no last refraction to report.
    if (!pass.GetResult(path) || path.GetStepCount() == 0)
        return Fail(141, nullptr);
    // The step number also serves as the layer number: with three steps last is 2, and the normal
    // is read from the facet of polyhedron 2. Steps and layers must therefore be numbered alike.
    const int last = path.GetStepCount() - 1;
    const int facet = path.GetFacetIndex(last);
    const VECTOR normal = m_context->GetPolyhedron(last)->GetFacePlane(facet).normal;
    VECTOR centroid;
    if (!path.GetStepCentroid(last, centroid))
        return Fail(153, nullptr);
    std::vector<VECTOR> facetPoints, endPoints;
    if (!path.GetStepPoints(last, facetPoints))
        return Fail(158, nullptr);
    path.GetEndPoints(endPoints);
    // Without memory the result is null and the status stays at failure.
    auto* info = new (std::nothrow)
        CRefractionInfo(facet, normal, centroid, path.GetIncomingDirection(last), path.GetOutgoingDirection(last),
                        std::move(facetPoints), std::move(endPoints));
    if (info != nullptr)
        result = Geometry::kRefractionDone;
    return info;
}

namespace {

// Every image outline of the results as one polygon each, in order; null without
// memory.
IPolygon2dArray* ReprojectionToPolygonArray(const std::vector<FacetReprojection>& results)
{
    auto* array = new (std::nothrow) CPolygonArray();
    if (array == nullptr)
        return nullptr;
    // Counted first so the array is sized once; a facet may have several outlines, so two facets
    // with 1 and 3 outlines give 4 polygons.
    int count = 0;
    for (const FacetReprojection& r : results)
        count += static_cast<int>(r.imageOutlines.size());
    array->Resize(count);
    int i = 0;
    for (const FacetReprojection& r : results)
        for (const CContour2d& outline : r.imageOutlines)
            (*array)[i++].SetPoints(outline.Points());
    return array;
}

// Hands the results of one polyhedron to the sink.
std::int32_t Deliver(IReprojectionSink* sink, std::int32_t index, const std::vector<FacetReprojection>& results,
                     int noArrayLine, int notReadyLine)
{
    // The two line numbers come from the caller, so the log tells which operation failed.
    IPolygon2dArray* array = ReprojectionToPolygonArray(results);
    if (array == nullptr)
        return Fail(noArrayLine, Geometry::kReprojectionFailed);
    std::int32_t result = Geometry::kReprojectionDone;
    if (!sink->IsReady()) {
        GeometryErrorLine(kUnit, notReadyLine);
        result = Geometry::kReprojectionSinkNotReady;
    } else if (!sink->PutPolygons(index, array)) {
        result = Geometry::kReprojectionSinkRefused;
    }
    // Released whether or not the sink accepted it, so a sink that keeps the array needs a
    // reference of its own.
    array->Release();
    return result;
}

}  // namespace

std::int32_t CBasicCPURefracter::ReprojectPolyhedra(IPhotoCamera* photo, IPolyhedronList* polyhedra, double tolerance,
                                                    IReprojectionSink* sink)
{
    FpuExceptionMaskGuard guard;
    if (m_context->GetLayersCount() == 0)
        return Fail(175, Geometry::kReprojectionFailed);
    ImmersionReprojection reprojection;
    // PrepareReprojection stands last, so it runs only when all three pointers are set.
    if (photo == nullptr || polyhedra == nullptr || sink == nullptr || !PrepareReprojection(reprojection, photo))
        return Fail(178, Geometry::kReprojectionFailed);
    // Zero or a negative value keeps the tolerance that reprojection already has.
    if (tolerance > 0)
        reprojection.SetDepthTolerance(tolerance);
    // The first failure ends the loop, and polygons already given to the sink stay there. The sink
    // gets the list position i, so its indices have gaps where a polyhedron gave no results.
    for (std::int32_t i = 0; i < polyhedra->GetCount(); ++i) {
        const POLYHEDRON* given = polyhedra->GetPolyhedron(i);
        if (given == nullptr)
            return Fail(188, Geometry::kReprojectionFailed);
        const POLYHEDRON object(given);
        std::vector<FacetReprojection> results;
        if (!reprojection.Run(object, photo, results))
            return Fail(193, Geometry::kReprojectionFailed);
        if (results.empty())
            continue;
        const std::int32_t delivered = Deliver(sink, i, results, 198, 201);
        if (delivered != Geometry::kReprojectionDone)
            return delivered;
    }
    return Geometry::kReprojectionDone;
}

std::int32_t CBasicCPURefracter::ReprojectPolyhedronOneRI(IPhotoCamera* photo, const POLYHEDRON* polyhedron,
                                                          IReprojectionSink* sink)
{
    FpuExceptionMaskGuard guard;
    // Leaving out the innermost of one layer would leave none, so this case gets its own status
    // and no error line.
    if (m_context->GetLayersCount() == 1)
        return Geometry::kReprojectionOneLayer;
    ImmersionReprojection reprojection;
    if (photo == nullptr || sink == nullptr || !PrepareReprojectionOneRI(reprojection, photo))
        return Fail(220, Geometry::kReprojectionFailed);
    const POLYHEDRON object(polyhedron);
    std::vector<FacetReprojection> results;
    if (!reprojection.Run(object, photo, results))
        return Fail(225, Geometry::kReprojectionFailed);
    // Nothing to show counts as done, and the sink is not even asked whether it is ready.
    if (results.empty())
        return Geometry::kReprojectionDone;
    return Deliver(sink, 0, results, 231, 234);
}
