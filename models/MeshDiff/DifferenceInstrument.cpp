#include "DifferenceInstrument.h"

#include "OSGUtils.h"
#include "Utils.h"

#include <qvl/Result.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/client/I3DRenderer.h>
#include <vk/client/ICamera.h>

#include <QImage>
#include <QPainter>

#include <osg/Matrixd>

#include <cstdio>
#include <cstring>

namespace meshdiff {

namespace {
constexpr const char* kDataUpdated = "DataUpdated";
constexpr int kNothingPicked = -101;
}  // namespace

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
    QVL_CHECK_PRECOND(event != nullptr && context != nullptr);
    int kind = 0, buttons = 0;
    QVL_FORWARD_FAILURE(event->GetEventKind(&kind));
    QVL_FORWARD_FAILURE(event->GetButtons(&buttons));
    vk::RectF viewport{};
    QVL_FORWARD_FAILURE(context->GetViewport(&viewport));
    int x = 0, y = 0;
    QVL_FORWARD_FAILURE(event->GetPosition(&x, &y));
    if (kind != 8 || (buttons & 2) == 0)
        return -7;
    const float point[2] = {x - viewport.x, viewport.height - y};
    float scale = 0;
    QVL_FORWARD_FAILURE(context->GetScale(&scale));
    const int result = MeasureAtPoint(context, point, scale);
    return result == 0 || result == kNothingPicked ? 0 : result;
}

int CModelDifferenceInstrument::MeasureAtPoint(vk::IContext* context, const float point[2], float scale)
{
    qvl::Ref<vk::IDataViewLayer> referencedLayer = m_referencedGuard->m_layer.Lock();
    qvl::Ref<vk::IDataViewLayer> comparedLayer = m_comparedGuard->m_layer.Lock();
    auto layer = comparedLayer ? qvl::QueryRef<vk::I3DModelDataViewLayer6>(comparedLayer.Get())
                               : qvl::Ref<vk::I3DModelDataViewLayer6>();
    QVL_RETURN_FAIL_IF_NULL(layer.Get());
    qvl::Ref<vk::I3DRenderer1> renderer1;
    QVL_RETURN_FAIL_IF_FAILED(layer->GetRenderer(renderer1.OutParam()));
    auto renderer = renderer1 ? qvl::QueryRef<vk::I3DRenderer2>(renderer1.Get()) : qvl::Ref<vk::I3DRenderer2>();
    QVL_RETURN_FAIL_IF_NULL(renderer.Get());
    qvl::Ref<vk::ITriModel1> model(GetLayerModel(comparedLayer.Get(), true));
    QVL_RETURN_EPOINTER_IF_NULL(model.Get());
    if (!IsSinglePrecisionModel(model.Get())) {
        // A model shown in double precision is replaced by the single
        // precision model of the polyhedron that an earlier probe cached.
        QVL_RETURN_EPOINTER_IF_NULL(m_comparedPolyhedron.Get());
        vk::ITriModel* converted = nullptr;
        m_comparedPolyhedron->ConvertOptimized(m_modelFactory.Get(), false, &converted);
        QVL_RETURN_EPOINTER_IF_NULL(converted);
        auto owned = qvl::Ref<vk::ITriModel>::Adopt(converted);
        model = QueryTriModel(owned.Get());
        QVL_RETURN_EPOINTER_IF_NULL(model.Get());
        QVL_RETURN_FAIL_IF_FAILED(renderer->SetModel(model.Get()));
    }
    qvl::Ref<vk::ICamera> camera;
    vk::RectF visible{};
    QVL_RETURN_FAIL_IF_FAILED(layer->GetCameraForContext(context, camera.OutParam(), &visible));
    QVL_RETURN_EPOINTER_IF_NULL(camera.Get());
    vk::RectF viewport{};
    QVL_RETURN_FAIL_IF_FAILED(context->GetViewport(&viewport));
    const vk::PointI at{static_cast<int32_t>(point[0]), static_cast<int32_t>(point[1])};
    const int32_t rect[4] = {static_cast<int32_t>(viewport.x), static_cast<int32_t>(viewport.y),
                             static_cast<int32_t>(viewport.width), static_cast<int32_t>(viewport.height)};
    qvl::Ref<qvl::ICollection> picked;
    const int pick = renderer->Pick(&at, camera.Get(), rect, picked.OutParam());
    if (pick == kNothingPicked) {
        m_distance = 0;
        m_trackTransforms = !m_noIntersection;
        m_noIntersection = true;
        if (RemoveSelectionNodes(model.Get()))
            QVL_RETURN_FAIL_IF_FAILED(model->NotifyUpdated());
        FireDataUpdated();
        return kNothingPicked;
    }
    QVL_RETURN_FAIL_IF(pick < 0);
    QVL_RETURN_FAIL_IF_FAILED(ClearCullingModeBits(renderer.Get(), 8));
    QVL_RETURN_FAIL_IF_FAILED(ReadPickedPoint(picked.Get(), m_point, 0));
    qvl::Ref<vk::ITriModel1> referenced(GetLayerModel(referencedLayer.Get(), false));
    QVL_RETURN_EPOINTER_IF_NULL(referenced.Get());
    if (!m_comparedPolyhedron || !m_referencedPolyhedron || m_repickPending) {
        m_comparedPolyhedron = qvl::Ref<CBasicPolyhedron>(new CBasicPolyhedron(*model));
        m_referencedPolyhedron = qvl::Ref<CBasicPolyhedron>(new CBasicPolyhedron(*referenced));
    }
    QVL_RETURN_FAIL_IF_FAILED(CalculatePointDistance());
    osg::ref_ptr<osg::Geode> marker = CreatePointSelector(picked.Get(), m_distance, RGBA{1, 0, 0, 1}, scale);
    AddSelectionNodes(marker.get(), nullptr, model.Get(), true);
    m_trackTransforms = true;
    m_noIntersection = false;
    QVL_RETURN_FAIL_IF_FAILED(model->NotifyUpdated());
    FireDataUpdated();
    return 0;
}

int CModelDifferenceInstrument::CalculatePointDistance()
{
    QVL_RETURN_FAIL_IF_NULL(m_calculator.Get());
    QVL_RETURN_FAIL_IF_FALSE(m_calculator->SetPolyhedron(0, m_comparedPolyhedron.Get()));
    QVL_RETURN_FAIL_IF_FALSE(m_calculator->SetPolyhedron(1, m_referencedPolyhedron.Get()));
    QVL_RETURN_FAIL_IF_FALSE(m_calculator->CalculatePointDistance(0, 1, m_point, &m_distance));
    return 0;
}

int CModelDifferenceInstrument::ProjectIntersectionPoint(vk::IContext* context, float out[2])
{
    auto layer = m_comparedLayer.Lock();
    QVL_RETURN_EPOINTER_IF_NULL(layer.Get());
    auto layer6 = qvl::QueryRef<vk::I3DModelDataViewLayer6>(layer.Get());
    QVL_RETURN_FAIL_IF_NULL(layer6.Get());
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_RETURN_FAIL_IF_FAILED(layer6->GetRenderer(renderer.OutParam()));
    qvl::Ref<vk::ICamera> camera;
    vk::RectF visible{};
    QVL_RETURN_FAIL_IF_FAILED(layer6->GetCameraForContext(context, camera.OutParam(), &visible));
    QVL_RETURN_EPOINTER_IF_NULL(camera.Get());
    vk::RectF viewport{};
    QVL_RETURN_FAIL_IF_FAILED(context->GetViewport(&viewport));
    osg::Matrixd view, projection;
    osg::Matrixd matrix;
    if (camera->GetViewMatrix(view.ptr()) >= 0 && camera->GetProjectionMatrix(projection.ptr()) >= 0) {
        const osg::Matrixd window = osg::Matrixd::translate(1, 1, 1) *
                                    osg::Matrixd::scale(viewport.width / 2, viewport.height / 2, 0.5) *
                                    osg::Matrixd::translate(viewport.x, viewport.y, 0);
        matrix = view * projection * window;
    }
    const osg::Vec3d screen = osg::Vec3d(m_point[0], m_point[1], m_point[2]) * matrix;
    out[0] = static_cast<float>(screen.x());
    out[1] = static_cast<float>(screen.y());
    return 0;
}

int CModelDifferenceInstrument::ConvertToImage(const QImage& picture, qvl::IImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_EPOINTER_IF_NULL(m_imageFactory.Get());
    qvl::Ref<qvl::IImage> image;
    QVL_FORWARD_FAILURE(m_imageFactory->CreateImage(picture.width(), picture.height(), 2, 0, 1, image.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(image.Get());
    image->LockForWrite();
    auto* data = static_cast<unsigned char*>(image->GetData());
    const int stride = image->GetStride();
    const int rowBytes = std::min(stride, static_cast<int>(picture.bytesPerLine()));
    for (int row = 0; row < picture.height(); ++row)
        std::memcpy(data + static_cast<size_t>(picture.height() - 1 - row) * stride, picture.constScanLine(row),
                    rowBytes);
    image->Unlock();
    *out = image.Detach();
    return 0;
}

int CModelDifferenceInstrument::RenderToImage(vk::IContext* context, qvl::IImage** image, vk::RectF* canvasRect)
{
    QVL_CHECK_PRECOND(image != nullptr && canvasRect != nullptr);
    QVL_RETURN_EPOINTER_IF_NULL(context);
    auto context1 = qvl::QueryRef<vk::IContext1>(context);
    QVL_RETURN_EPOINTER_IF_NULL(context1.Get());
    qvl::Ref<vk::IDataView> view;
    QVL_FORWARD_FAILURE(context1->GetDataView(view.OutParam()));
    QVL_FORWARD_FAILURE(context->GetScale(&m_scale));
    float shift[2] = {0, 0};
    QVL_FORWARD_FAILURE(context->GetCanvasShift(shift));
    vk::RectF visible{}, viewport{};
    QVL_FORWARD_FAILURE(context->GetVisibleCanvasRect(&visible));
    QVL_FORWARD_FAILURE(context->GetViewport(&viewport));
    QImage picture(static_cast<int>(viewport.width), static_cast<int>(viewport.height), QImage::Format_RGBA8888);
    picture.fill(Qt::transparent);
    QVL_FORWARD_FAILURE(ProjectIntersectionPoint(context, m_screenPoint));
    if (!m_noIntersection) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(QPen(QColor::fromRgbF(m_textColor.r, m_textColor.g, m_textColor.b, m_textColor.a), 2));
        char text[32];
        std::snprintf(text, sizeof text, "%6.4f mm", m_distance);
        painter.drawText(
            QRect(static_cast<int>(m_screenPoint[0]), static_cast<int>(viewport.height - m_screenPoint[1]), 70, 15),
            QString::fromLatin1(text));
    }
    qvl::Ref<qvl::IImage> painted;
    QVL_FORWARD_FAILURE(ConvertToImage(picture, painted.OutParam()));
    *canvasRect = visible;
    if (m_repickPending) {
        // The models in the layers changed: probe again where the last probe
        // was, and keep the pending mark while that fails.
        const int result = MeasureAtPoint(context, m_screenPoint, m_scale);
        if (result < 0 && result != kNothingPicked)
            return result;
        m_repickPending = false;
        FireDataUpdated();
    }
    *image = painted.Detach();
    return 0;
}

int CModelDifferenceInstrument::ShowIntersectionMarker()
{
    qvl::Ref<vk::IDataViewLayer> layer = m_comparedGuard->m_layer.Lock();
    qvl::Ref<vk::ITriModel1> model(GetLayerModel(layer.Get(), true));
    QVL_RETURN_EPOINTER_IF_NULL(model.Get());
    if (!HasSelectionNodes(model.Get()))
        return 0;
    auto layer3D = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer.Get());
    QVL_RETURN_FAIL_IF_NULL(layer3D.Get());
    qvl::Ref<vk::I3DRenderer1> renderer;
    QVL_FORWARD_FAILURE(layer3D->GetRenderer(renderer.OutParam()));
    QVL_FORWARD_FAILURE(ClearCullingModeBits(renderer.Get(), 8));
    QVL_FORWARD_FAILURE(model->NotifyUpdated());
    return 0;
}

void CModelDifferenceInstrument::ResizeIntersectionMarkers(float scale)
{
    qvl::Ref<vk::IDataViewLayer> layer =
        m_comparedGuard ? m_comparedGuard->m_layer.Lock() : qvl::Ref<vk::IDataViewLayer>();
    qvl::Ref<vk::ITriModel1> model(GetLayerModel(layer.Get(), true));
    if (SetSelectionPointSize(model.Get(), scale))
        QVL_ASSERT_AND_RETURN_IF_FAILED(model->NotifyUpdated());
}

int CModelDifferenceInstrument::GetIntersectionState(IntersectionState* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    out->valid = !m_noIntersection;
    if (out->valid) {
        out->x = m_screenPoint[0];
        out->y = m_screenPoint[1];
        out->scale = m_scale;
    }
    return 0;
}

int CModelDifferenceInstrument::SetIntersectionState(const IntersectionState* in)
{
    QVL_CHECK_PRECOND(in != nullptr);
    m_screenPoint[0] = in->x;
    m_screenPoint[1] = in->y;
    m_scale = in->scale;
    m_repickPending = true;
    return 0;
}

void CModelDifferenceInstrument::OnScaleChanged(qvl::NotifyData& data)
{
    auto variant = data.argument ? qvl::QueryRef<qvl::IVariant>(data.argument) : qvl::Ref<qvl::IVariant>();
    QVL_ASSERT_AND_RETURN_IF_NULL(variant.Get());
    float scale = 0;
    QVL_ASSERT_AND_RETURN_IF_FAILED(variant->GetFloat(&scale));
    if (scale != m_scale)
        m_scale = scale;
}

void CModelDifferenceInstrument::OnTransformsChanged(qvl::NotifyData& data)
{
    if (m_trackTransforms && data.argument && qvl::QueryRef<vk::I3DModelTransformsData>(data.argument))
        FireDataUpdated();
}

void CModelDifferenceInstrument::UpdateTextColor(qvl::NotifyData&) { ReadTextColor(); }

void CModelDifferenceInstrument::ReadTextColor()
{
    auto scale = m_colorScale.Lock();
    if (!scale || scale->GetLabelColor(&m_textColor) < 0)
        m_textColor = RGBA{1, 1, 1, 1};
}

}  // namespace meshdiff
