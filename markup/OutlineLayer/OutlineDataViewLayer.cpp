/*
 * Draws the contours of one frame of a contour data item into a picture for the canvas, and
 * answers hit tests from the polygons that drawing left in the cache. Events from the data, its
 * containers and the video controller, and calls to the setters, change the layer's state and
 * mostly end in an Updated event; they convert no points themselves. Render does the work later:
 * it maps points to the canvas, caches them, paints in a private GL context and copies the pixels
 * into an image. A contour that has not been drawn since the cache was last replaced is therefore
 * not found by GetContoursAt.
 */
#include "OutlineDataViewLayer.h"

#include "DefaultContourRenderFunction.h"
#include "OddEvenFill.h"
#include "OutlineDataViewLayerFactory.h"

#include <qvl/helpers/Connect.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/PenKitQt.h>
#include <vk/client/ISingleImageViewLayer.h>
#include <vk/client/IVideoDataViewLayer.h>

#include <QImage>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace qvl;

namespace {

// Null when the factory is missing; the event that carries the value is then fired with a null
// argument.
Ref<IVariant> IntVariant(int value)
{
    Ref<IVariantFactory> variants = COutlineDataViewLayerFactory::GetImport<IVariantFactory>("VariantFactory");
    Ref<IVariant> variant;
    if (variants)
        variants->CreateInt(value, variant.OutParam());
    return variant;
}

Ref<IVariant> BoolVariant(bool value)
{
    Ref<IVariantFactory> variants = COutlineDataViewLayerFactory::GetImport<IVariantFactory>("VariantFactory");
    Ref<IVariant> variant;
    if (variants)
        variants->CreateBool(value, variant.OutParam());
    return variant;
}

// Bounds of four corners mapped one by one.
template <class Map>
int MappedBounds(const vk::RectF& r, Map map, vk::RectF* out)
{
    // All four corners are needed because a mapping may flip or turn the rectangle. With y mapped
    // to 100 - y, rows 10 to 30 become 90 to 70, and the result has y = 70 and height 20. The
    // output is written only after each corner has mapped.
    float minX = 1e8f, minY = 1e8f, maxX = -1e8f, maxY = -1e8f;
    const vk::PointF corners[] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
    for (const vk::PointF& corner : corners) {
        vk::PointF mapped{};
        QVL_FORWARD_FAILURE(map(corner, &mapped));
        minX = std::min(minX, mapped.x);
        minY = std::min(minY, mapped.y);
        maxX = std::max(maxX, mapped.x);
        maxY = std::max(maxY, mapped.y);
    }
    *out = vk::RectF{minX, minY, maxX - minX, maxY - minY};
    return STATUS_OK;
}

// The pixels of a framebuffer of width x height that the polygon's bounds
// cover; points far outside, or no numbers, do not reach the integers.
QRect CoveredPixels(const QPolygonF& polygon, int width, int height)
{
    const QRectF bounds = polygon.boundingRect();
    // The limit stands as the first argument on purpose: std::max and std::min return their first
    // argument when the second is not a number. The range is half-open: bounds from 2.4 to 5.1
    // give left 2 and right 6, four columns, and bounds from -3.5 to 12.2 at width 10 give 0 and
    // 10.
    const double left = std::max(0.0, std::floor(bounds.left()));
    const double top = std::max(0.0, std::floor(bounds.top()));
    const double right = std::min(static_cast<double>(width), std::ceil(bounds.right()));
    const double bottom = std::min(static_cast<double>(height), std::ceil(bounds.bottom()));
    if (!(left < right && top < bottom))
        return QRect();
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

}  // namespace

COutlineDataViewLayer::COutlineDataViewLayer(vk::IContour2dData* data) : m_data(data)
{
    // A failed subscription or container is reported where it happens; the
    // layer then shows what it could follow.
    ConnectEach(m_data,
                {{&vk::IContour2dData::ContourContainerAddedEvent, &COutlineDataViewLayer::OnContainerAdded},
                 {&vk::IContour2dData::ContourContainerDeletedEvent, &COutlineDataViewLayer::OnContainerDeleted},
                 {&vk::IContour2dData::ContourContainerUpdatedEvent, &COutlineDataViewLayer::OnContainerReplaced}});
    FollowContainers();
}

COutlineDataViewLayer::~COutlineDataViewLayer()
{
    // The GL objects go first; the context lets go of being current as it
    // goes, when it is.
    m_paintDevice.reset();
    m_glContext.reset();
    m_surface.reset();
    m_followed.clear();
    m_hidden.Reset();
    m_cache.Reset();
    m_selected.Reset();
    StopFollowingController();
    m_baseLayer = nullptr;
    m_data.ReleaseConnections();
    m_data = nullptr;
    m_renderFunction.Reset();
}

// The older layer interfaces are answered with the newest one's pointer. IObject and IObjectBase
// go through IDataViewLayer4 alone, so that the layer has one identity pointer although it has
// several interface bases.
int COutlineDataViewLayer::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IDataViewLayer4>(vk::IDataViewLayer4::IID(), this),
         QueryPart<vk::IDataViewLayer4>(vk::IDataViewLayer3::IID(), this),
         QueryPart<vk::IDataViewLayer4>(vk::IDataViewLayer2::IID(), this),
         QueryPart<vk::IDataViewLayer4>(vk::IDataViewLayer1::IID(), this),
         QueryPart<vk::IDataViewLayer4>(vk::IDataViewLayer::IID(), this),
         QueryPart<vk::IDataViewLayer4>(IObject::IID(), this), QueryPart<vk::IDataViewLayer4>(IObjectBase::IID(), this),
         QueryPart<vk::IOutlineDataViewLayer1>(vk::IOutlineDataViewLayer1::IID(), this),
         QueryPart<vk::IOutlineDataViewLayer1>(vk::IOutlineDataViewLayer::IID(), this),
         QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this)});
}

void COutlineDataViewLayer::FireLayerEvent(const char* interfaceId, const char* name, IObject* sender,
                                           IObject* argument)
{
    m_events.Fire(interfaceId, name, sender, argument);
}

void COutlineDataViewLayer::FireUpdated()
{
    FireLayerEvent(vk::IDataViewLayer::IID(), "Updated", static_cast<vk::IDataViewLayer4*>(this), nullptr);
}

// Follows every container of the item, in key order, until one fails.
int COutlineDataViewLayer::FollowContainers()
{
    Ref<vk::I2dContourContainerIterator> it;
    QVL_FORWARD_FAILURE(m_data->CreateIterator(it.OutParam()));
    // No iterator means nothing to follow, which is not a failure.
    if (!it)
        return STATUS_OK;
    for (;;) {
        bool end = false;
        QVL_FORWARD_FAILURE(it->IsEnd(&end));
        if (end)
            return STATUS_OK;
        Ref<vk::I2dContourContainer> container;
        QVL_FORWARD_FAILURE(it->GetContainer(container.OutParam()));
        QVL_FORWARD_FAILURE(FollowContainer(container.Get()));
        it->Next();
    }
}

int COutlineDataViewLayer::FollowContainer(vk::I2dContourContainer* container)
{
    QVL_RETURN_EPOINTER_IF_NULL(container);
    // The subscriptions are made on this reference, which is then moved into m_followed to live as
    // long as the container is followed.
    NotifyRef<vk::I2dContourContainer> followed(container);
    ConnectEach(followed, {{&vk::I2dContourContainer::ContourInsertedEvent, &COutlineDataViewLayer::OnContourInserted},
                           {&vk::I2dContourContainer::ContourRemovedEvent, &COutlineDataViewLayer::OnContourRemoved},
                           {&vk::I2dContourContainer::ContourUpdatedEvent, &COutlineDataViewLayer::OnContourUpdated}});
    m_followed.push_back(std::move(followed));
    return STATUS_OK;
}

// No polygon is made here; the next Render converts the new container's contours when it first
// meets them.
void COutlineDataViewLayer::OnContainerAdded(NotifyData& data)
{
    Ref<vk::I2dContourContainer> container = QueryRef<vk::I2dContourContainer>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(container);
    FollowContainer(container.Get());
    FireUpdated();
}

void COutlineDataViewLayer::OnContainerDeleted(NotifyData& data)
{
    Ref<vk::I2dContourContainer> container = QueryRef<vk::I2dContourContainer>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(container);
    auto found =
        std::find_if(m_followed.begin(), m_followed.end(), [&](const NotifyRef<vk::I2dContourContainer>& followed) {
            // Compared as objects, since the event's argument may reach the container through
            // another interface pointer.
            return SameObject(followed.Get(), container.Get());
        });
    if (found != m_followed.end())
        m_followed.erase(found);
    FireUpdated();
}

// A container replaced under its key: the item's containers are followed
// afresh, so the new one is followed in place of the old.
void COutlineDataViewLayer::OnContainerReplaced(NotifyData& data)
{
    Ref<vk::I2dContourContainer> container = QueryRef<vk::I2dContourContainer>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(container);
    m_followed.clear();
    FollowContainers();
    FireUpdated();
}

void COutlineDataViewLayer::OnContourInserted(NotifyData&) { FireUpdated(); }

// The polygons of removed contours go, for both views of the frame shown.
void COutlineDataViewLayer::OnContourRemoved(NotifyData&)
{
    // The notification is not read for the container it came from, so both the left (0) and the
    // right (1) are pruned against their present contours.
    for (int view : {0, 1}) {
        Ref<vk::I2dContourContainer> container;
        // A hit is reported as STATUS_KEY_FOUND, not STATUS_OK; testing for STATUS_OK would miss
        // containers that exist.
        if (m_data->GetContainer(m_frameIndex, view, container.OutParam()) != STATUS_KEY_FOUND || !container)
            continue;
        if (Ref<CContourContainerCachedData> cached = m_cache->GetContainerData(m_frameIndex, view))
            cached->RetainContours(container.Get());
    }
    FireUpdated();
}

// Points changed: every contour is converted again at the next draw.
void COutlineDataViewLayer::OnContourUpdated(NotifyData&)
{
    // The whole cache is replaced because the handler does not look at which contour changed. Hit
    // tests find nothing until the next draw fills it again.
    m_cache = new CContoursDataCache();
    FireUpdated();
}

void COutlineDataViewLayer::StopFollowingController()
{
    if (m_controllerConnection)
        m_controllerConnection->Disconnect();
    m_controllerConnection.Reset();
    m_controller = nullptr;
}

void COutlineDataViewLayer::OnFrameIndexChanged(NotifyData& data)
{
    Ref<IVariant> variant = QueryRef<IVariant>(data.argument);
    // A notification without a variant is ignored and the frame stays as it was.
    if (!variant)
        return;
    int index = 0;
    QVL_ASSERT_AND_RETURN_IF_FAILED(variant->GetInt(&index));
    SetFrameIndex(index);
}

// Both the controller's event and SetBaseLayer come through here, so an unchanged index fires
// nothing. The cache stays, as it is keyed by frame: going back to a frame already drawn converts
// no points.
void COutlineDataViewLayer::SetFrameIndex(int index)
{
    if (index == m_frameIndex)
        return;
    // Stored before the events, so a handler that calls GetFrameIndex reads the new value.
    m_frameIndex = index;
    FireLayerEvent(vk::IOutlineDataViewLayer::IID(), "FrameIndexChanged",
                   static_cast<vk::IOutlineDataViewLayer1*>(this), IntVariant(index).Get());
    FireUpdated();
}

int COutlineDataViewLayer::SetBaseLayer(vk::IDataViewLayer* layer)
{
    // The base layer is not kept alive by this layer; Lock gives null once it is gone.
    Ref<vk::IDataViewLayer> current = m_baseLayer.Lock();
    if (SameObject(current.Get(), layer) && (layer != nullptr || !current))
        return STATUS_OK;
    m_baseLayer = layer;
    // The cached polygons were mapped through the previous base layer's ImageToCanvas and do not
    // fit the new one.
    m_cache = new CContoursDataCache();
    Ref<vk::IVideoDataViewLayer1> video = QueryRef<vk::IVideoDataViewLayer1>(layer);
    // A base layer that is not a video, or none at all, has no controller to follow, and the
    // contours of frame 0 are shown.
    if (!video) {
        StopFollowingController();
        SetFrameIndex(0);
    } else {
        Ref<IObject> object;
        QVL_FORWARD_FAILURE(video->GetController(object.OutParam()));
        Ref<vk::IVideoDataController> controller = QueryRef<vk::IVideoDataController>(object.Get());
        QVL_RETURN_EPOINTER_IF_NULL(controller);
        // Video layers may share a controller; the existing subscription is then kept. Otherwise
        // the old one is ended first, so that only one controller moves the frame.
        if (m_controller.Get() != controller.Get()) {
            StopFollowingController();
            m_controller = controller.Get();
            Connect<vk::IVideoDataController>(controller.Get(), &vk::IVideoDataController::FrameIndexChangedEvent, this,
                                              &COutlineDataViewLayer::OnFrameIndexChanged, DELIVERY_OWNER_THREAD,
                                              m_controllerConnection.OutParam());
        }
        // The subscription tells only of later changes, so the present index is read here.
        SetFrameIndex(controller->GetFrameIndex());
    }
    FireLayerEvent(vk::IOutlineDataViewLayer::IID(), "BaseLayerChanged", static_cast<vk::IOutlineDataViewLayer1*>(this),
                   layer);
    // Fired even when the frame index stayed the same, because the mapping to the canvas may
    // differ.
    FireUpdated();
    return STATUS_OK;
}

int COutlineDataViewLayer::GetBaseLayer(vk::IDataViewLayer** out)
{
    // The caller receives a reference of its own, or null when there is no base layer or it is
    // gone.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_baseLayer.Lock().Detach();
    return STATUS_OK;
}

int COutlineDataViewLayer::GetFrameIndex(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_frameIndex;
    return STATUS_OK;
}

int COutlineDataViewLayer::GetData(vk::IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = Ref<vk::IData>(m_data).Detach();
    return STATUS_OK;
}

int COutlineDataViewLayer::GetTitle(IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    Ref<IString> name, type;
    m_data->GetName(name.OutParam());
    m_data->GetType(type.OutParam());
    // The title has the form "name [type]": name "Left" and type "Markup" give "Left [Markup]". A
    // missing string counts as empty, so the brackets are there in any case.
    const std::string title = std::string(name && name->GetString() ? name->GetString() : "") + " [" +
                              (type && type->GetString() ? type->GetString() : "") + "]";
    Ref<IStringFactory> strings = COutlineDataViewLayerFactory::GetImport<IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(title.c_str(), out);
}

int COutlineDataViewLayer::GetOpacity(uint8_t* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_opacity;
    return STATUS_OK;
}

int COutlineDataViewLayer::SetOpacity(uint8_t opacity)
{
    if (opacity == m_opacity)
        return STATUS_OK;
    m_opacity = opacity;
    // Render does not read the opacity, so the pixels stay valid: the change is reported through
    // AlphaChanged alone, without Updated.
    FireLayerEvent(vk::IDataViewLayer::IID(), "AlphaChanged", static_cast<vk::IDataViewLayer4*>(this),
                   IntVariant(opacity).Get());
    return STATUS_OK;
}

int COutlineDataViewLayer::GetVisible(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_visible;
    return STATUS_OK;
}

int COutlineDataViewLayer::SetVisible(bool visible)
{
    if (visible == m_visible)
        return STATUS_OK;
    // As with the opacity, Render does not read this flag; only VisibleChanged is fired.
    m_visible = visible;
    FireLayerEvent(vk::IDataViewLayer3::IID(), "VisibleChanged", static_cast<vk::IDataViewLayer4*>(this),
                   BoolVariant(visible).Get());
    return STATUS_OK;
}

// Takes a point in canvas coordinates, the same ones as the cached polygons. The result is an
// empty collection, not null, when nothing is hit. Contours come in the order of the cache's keys,
// which is not the order in which they are drawn.
int COutlineDataViewLayer::GetContoursAt(const vk::PointF* canvasPoint, int view, ICollection** out)
{
    QVL_CHECK_PRECOND(out != nullptr && canvasPoint != nullptr);
    Ref<ICollectionFactory> collections =
        COutlineDataViewLayerFactory::GetImport<ICollectionFactory>("CollectionFactory");
    QVL_RETURN_EPOINTER_IF_NULL(collections);
    Ref<ICollection> found;
    QVL_FORWARD_FAILURE(collections->CreateCollection(found.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(found);
    const QPointF point(canvasPoint->x, canvasPoint->y);
    // The odd-even rule is also the one Render fills with, so a hole left by a self-crossing
    // contour is not a hit.
    if (Ref<CContourContainerCachedData> cached = m_cache->GetContainerData(m_frameIndex, view))
        for (const auto& entry : *cached)
            if (entry.second.data->GetPolygon().containsPoint(point, Qt::OddEvenFill))
                found->Add(entry.second.contour.Get());
    *out = found.Detach();
    return STATUS_OK;
}

int COutlineDataViewLayer::SetSelectedContour(vk::I2dContour* contour)
{
    // Compared by pointer; null clears the selection.
    if (m_selected.Get() == contour)
        return STATUS_OK;
    m_selected = contour;
    FireUpdated();
    return STATUS_OK;
}

int COutlineDataViewLayer::GetSelectedContour(vk::I2dContour** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = Ref<vk::I2dContour>(m_selected).Detach();
    return STATUS_OK;
}

int COutlineDataViewLayer::SetHiddenContour(vk::I2dContour* contour, bool clear)
{
    // With clear set, the contour argument is ignored and whichever contour was hidden shows
    // again. One contour at most is hidden at a time.
    m_hidden = clear ? nullptr : contour;
    FireUpdated();
    return STATUS_OK;
}

int COutlineDataViewLayer::SetRenderFunction(vk::I2dContourRenderFunction* function)
{
    // Null brings the default look back: the next Render that reaches a visible contour creates
    // the default function.
    m_renderFunction = function;
    FireUpdated();
    return STATUS_OK;
}

int COutlineDataViewLayer::Refresh()
{
    FireUpdated();
    return STATUS_OK;
}

int COutlineDataViewLayer::RenderDefault(vk::IContext* context, IImage** out, vk::RectF* imageRect)
{
    // Render demands a clip rectangle; it is received here and dropped.
    vk::RectF clip{};
    return Render(context, out, imageRect, &clip);
}

// Converts a contour's points to canvas coordinates. A mapping that is null or is not a single
// image layer leaves the points as they are, which matches how Render treats the bounds.
int COutlineDataViewLayer::ToCanvas(vk::I2dContour* contour, IObject* mapping, vk::IContext* context, QPolygonF* out)
{
    QVL_CHECK_PRECOND(contour != nullptr && context != nullptr);
    out->clear();
    Ref<vk::I2dPointFArray> points;
    QVL_FORWARD_FAILURE(contour->GetPoints(points.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(points);
    int count = 0;
    QVL_FORWARD_FAILURE(points->GetCount(&count));
    // Returns before BeginRead, so no access has to be closed. The empty polygon is a valid
    // result, which Render caches and then skips.
    if (count == 0)
        return STATUS_OK;
    QVL_FORWARD_FAILURE(points->BeginRead());
    // Ends the read access on each way out, including a failed mapping in the loop. It is set up
    // only after BeginRead has succeeded, so EndAccess pairs with an access that was opened.
    struct Close {
        vk::I2dPointFArray* points;
        ~Close() { points->EndAccess(); }
    } close{points.Get()};
    const vk::PointF* xy = nullptr;
    QVL_FORWARD_FAILURE(points->GetReadPointer(&xy));
    Ref<vk::ISingleImageViewLayer> image = QueryRef<vk::ISingleImageViewLayer>(mapping);
    out->reserve(count);
    for (int i = 0; i < count; ++i) {
        vk::PointF p = xy[i];
        if (image)
            QVL_FORWARD_FAILURE(image->ImageToCanvas(context, xy[i], &p));
        out->append(QPointF(p.x, p.y));
    }
    return STATUS_OK;
}

// STATUS_OK does not promise a picture: when there is nothing to draw, the method returns early
// and leaves the outputs unwritten. They are set together at the very end, so a failure on the way
// does not touch them either.
int COutlineDataViewLayer::Render(vk::IContext* context, IImage** out, vk::RectF* imageRect, vk::RectF* clipRect)
{
    QVL_CHECK_PRECOND(out != nullptr && imageRect != nullptr && clipRect != nullptr && context != nullptr);
    int frame = 0;
    QVL_FORWARD_FAILURE(context->GetFrame(&frame));
    // Only the passes of a view whose stereo display is off: its left and
    // right picture.
    if (frame != vk::FRAME_MONO_LEFT && frame != vk::FRAME_MONO_RIGHT)
        return STATUS_OK;
    // The same numbers key the containers in the data and the polygons in the cache.
    const int view = frame == vk::FRAME_MONO_LEFT ? 0 : 1;
    Ref<vk::I2dContourContainer> container;
    if (m_data->GetContainer(m_frameIndex, view, container.OutParam()) != STATUS_KEY_FOUND || !container)
        return STATUS_OK;
    vk::RectF bounds{};
    if (container->GetBoundingRect(&bounds) < 0)
        return STATUS_OK;
    Ref<vk::IDataViewLayer> base = m_baseLayer.Lock();
    Ref<vk::ISingleImageViewLayer> mapping = QueryRef<vk::ISingleImageViewLayer>(base.Get());
    // The bounds go from image to canvas to screen in two steps; without an image layer beneath,
    // the contour coordinates already are canvas coordinates.
    vk::RectF canvas = bounds;
    if (mapping)
        QVL_FORWARD_FAILURE(MappedBounds(
            bounds, [&](vk::PointF p, vk::PointF* q) { return mapping->ImageToCanvas(context, p, q); }, &canvas));
    vk::RectF screen{};
    QVL_FORWARD_FAILURE(MappedBounds(
        canvas,
        [&](vk::PointF p, vk::PointF* q) {
            float xy[2] = {0, 0};
            const int result = context->CanvasToScreen(p, xy);
            *q = vk::PointF{xy[0], xy[1]};
            return result;
        },
        &screen));
    vk::RectF viewport{}, visible{};
    QVL_FORWARD_FAILURE(context->GetViewport(&viewport));
    QVL_FORWARD_FAILURE(context->GetVisibleCanvasRect(&visible));
    // Cutting to the viewport bounds the framebuffer's size however far the view is zoomed in.
    const QRectF shown = QRectF(screen.x, screen.y, screen.width, screen.height)
                             .intersected(QRectF(viewport.x, viewport.y, viewport.width, viewport.height));
    if (shown.width() <= 0 || shown.height() <= 0)
        return STATUS_OK;
    // The edges become inclusive pixel indices. A span from x = 10.2 with width 5.5 ends at 15.7:
    // left is 10, right is ceil(14.7) = 15, and the width is 6. A span from 10 with width 5 gives
    // 10 to 14, with no extra column.
    const int left = static_cast<int>(std::floor(shown.x()));
    const int top = static_cast<int>(std::floor(shown.y()));
    const int right = static_cast<int>(std::ceil(shown.x() + shown.width() - 1));
    const int bottom = static_cast<int>(std::ceil(shown.y() + shown.height() - 1));
    if (right < left || bottom < top)
        return STATUS_OK;
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    const int count = container->GetCount();
    if (count == 0)
        return STATUS_OK;

    // Painted with the layer's own GL context into a framebuffer as large as
    // the part of the screen the contours cover.
    if (!m_glContext) {
        m_surface = std::make_unique<QOffscreenSurface>();
        m_surface->setFormat(QSurfaceFormat());
        m_surface->create();
        m_glContext = std::make_unique<QOpenGLContext>();
        m_glContext->setFormat(QSurfaceFormat());
        QVL_RETURN_FAIL_IF(!m_glContext->create());
    }
    // A context that could not be made stays with the layer and never becomes
    // current: every later draw fails here, before anything needs one.
    QVL_RETURN_FAIL_IF(!m_glContext->makeCurrent(m_surface.get()));
    // Declared before the painter, so a failing return inside the loop destroys the painter first
    // and the framebuffer after it, with the context still current.
    QOpenGLFramebufferObject framebuffer(width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
    QVL_RETURN_FAIL_IF(!framebuffer.bind());
    // A new framebuffer's pixels are undefined: start from transparent.
    QOpenGLFunctions* gl = m_glContext->functions();
    gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // A QOpenGLPaintDevice belongs to the context that is current when it is made, so it cannot be
    // created before makeCurrent. It paints into whatever framebuffer is bound; only its size
    // changes from draw to draw.
    if (!m_paintDevice)
        m_paintDevice = std::make_unique<QOpenGLPaintDevice>();
    m_paintDevice->setSize(QSize(width, height));
    QPainter painter(m_paintDevice.get());
    const QBrush selection(QColor::fromRgb(255, 0, 0, 100), Qt::SolidPattern);
    const QRectF visibleCanvas(visible.x, visible.y, visible.width, visible.height);
    for (int i = 0; i < count; ++i) {
        Ref<vk::I2dContour> contour = container->GetContour(i);
        if (contour.Get() == m_hidden.Get())
            continue;
        QPolygonF polygon;
        if (Ref<CContourCachedData> cached = m_cache->GetContourData(m_frameIndex, view, contour.Get())) {
            polygon = cached->GetPolygon();
        } else {
            QVL_FORWARD_FAILURE(ToCanvas(contour.Get(), base.Get(), context, &polygon));
            // Stored before the visibility test below, so a contour outside the view is converted
            // once and not again at each draw.
            m_cache->SetContourData(m_frameIndex, view, contour.Get(), new CContourCachedData(polygon));
        }
        if (polygon.isEmpty() || !polygon.boundingRect().intersects(visibleCanvas))
            continue;
        // Only canvas polygons are cached; the screen position changes with zoom and pan and is
        // worked out at each draw. With left 10, top 20 and height 100, the screen point (15, 30)
        // becomes (5, 90).
        QPolygonF local;
        local.reserve(polygon.size());
        for (const QPointF& p : polygon) {
            float xy[2] = {0, 0};
            QVL_FORWARD_FAILURE(
                context->CanvasToScreen(vk::PointF{static_cast<float>(p.x()), static_cast<float>(p.y())}, xy));
            // Rows bottom-up, as the picture is handed over.
            local.append(QPointF(xy[0] - left, static_cast<float>(height) - (xy[1] - top)));
        }
        if (!m_renderFunction)
            m_renderFunction = new DefaultContourRenderFunction();
        QPen pen;
        QBrush brush;
        Ref<vk::IPen> pens;
        Ref<vk::IBrush> brushes;
        m_renderFunction->GetPenAndBrush(contour.Get(), pens.OutParam(), brushes.OutParam());
        // Unless both are given, both are left at Qt's defaults: a thin black outline and no fill.
        if (pens && brushes) {
            pen = vk::ToQPen(pens.Get());
            brush = vk::ToQBrush(brushes.Get());
        }
        // Selection replaces the fill alone, even where the render function gave no fill; the
        // outline keeps its pen.
        if (contour.Get() == m_selected.Get())
            brush = selection;
        // The fill is scan-converted here rather than by the GL engine, which
        // triangulates a polygon that crosses itself at a cost that grows
        // with the square of its crossings; the engine draws the outline.
        const QRect area = CoveredPixels(local, width, height);
        // Filled before the outline is drawn, so that the outline lies on top of the fill.
        if (brush.style() != Qt::NoBrush && !area.isEmpty())
            painter.drawImage(area.topLeft(), FillOddEven(local, brush, area));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(local);
    }
    // Ends the painting while the framebuffer is still bound; the pixels are read only after this,
    // when the GL paint engine has handed over all its work.
    painter.end();
    QVL_RETURN_FAIL_IF(!framebuffer.release());
    // The conversion turns premultiplied pixels into plain ones with bytes in the order R, G, B,
    // A, four per pixel, as the copy below expects. Row 0 holds the lowest screen row, because the
    // polygons were drawn with y reversed; this agrees with the bottom-left origin given to
    // CreateImage.
    const QImage rgba = framebuffer.toImage().convertToFormat(QImage::Format_RGBA8888);

    vk::RectF target{};
    // The rectangle handed back is that of the whole pixels painted, not the contours' own bounds.
    // Rounding has widened it, and the narrower bounds would squeeze the picture and shift the
    // outlines.
    QVL_FORWARD_FAILURE(MappedBounds(
        vk::RectF{static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                  static_cast<float>(height)},
        [&](vk::PointF p, vk::PointF* q) {
            float xy[2] = {0, 0};
            const int result = context->ScreenToCanvas(p, xy);
            *q = vk::PointF{xy[0], xy[1]};
            return result;
        },
        &target));
    Ref<IImageFactory> images = COutlineDataViewLayerFactory::GetImport<IImageFactory>("ImageFactory");
    QVL_RETURN_EPOINTER_IF_NULL(images);
    Ref<IImage> image;
    QVL_FORWARD_FAILURE(images->CreateImage(width, height, IF_RGBA, IR_8U, IO_BOTTOMLEFT, image.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(image);
    image->LockForWrite();
    auto* bytes = static_cast<uint8_t*>(image->GetData());
    const int stride = image->GetStride();
    // Copied row by row because the image's stride need not equal width times 4.
    for (int row = 0; row < height; ++row)
        std::memcpy(bytes + static_cast<size_t>(row) * stride, rgba.constScanLine(row), static_cast<size_t>(width) * 4);
    image->Unlock();
    *imageRect = target;
    *clipRect = target;
    *out = image.Detach();
    return STATUS_OK;
}
