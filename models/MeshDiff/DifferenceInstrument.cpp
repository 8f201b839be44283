/*
 * Probes the distance between two models at a picked point and shows it as a marker in the
 * compared model and a text label over the view. MeasureAtPoint does the probe: it picks the
 * point, builds or reuses a polyhedron of each model, asks the calculator for the distance, adds
 * the marker and tells listeners. It is reached from a mouse event, or from RenderToImage when
 * SetIntersectionState has left a probe pending. The label is drawn on each render from the stored
 * point and distance, so it follows the camera without measuring again.
 */
#include "DifferenceInstrument.h"

#include "OSGUtils.h"
#include "Utils.h"

#include <qvl/Result.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IVariant.h>
#include <qvl/utils/StringUtils.h>
#include <vk/client/I3DRenderer.h>
#include <vk/client/ICamera.h>

#include <QImage>
#include <QPainter>

#include <osg/Matrixd>

#include <cstdio>
#include <cstring>

namespace meshdiff {

namespace {

// Check lines name the source as the comparison's readers know it; the lines are
// this file's own.
const char* const kSource = "CModelDifferenceInstrument";

constexpr const char* kDataUpdated = "DataUpdated";
// The renderer's answer for a pick that hits nothing. It is negative like an error, so callers of
// MeasureAtPoint have to test for it before they treat a negative result as a failure.
constexpr int kNothingPicked = -101;
}  // namespace

// The C locale keeps a decimal point whatever the system's language; 12.34567 gives "12.3457 mm".
std::string DistanceLabel(double distance) { return qvl::utils::FormatInCLocale("%6.4f mm", distance); }

CModelDifferenceInstrument::CModelDifferenceInstrument(vk::IDataView12* view, qvl::IImageFactory* imageFactory,
                                                       vk::ITriModelFactory* modelFactory,
                                                       InclusionScan::IPolyhedronMetricCalculator* calculator,
                                                       C3DLayerStateGuard* referencedGuard,
                                                       C3DLayerStateGuard* comparedGuard, IVisualScale* scale,
                                                       int32_t delivery)
    : m_imageFactory(imageFactory),
      m_modelFactory(modelFactory),
      m_calculator(calculator),
      m_referencedGuard(referencedGuard),
      m_comparedGuard(comparedGuard)
{
    m_view = view;
    qvl::Ref<vk::IDataViewLayer> layer = comparedGuard ? comparedGuard->m_layer.Lock() : qvl::Ref<vk::IDataViewLayer>();
    auto layer3D =
        layer ? qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer.Get()) : qvl::Ref<vk::I3DModelDataViewLayer2>();
    m_comparedLayer = layer3D.Get();
    // Without a compared 3D layer there is nothing to probe, so the view and scale events are not
    // connected either.
    if (!layer3D)
        return;
    m_comparedLayer.Connect<vk::I3DModelDataViewLayer2>(&vk::I3DModelDataViewLayer2::TransformsChanged, this,
                                                        &CModelDifferenceInstrument::OnTransformsChanged, delivery);
    if (view != nullptr)
        m_view.Connect<vk::IDataView2>(&vk::IDataView2::ScaleChanged, this, &CModelDifferenceInstrument::OnScaleChanged,
                                       delivery);
    auto colourScale = scale ? qvl::QueryRef<IColorVisualScale>(scale) : qvl::Ref<IColorVisualScale>();
    m_colorScale = colourScale.Get();
    if (colourScale)
        m_colorScale.Connect<IColorVisualScale>(&IColorVisualScale::ColourSchemeChangedEvent, this,
                                                &CModelDifferenceInstrument::UpdateTextColor, delivery);
    // The event reports later changes only, so the present colour is read once here.
    ReadTextColor();
}

CModelDifferenceInstrument::~CModelDifferenceInstrument()
{
    m_colorScale = nullptr;
    m_comparedLayer = nullptr;
    m_view = nullptr;
}

int CModelDifferenceInstrument::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDiffDistanceInstrument>(IDiffDistanceInstrument::IID(), this),
                                qvl::QueryPart<IDiffDistanceInstrument>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IDiffDistanceInstrument>(qvl::IObjectBase::IID(), this)});
}

// Subscribing and firing must use the same interface id and event name, which is why both take
// them from the same constants.
void CModelDifferenceInstrument::DataUpdatedEvent(qvl::INotifiable3* listener, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(IDiffDistanceInstrument::IID(), kDataUpdated, listener, cookie);
    else
        m_events.Unsubscribe(IDiffDistanceInstrument::IID(), kDataUpdated, listener);
}

void CModelDifferenceInstrument::FireDataUpdated()
{
    m_events.Fire(IDiffDistanceInstrument::IID(), kDataUpdated, static_cast<IDiffDistanceInstrument*>(this), nullptr);
}

int CModelDifferenceInstrument::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    QVL_CHECK_PRECOND_AT(event != nullptr && context != nullptr, kSource, __LINE__);
    int kind = 0, buttons = 0;
    QVL_FORWARD_FAILURE_AT(event->GetEventKind(&kind), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(event->GetButtons(&buttons), kSource, __LINE__);
    vk::RectF viewport{};
    QVL_FORWARD_FAILURE_AT(context->GetViewport(&viewport), kSource, __LINE__);
    int x = 0, y = 0;
    QVL_FORWARD_FAILURE_AT(event->GetPosition(&x, &y), kSource, __LINE__);
    // Other events get -7 and change nothing; the button value is tested as a bit, so further
    // buttons may be held at the same time.
    if (kind != 8 || (buttons & 2) == 0)
        return -7;
    // The event counts y from the top, the pick from the bottom: in a viewport 600 high a y of 100
    // becomes 500.
    const float point[2] = {x - viewport.x, viewport.height - y};
    float scale = 0;
    QVL_FORWARD_FAILURE_AT(context->GetScale(&scale), kSource, __LINE__);
    const int result = MeasureAtPoint(context, point, scale);
    // A click beside the model is an ordinary outcome that clears the marker, so it is reported as
    // success.
    return result == 0 || result == kNothingPicked ? 0 : result;
}

// Returns 0 for a hit, kNothingPicked for a miss and another negative code for a failure.
// Listeners are told of both hit and miss, since a miss also changes what should be shown.
int CModelDifferenceInstrument::MeasureAtPoint(vk::IContext* context, const float point[2], float scale)
{
    qvl::Ref<vk::IDataViewLayer> referencedLayer = m_referencedGuard->m_layer.Lock();
    qvl::Ref<vk::IDataViewLayer> comparedLayer = m_comparedGuard->m_layer.Lock();
    auto layer = comparedLayer ? qvl::QueryRef<vk::I3DModelDataViewLayer6>(comparedLayer.Get())
                               : qvl::Ref<vk::I3DModelDataViewLayer6>();
    QVL_RETURN_FAIL_IF_NULL_AT(layer.Get(), kSource, __LINE__);
    qvl::Ref<vk::I3DRenderer1> renderer1;
    QVL_RETURN_FAIL_IF_FAILED_AT(layer->GetRenderer(renderer1.OutParam()), kSource, __LINE__);
    auto renderer = renderer1 ? qvl::QueryRef<vk::I3DRenderer2>(renderer1.Get()) : qvl::Ref<vk::I3DRenderer2>();
    QVL_RETURN_FAIL_IF_NULL_AT(renderer.Get(), kSource, __LINE__);
    qvl::Ref<vk::ITriModel1> model(GetLayerModel(comparedLayer.Get(), true));
    QVL_RETURN_EPOINTER_IF_NULL_AT(model.Get(), kSource, __LINE__);
    if (!IsSinglePrecisionModel(model.Get())) {
        // A model shown in double precision is replaced by the single
        // precision model of the polyhedron that an earlier probe cached.
        QVL_RETURN_EPOINTER_IF_NULL_AT(m_comparedPolyhedron.Get(), kSource, __LINE__);
        vk::ITriModel* converted = nullptr;
        m_comparedPolyhedron->ConvertOptimized(m_modelFactory.Get(), false, &converted);
        QVL_RETURN_EPOINTER_IF_NULL_AT(converted, kSource, __LINE__);
        // Takes over the reference that the conversion returned, so the converted model is
        // released on each way out of this block.
        auto owned = qvl::Ref<vk::ITriModel>::Adopt(converted);
        model = QueryTriModel(owned.Get());
        QVL_RETURN_EPOINTER_IF_NULL_AT(model.Get(), kSource, __LINE__);
        // The renderer must show this very model, because the pick goes through the renderer and
        // the marker is added to the model.
        QVL_RETURN_FAIL_IF_FAILED_AT(renderer->SetModel(model.Get()), kSource, __LINE__);
    }
    qvl::Ref<vk::ICamera> camera;
    vk::RectF visible{};
    QVL_RETURN_FAIL_IF_FAILED_AT(layer->GetCameraForContext(context, camera.OutParam(), &visible), kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(camera.Get(), kSource, __LINE__);
    vk::RectF viewport{};
    QVL_RETURN_FAIL_IF_FAILED_AT(context->GetViewport(&viewport), kSource, __LINE__);
    // The conversion drops the fraction, so 100.7 probes pixel 100.
    const vk::PointI at{static_cast<int32_t>(point[0]), static_cast<int32_t>(point[1])};
    const int32_t rect[4] = {static_cast<int32_t>(viewport.x), static_cast<int32_t>(viewport.y),
                             static_cast<int32_t>(viewport.width), static_cast<int32_t>(viewport.height)};
    qvl::Ref<qvl::ICollection> picked;
    const int pick = renderer->Pick(&at, camera.Get(), rect, picked.OutParam());
    if (pick == kNothingPicked) {
        m_distance = 0;
        // Has to be read before the next line overwrites the flag. The first miss after a hit
        // leaves tracking on, and a second miss in a row turns it off, after which
        // OnTransformsChanged stays silent.
        m_trackTransforms = !m_noIntersection;
        m_noIntersection = true;
        // The model is announced as changed only if there was a marker to remove.
        if (RemoveSelectionNodes(model.Get()))
            QVL_RETURN_FAIL_IF_FAILED_AT(model->NotifyUpdated(), kSource, __LINE__);
        FireDataUpdated();
        return kNothingPicked;
    }
    QVL_RETURN_FAIL_IF_AT(pick < 0, kSource, __LINE__);
    QVL_RETURN_FAIL_IF_FAILED_AT(ClearCullingModeBits(renderer.Get(), 8), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_FAILED_AT(ReadPickedPoint(picked.Get(), m_point, 0), kSource, __LINE__);
    qvl::Ref<vk::ITriModel1> referenced(GetLayerModel(referencedLayer.Get(), false));
    QVL_RETURN_EPOINTER_IF_NULL_AT(referenced.Get(), kSource, __LINE__);
    // The polyhedra are kept between probes, which saves converting both models on every click. A
    // pending repick means the models may have changed, so they are built anew even if present.
    if (!m_comparedPolyhedron || !m_referencedPolyhedron || m_repickPending)
        QVL_RETURN_FAIL_IF_FAILED_AT(
            BuildProbePolyhedra(model.Get(), referenced.Get(), m_comparedPolyhedron, m_referencedPolyhedron), kSource,
            __LINE__);
    // Needs the picked point and both polyhedra from the steps above, and must precede the marker,
    // which is given the distance.
    QVL_RETURN_FAIL_IF_FAILED_AT(CalculatePointDistance(), kSource, __LINE__);
    osg::ref_ptr<osg::Geode> marker = CreatePointSelector(picked.Get(), m_distance, RGBA{1, 0, 0, 1}, scale);
    AddSelectionNodes(marker.get(), nullptr, model.Get(), true);
    // The flags change only when the distance is known and the marker added; an earlier failure
    // leaves them as they were.
    m_trackTransforms = true;
    m_noIntersection = false;
    QVL_RETURN_FAIL_IF_FAILED_AT(model->NotifyUpdated(), kSource, __LINE__);
    FireDataUpdated();
    return 0;
}

int BuildProbePolyhedra(vk::ITriModel* compared, vk::ITriModel* referenced, qvl::Ref<CBasicPolyhedron>& comparedOut,
                        qvl::Ref<CBasicPolyhedron>& referencedOut)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(compared, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(referenced, kSource, __LINE__);
    // The probe runs inside the view's mouse and paint handlers, which an
    // exception would leave unwinding through the event loop: a model the
    // conversion refuses (it has written why) fails this probe instead.
    try {
        // Both are built before either output is assigned, so a failure of the second leaves the
        // caller's old pair together. Unlike the comparison job, nothing is refined here, as the
        // distance is asked for the picked point and not for vertices.
        qvl::Ref<CBasicPolyhedron> first(new CBasicPolyhedron(*compared));
        qvl::Ref<CBasicPolyhedron> second(new CBasicPolyhedron(*referenced));
        comparedOut = first;
        referencedOut = second;
    } catch (const std::exception&) {
        return -1;
    }
    return 0;
}

// Slot 0 holds the compared polyhedron and slot 1 the referenced one, as in the comparison job.
// Both are set on every call, so the result does not depend on what the calculator held before.
int CModelDifferenceInstrument::CalculatePointDistance()
{
    QVL_RETURN_FAIL_IF_NULL_AT(m_calculator.Get(), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_FALSE_AT(m_calculator->SetPolyhedron(0, m_comparedPolyhedron.Get()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_FALSE_AT(m_calculator->SetPolyhedron(1, m_referencedPolyhedron.Get()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_FALSE_AT(m_calculator->CalculatePointDistance(0, 1, m_point, &m_distance), kSource, __LINE__);
    return 0;
}

// Gives the stored point in window coordinates with y counted from the bottom; whoever draws with
// Qt has to turn y round.
int CModelDifferenceInstrument::ProjectIntersectionPoint(vk::IContext* context, float out[2])
{
    auto layer = m_comparedLayer.Lock();
    QVL_RETURN_EPOINTER_IF_NULL_AT(layer.Get(), kSource, __LINE__);
    auto layer6 = qvl::QueryRef<vk::I3DModelDataViewLayer6>(layer.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(layer6.Get(), kSource, __LINE__);
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_RETURN_FAIL_IF_FAILED_AT(layer6->GetRenderer(renderer.OutParam()), kSource, __LINE__);
    qvl::Ref<vk::ICamera> camera;
    vk::RectF visible{};
    QVL_RETURN_FAIL_IF_FAILED_AT(layer6->GetCameraForContext(context, camera.OutParam(), &visible), kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(camera.Get(), kSource, __LINE__);
    vk::RectF viewport{};
    QVL_RETURN_FAIL_IF_FAILED_AT(context->GetViewport(&viewport), kSource, __LINE__);
    osg::Matrixd view, projection;
    osg::Matrixd matrix;
    if (camera->GetViewMatrix(view.ptr()) >= 0 && camera->GetProjectionMatrix(projection.ptr()) >= 0) {
        // Maps the projected range -1 to 1 to pixels: add 1, scale by half the size, move to the
        // viewport's origin. At a width of 800 and an origin of 0, x = 0 becomes 1 and then 400;
        // at a height of 600, y = 0.5 becomes 1.5 and then 450.
        const osg::Matrixd window = osg::Matrixd::translate(1, 1, 1) *
                                    osg::Matrixd::scale(viewport.width / 2, viewport.height / 2, 0.5) *
                                    osg::Matrixd::translate(viewport.x, viewport.y, 0);
        matrix = view * projection * window;
    }
    // OSG multiplies row vectors from the left, hence the order view, projection, window above.
    // This product also divides by w, which perspective needs.
    const osg::Vec3d screen = osg::Vec3d(m_point[0], m_point[1], m_point[2]) * matrix;
    out[0] = static_cast<float>(screen.x());
    out[1] = static_cast<float>(screen.y());
    return 0;
}

int CModelDifferenceInstrument::ConvertToImage(const QImage& picture, qvl::IImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_imageFactory.Get(), kSource, __LINE__);
    qvl::Ref<qvl::IImage> image;
    QVL_FORWARD_FAILURE_AT(m_imageFactory->CreateImage(picture.width(), picture.height(), 2, 0, 1, image.OutParam()),
                           kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(image.Get(), kSource, __LINE__);
    // The data pointer is fetched and used between lock and unlock, with no return in between that
    // could leave the image locked.
    image->LockForWrite();
    auto* data = static_cast<unsigned char*>(image->GetData());
    const int stride = image->GetStride();
    // The two images may pad their rows differently; the smaller length keeps the copy inside
    // both.
    const int rowBytes = std::min(stride, static_cast<int>(picture.bytesPerLine()));
    // The target's first row is the bottom one, so the rows are turned over: in a picture 480
    // high, row 0 goes to row 479.
    for (int row = 0; row < picture.height(); ++row)
        std::memcpy(data + static_cast<size_t>(picture.height() - 1 - row) * stride, picture.constScanLine(row),
                    rowBytes);
    image->Unlock();
    *out = image.Detach();
    return 0;
}

// Draws the label over a transparent picture of the viewport's size, then carries out a pending
// probe. The image is handed over last, so a failure on the way gives the caller no image.
int CModelDifferenceInstrument::RenderToImage(vk::IContext* context, qvl::IImage** image, vk::RectF* canvasRect)
{
    QVL_CHECK_PRECOND_AT(image != nullptr && canvasRect != nullptr, kSource, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(context, kSource, __LINE__);
    auto context1 = qvl::QueryRef<vk::IContext1>(context);
    QVL_RETURN_EPOINTER_IF_NULL_AT(context1.Get(), kSource, __LINE__);
    qvl::Ref<vk::IDataView> view;
    QVL_FORWARD_FAILURE_AT(context1->GetDataView(view.OutParam()), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(context->GetScale(&m_scale), kSource, __LINE__);
    float shift[2] = {0, 0};
    QVL_FORWARD_FAILURE_AT(context->GetCanvasShift(shift), kSource, __LINE__);
    vk::RectF visible{}, viewport{};
    QVL_FORWARD_FAILURE_AT(context->GetVisibleCanvasRect(&visible), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(context->GetViewport(&viewport), kSource, __LINE__);
    QImage picture(static_cast<int>(viewport.width), static_cast<int>(viewport.height), QImage::Format_RGBA8888);
    // A new QImage has undefined pixels; without this, leftovers in memory would cover the view.
    picture.fill(Qt::transparent);
    QVL_FORWARD_FAILURE_AT(ProjectIntersectionPoint(context, m_screenPoint), kSource, __LINE__);
    if (!m_noIntersection) {
        // The painter must end before the picture is copied, which the end of this block ensures.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(QPen(QColor::fromRgbF(m_textColor.r, m_textColor.g, m_textColor.b, m_textColor.a), 2));
        // Qt counts y from the top, so a point 450 above the bottom of a viewport 600 high is
        // drawn at 150.
        painter.drawText(
            QRect(static_cast<int>(m_screenPoint[0]), static_cast<int>(viewport.height - m_screenPoint[1]), 70, 15),
            QString::fromStdString(DistanceLabel(m_distance)));
    }
    qvl::Ref<qvl::IImage> painted;
    QVL_FORWARD_FAILURE_AT(ConvertToImage(picture, painted.OutParam()), kSource, __LINE__);
    *canvasRect = visible;
    if (m_repickPending) {
        // The models in the layers changed: probe again where the last probe
        // was, and keep the pending mark while that fails.
        const int result = MeasureAtPoint(context, m_screenPoint, m_scale);
        // A miss completes the pending probe as well: the models were looked at and nothing lies
        // at that point.
        if (result < 0 && result != kNothingPicked)
            return result;
        // Cleared after the probe, because MeasureAtPoint reads the mark to decide on new
        // polyhedra, and before the event, so that a listener which renders again does not start
        // another probe.
        m_repickPending = false;
        FireDataUpdated();
    }
    *image = painted.Detach();
    return 0;
}

// Without a marker in the model there is nothing to do, and the result is still 0.
int CModelDifferenceInstrument::ShowIntersectionMarker()
{
    qvl::Ref<vk::IDataViewLayer> layer = m_comparedGuard->m_layer.Lock();
    qvl::Ref<vk::ITriModel1> model(GetLayerModel(layer.Get(), true));
    QVL_RETURN_EPOINTER_IF_NULL_AT(model.Get(), kSource, __LINE__);
    if (!HasSelectionNodes(model.Get()))
        return 0;
    auto layer3D = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(layer3D.Get(), kSource, __LINE__);
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_FORWARD_FAILURE_AT(layer3D->GetRenderer(renderer.OutParam()), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(ClearCullingModeBits(renderer.Get(), 8), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(model->NotifyUpdated(), kSource, __LINE__);
    return 0;
}

void CModelDifferenceInstrument::ResizeIntersectionMarkers(float scale)
{
    qvl::Ref<vk::IDataViewLayer> layer =
        m_comparedGuard ? m_comparedGuard->m_layer.Lock() : qvl::Ref<vk::IDataViewLayer>();
    qvl::Ref<vk::ITriModel1> model(GetLayerModel(layer.Get(), true));
    // The notification is sent only when the call reports that it set a size.
    if (SetSelectionPointSize(model.Get(), scale))
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(model->NotifyUpdated(), kSource, __LINE__);
}

int CModelDifferenceInstrument::GetIntersectionState(IntersectionState* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    // After a miss only this field is written, so the caller must look at it before using the
    // position or the scale.
    out->valid = !m_noIntersection;
    if (out->valid) {
        out->x = m_screenPoint[0];
        out->y = m_screenPoint[1];
        out->scale = m_scale;
    }
    return 0;
}

// Does not probe by itself, having no context to pick with: it sets the mark, and the next
// RenderToImage measures again with new polyhedra. The valid field is not read.
int CModelDifferenceInstrument::SetIntersectionState(const IntersectionState* in)
{
    QVL_CHECK_PRECOND_AT(in != nullptr, kSource, __LINE__);
    m_screenPoint[0] = in->x;
    m_screenPoint[1] = in->y;
    m_scale = in->scale;
    m_repickPending = true;
    return 0;
}

void CModelDifferenceInstrument::OnScaleChanged(qvl::NotifyData& data)
{
    // The event carries the new scale as a variant; an event without one, or with one that gives
    // no float, leaves the stored scale alone.
    auto variant = data.argument ? qvl::QueryRef<qvl::IVariant>(data.argument) : qvl::Ref<qvl::IVariant>();
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(variant.Get(), kSource, __LINE__);
    float scale = 0;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(variant->GetFloat(&scale), kSource, __LINE__);
    if (scale != m_scale)
        m_scale = scale;
}

void CModelDifferenceInstrument::OnTransformsChanged(qvl::NotifyData& data)
{
    // Passed on only while a probe is being tracked, and only for events that carry transform
    // data.
    if (m_trackTransforms && data.argument && qvl::QueryRef<vk::I3DModelTransformsData>(data.argument))
        FireDataUpdated();
}

void CModelDifferenceInstrument::UpdateTextColor(qvl::NotifyData&) { ReadTextColor(); }

void CModelDifferenceInstrument::ReadTextColor()
{
    auto scale = m_colorScale.Lock();
    // Opaque white is the fallback when the scale is gone or refuses; it is assigned after the
    // call, so it also replaces anything the failed call may have written.
    if (!scale || scale->GetLabelColor(&m_textColor) < 0)
        m_textColor = RGBA{1, 1, 1, 1};
}

}  // namespace meshdiff
