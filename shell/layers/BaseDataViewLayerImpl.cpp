/*
 * Supplies what data view layers have in common: events, rendering with placement, the current
 * frame, opacity and visibility, shared state and the pixel scale. Render asks the layer for a
 * picture, converts it, shifts it and records its placement, which ImageToCanvas and CanvasToImage
 * rely on later. A local change is published by SetState as serialized text through StateChanged;
 * text that arrives goes through SetCooperativeState to OnMasterStateChanged, which applies it
 * without publishing again. The frame has its own lock, separate from the mutex that serializes
 * incoming states.
 */
#include "BaseDataViewLayerImpl.h"

#include "LayerImports.h"
#include "core/StateSupport.h"

#include <vk/IMetadataContainer.h>
#include <vk/server/IFramePile.h>
#include <vk/server/IFramePileFactory.h>

#include <PictureKit/IPictureKit.h>

#include <qvl/ScopeGuard.h>
#include <qvl/helpers/Connect.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// One metadata key whose levels are separated by single backslashes; it is looked up in the item's
// map first and then in the frame's.
const char kMicronsInPixels[] = "CommonSettings/1.0\\Image\\MicronsInPixels";

// The first of the keys that the map holds, read as a real; false when none.
bool ReadFirst(qvl::ISimpleMap* map, std::initializer_list<const char*> keys, double* out)
{
    // A missing map counts as a map without the keys, so callers can pass on the result of
    // MetadataOf unchecked.
    if (map == nullptr)
        return false;
    for (const char* key : keys) {
        const int status = map->GetDouble(key, out);
        // An absent key can come back as a non-negative status, so testing for failure alone would
        // take it for a value. The order of the keys is their priority, and the search stops at
        // the first one that can be read, even if its value is zero or negative.
        if (status >= 0 && status != qvl::STATUS_KEY_ABSENT)
            return true;
    }
    return false;
}

// The result is empty when the object offers no metadata container or the container gives no map.
qvl::Ref<qvl::ISimpleMap> MetadataOf(qvl::IObject* object)
{
    qvl::Ref<qvl::ISimpleMap> map;
    if (qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(object))
        container->GetMetadata(map.OutParam());
    return map;
}

// Sets -1 along with the failure, a value no real scale can have, so a caller who looks only at
// the number can still tell that there is none.
int NoScale(double* out)
{
    *out = -1.0;
    return qvl::STATUS_FAIL;
}

}  // namespace

CBaseDataViewLayerImpl::CBaseDataViewLayerImpl() = default;

CBaseDataViewLayerImpl::~CBaseDataViewLayerImpl()
{
    {
        // The frame is dropped under the same lock that its readers and writers take.
        std::unique_lock<std::shared_mutex> lock(m_frameLock);
        m_currentFrame.Reset();
    }
    m_selfConnection.Reset();
}

// The layer has several interface bases, each with its own address inside the object, so every id
// is paired with the part it must be cast to. The older layer ids share the IDataViewLayer6 part.
// A wrong pairing would compile and hand out a pointer with the wrong method table.
int CBaseDataViewLayerImpl::QueryBase(const char* id, void** out)
{
    using vk::IDataViewLayer6;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDataViewLayer6>(IDataViewLayer6::IID(), this),
                                qvl::QueryPart<IDataViewLayer6>(vk::IDataViewLayer5::IID(), this),
                                qvl::QueryPart<IDataViewLayer6>(vk::IDataViewLayer4::IID(), this),
                                qvl::QueryPart<IDataViewLayer6>(vk::IDataViewLayer3::IID(), this),
                                qvl::QueryPart<IDataViewLayer6>(vk::IDataViewLayer2::IID(), this),
                                qvl::QueryPart<IDataViewLayer6>(vk::IDataViewLayer1::IID(), this),
                                qvl::QueryPart<IDataViewLayer6>(vk::IDataViewLayer::IID(), this),
                                qvl::QueryPart<vk::IMeasuredDataViewLayer>(vk::IMeasuredDataViewLayer::IID(), this),
                                qvl::QueryPart<coop::ICooperable>(coop::ICooperable::IID(), this),
                                qvl::QueryPart<vk::IVideoStream1>(vk::IVideoStream1::IID(), this),
                                qvl::QueryPart<vk::IVideoStream1>(vk::IVideoStream::IID(), this),
                                qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this)});
}

// Without a shared session the layer listens to its own StateChanged, so the text that SetState
// fires comes straight back and is applied like one from outside. When a session object is present
// this loop is not set up.
void CBaseDataViewLayerImpl::ConnectOwnState()
{
    if (shellcore::Import<qvl::IObject>("SharedSession"))
        return;
    qvl::Connect<coop::ICooperable>(static_cast<coop::ICooperable*>(this), &coop::ICooperable::StateChanged, this,
                                    &CBaseDataViewLayerImpl::OnOwnStateChanged, 0, qvl::DELIVERY_DIRECT,
                                    m_selfConnection.OutParam());
}

void CBaseDataViewLayerImpl::OnOwnStateChanged(qvl::NotifyData& data) { SetCooperativeState(data); }

// Notifications the base accepts and ignores.
int CBaseDataViewLayerImpl::OnAttachedToView(qvl::IObject*) { return qvl::STATUS_OK; }
int CBaseDataViewLayerImpl::OnDetachedFromView(qvl::IObject*) { return qvl::STATUS_OK; }
int CBaseDataViewLayerImpl::OnViewActivated() { return qvl::STATUS_OK; }
int CBaseDataViewLayerImpl::OnViewDeactivated() { return qvl::STATUS_OK; }
int CBaseDataViewLayerImpl::OnMouseEvent(vk::IMouseEvent*, vk::IContext*) { return qvl::STATUS_OK; }
int CBaseDataViewLayerImpl::OnMouseWheel(vk::IMouseWheelEvent*, vk::IContext*) { return qvl::STATUS_OK; }
int CBaseDataViewLayerImpl::OnKeyEvent(vk::IKeyEvent*, vk::IContext*) { return qvl::STATUS_OK; }
bool CBaseDataViewLayerImpl::NeedsImmediateRepaint() { return false; }
// Unlike the handlers above, these report that the feature is missing and leave their output
// arguments unwritten. A derived layer that has a shift or can play must override them. Render
// does not use this shift but the one in the layer's state.
int CBaseDataViewLayerImpl::GetRectShift(float*) { return qvl::STATUS_NOT_IMPLEMENTED; }
int CBaseDataViewLayerImpl::SetRectShift(const float*) { return qvl::STATUS_NOT_IMPLEMENTED; }
int CBaseDataViewLayerImpl::Play() { return qvl::STATUS_NOT_IMPLEMENTED; }
int CBaseDataViewLayerImpl::Pause() { return qvl::STATUS_NOT_IMPLEMENTED; }
int CBaseDataViewLayerImpl::IsPlaying(bool*) { return qvl::STATUS_NOT_IMPLEMENTED; }

int CBaseDataViewLayerImpl::GetTitle(qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<vk::IData> data;
    QVL_FORWARD_FAILURE(GetData(data.OutParam()));
    // GetData may succeed without giving an item, for example when a layer has none yet; there is
    // then no title to build.
    QVL_RETURN_EPOINTER_IF_NULL(data.Get());
    qvl::Ref<qvl::IString> name;
    qvl::Ref<qvl::IString> type;
    QVL_FORWARD_FAILURE(data->GetName(name.OutParam()));
    QVL_FORWARD_FAILURE(data->GetType(type.OutParam()));
    return layers::MakeString(layers::NameAndType(name.Get(), type.Get()), out);
}

// Generates the method through which a receiver joins or leaves an event. A subscription is filed
// under interface id and event name, and the Fire methods below must use exactly the same pair, or
// their receivers hear nothing. FrameChangedEvent, OnPlayEvent and OnPauseEvent differ from their
// event names, so the string decides, not the method name.
#define LAYER_EVENT(Method, Iface, Name)                                                                               \
    void CBaseDataViewLayerImpl::Method(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)                   \
    {                                                                                                                  \
        if (connect)                                                                                                   \
            m_events.Subscribe(Iface::IID(), Name, receiver, cookie);                                                  \
        else                                                                                                           \
            m_events.Unsubscribe(Iface::IID(), Name, receiver);                                                        \
    }
LAYER_EVENT(TitleChanged, vk::IDataViewLayer, "TitleChanged")
LAYER_EVENT(Updated, vk::IDataViewLayer, "Updated")
LAYER_EVENT(RectShiftChanged, vk::IDataViewLayer, "RectShiftChanged")
LAYER_EVENT(AlphaChanged, vk::IDataViewLayer, "AlphaChanged")
LAYER_EVENT(VisibleChanged, vk::IDataViewLayer3, "VisibleChanged")
LAYER_EVENT(MicronsInPixelsUpdated, vk::IMeasuredDataViewLayer, "MicronsInPixelsUpdated")
LAYER_EVENT(FrameChangedEvent, vk::IVideoStream, "FrameChanged")
LAYER_EVENT(OnPlayEvent, vk::IVideoStream1, "OnPlay")
LAYER_EVENT(OnPauseEvent, vk::IVideoStream1, "OnPause")
LAYER_EVENT(StateChanged, coop::ICooperable, "StateChanged")
#undef LAYER_EVENT

void CBaseDataViewLayerImpl::FireUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IDataViewLayer::IID(), "Updated", Self(), argument);
}
void CBaseDataViewLayerImpl::FireTitleChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::IDataViewLayer::IID(), "TitleChanged", Self(), argument);
}
void CBaseDataViewLayerImpl::FireRectShiftChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::IDataViewLayer::IID(), "RectShiftChanged", Self(), argument);
}
void CBaseDataViewLayerImpl::FireAlphaChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::IDataViewLayer::IID(), "AlphaChanged", Self(), argument);
}
void CBaseDataViewLayerImpl::FireStateChanged(qvl::IObject* argument)
{
    // The sender is given as the interface the event belongs to; the cast picks that base of the
    // object instead of the one Self returns.
    m_events.Fire(coop::ICooperable::IID(), "StateChanged", static_cast<coop::ICooperable*>(this), argument);
}
void CBaseDataViewLayerImpl::FireFrameChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::IVideoStream::IID(), "FrameChanged", Self(), argument);
}
void CBaseDataViewLayerImpl::FireOnPlay(qvl::IObject* argument)
{
    m_events.Fire(vk::IVideoStream1::IID(), "OnPlay", Self(), argument);
}
void CBaseDataViewLayerImpl::FireOnPause(qvl::IObject* argument)
{
    m_events.Fire(vk::IVideoStream1::IID(), "OnPause", Self(), argument);
}
void CBaseDataViewLayerImpl::FireVisibleChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::IDataViewLayer3::IID(), "VisibleChanged", Self(), argument);
}
void CBaseDataViewLayerImpl::FireMicronsInPixelsUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::IMeasuredDataViewLayer::IID(), "MicronsInPixelsUpdated",
                  static_cast<vk::IMeasuredDataViewLayer*>(this), argument);
}

// For callers with no interest in clipping: the clip rectangle is computed and thrown away.
int CBaseDataViewLayerImpl::RenderDefault(vk::IContext* context, qvl::IImage** out, vk::RectF* imageRect)
{
    vk::RectF clip{0, 0, 0, 0};
    return Render(context, out, imageRect, &clip);
}

// Default for layers that do not clip: the clip rectangle equals the whole image rectangle. A
// layer with a smaller visible part overrides this and keeps Render as it is.
int CBaseDataViewLayerImpl::RenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect,
                                        vk::RectF* clipRect)
{
    QVL_FORWARD_FAILURE(GetRenderImage(context, out, imageRect));
    if (imageRect != nullptr && clipRect != nullptr)
        *clipRect = *imageRect;
    return qvl::STATUS_OK;
}

// Outputs are cleared before any work, so a failure leaves no stale picture or rectangle. The
// picture itself is handed over in the last step, when nothing can fail any more. clipRect is
// optional and is written only when a picture is returned.
int CBaseDataViewLayerImpl::Render(vk::IContext* context, qvl::IImage** out, vk::RectF* imageRect, vk::RectF* clipRect)
{
    shellcore::CPerfTimer timer("CBaseDataViewLayerImpl::Render");
    QVL_RETURN_EPOINTER_IF_NULL(context);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_EPOINTER_IF_NULL(imageRect);
    *out = nullptr;
    *imageRect = vk::RectF{0, 0, 0, 0};

    qvl::Ref<qvl::IImageBase> picture;
    vk::RectF rect{0, 0, 0, 0};
    vk::RectF clip{0, 0, 0, 0};
    QVL_FORWARD_FAILURE(RenderImage(context, picture.OutParam(), &rect, &clip));
    // Having nothing to draw is a success with a null picture. The placement of the last drawn
    // picture stays in force, so coordinate conversion goes on working with it.
    if (!picture)
        return qvl::STATUS_OK;

    qvl::Ref<PictureKit::IPictureKit3> kit = layers::AppImport<PictureKit::IPictureKit3>("ImageUtils");
    QVL_RETURN_EPOINTER_IF_NULL(kit.Get());
    qvl::Ref<qvl::IImageFactory> pool = layers::AppImport<qvl::IImageFactory>("ImagePool");
    qvl::Ref<qvl::IImage> converted;
    QVL_FORWARD_FAILURE(kit->GetImageInFormat(pool.Get(), picture.Get(), qvl::IF_RGBA, converted.OutParam()));
    if (!converted)
        return qvl::STATUS_OK;

    qvl::Ref<vk::IDataViewLayerState> state = GetStateRef();
    QVL_RETURN_EPOINTER_IF_NULL(state.Get());
    float shift[2] = {0, 0};
    // The shift moves the image and its clip together: an image at x = 10 with a shift of 5 is
    // placed at x = 15, and its size does not change.
    QVL_FORWARD_FAILURE(state->GetRectShift(shift));

    *imageRect = vk::RectF{rect.x + shift[0], rect.y + shift[1], rect.width, rect.height};
    if (clipRect != nullptr)
        *clipRect = vk::RectF{clip.x + shift[0], clip.y + shift[1], clip.width, clip.height};
    // Records the shifted rectangle with the converted picture's pixel size. The two may differ,
    // and their ratio is the scale used by ImageToCanvas and CanvasToImage.
    SetLastPlacement(*imageRect, static_cast<float>(converted->GetWidth()), static_cast<float>(converted->GetHeight()));
    *out = converted.Detach();
    return qvl::STATUS_OK;
}

// A picture one pixel wide or high has no pixel span to divide by.
bool CBaseDataViewLayerImpl::HasPlacement() const
{
    // Also false before the first picture has been placed with a usable size. The tests on the
    // rectangle protect the divisions in CanvasToImage, those on the pixel size the ones in
    // ImageToCanvas.
    return !(m_lastRenderRect.width < 0.01f || m_lastRenderRect.height < 0.01f || m_lastImageWidth < 1 ||
             m_lastImageHeight < 1 || m_lastImageWidth == 1 || m_lastImageHeight == 1);
}

// Pixel indices 0 to W - 1 span the whole width w of the placement: the last
// pixel lands on the far edge x + w.
int CBaseDataViewLayerImpl::ImageToCanvas(vk::PointF point, float out[2])
{
    if (!HasPlacement() || out == nullptr)
        return qvl::STATUS_FAIL;
    const double theta = double(m_rotation) * M_PI / 180.0;
    const double W = m_lastImageWidth;
    const double H = m_lastImageHeight;
    // The rotation turns the point about the picture's centre in pixel units, before any scaling.
    // With W = H = 101 and 90 degrees, the point (100, 50.5) has dx = 49.5 and dy = 0 and becomes
    // (50.5, 100).
    const double dx = point.x - W * 0.5;
    const double dy = point.y - H * 0.5;
    const double rx = dx * std::cos(theta) - dy * std::sin(theta) + W * 0.5;
    const double ry = dx * std::sin(theta) + dy * std::cos(theta) + H * 0.5;
    // Without rotation, W = 101, a placement at x = 10 and a width of 200 send pixel 100 to 100 *
    // 200 / 100 + 10 = 210, the far edge.
    out[0] = static_cast<float>(rx * m_lastRenderRect.width / (W - 1) + m_lastRenderRect.x);
    out[1] = static_cast<float>(ry * m_lastRenderRect.height / (H - 1) + m_lastRenderRect.y);
    return qvl::STATUS_OK;
}

// Undoes ImageToCanvas in reverse order: first the placement and scale, then the rotation by the
// negative angle. With the same numbers, canvas x = 210 gives (210 - 10) * 100 / 200 = 100 again.
// A change to one of the two methods needs its mirror image in the other, or points drift on a
// round trip.
int CBaseDataViewLayerImpl::CanvasToImage(vk::PointF point, float out[2])
{
    if (!HasPlacement() || out == nullptr)
        return qvl::STATUS_FAIL;
    const double theta = -double(m_rotation) * M_PI / 180.0;
    const double W = m_lastImageWidth;
    const double H = m_lastImageHeight;
    const double l = (point.x - m_lastRenderRect.x) * (W - 1) / m_lastRenderRect.width - W * 0.5;
    const double m = (point.y - m_lastRenderRect.y) * (H - 1) / m_lastRenderRect.height - H * 0.5;
    out[0] = static_cast<float>(l * std::cos(theta) - m * std::sin(theta) + W * 0.5);
    out[1] = static_cast<float>(m * std::cos(theta) + l * std::sin(theta) + H * 0.5);
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerImpl::SetRenderedFrame(vk::server::IFramePileBase* stack)
{
    QVL_RETURN_EPOINTER_IF_NULL(stack);
    {
        std::unique_lock<std::shared_mutex> lock(m_frameLock);
        m_currentFrame = stack;
    }
    // Fired after the lock is released, because a receiver may well call GetCurrentFrame, which
    // takes the same lock, and a shared_mutex must not be locked twice by one thread.
    FireFrameChanged(nullptr);
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerImpl::GetCurrentFrame(vk::server::IConstFramePile** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    qvl::Ref<vk::server::IFramePileBase> current;
    {
        // Only the reference is taken under the lock. The copying below works on this local
        // reference, so a renderer can store its next frame without waiting for it.
        std::shared_lock<std::shared_mutex> lock(m_frameLock);
        current = m_currentFrame;
    }
    // Before the first frame the call succeeds and gives null.
    if (!current)
        return qvl::STATUS_OK;
    // A frame that is already read-only, either stored so or replaced by an earlier call, is
    // handed out without copying.
    if (qvl::Ref<vk::server::IConstFramePile> frozen = qvl::QueryRef<vk::server::IConstFramePile>(current.Get())) {
        *out = frozen.Detach();
        return qvl::STATUS_OK;
    }
    // The render core hands back the pass pictures, which stay the view's
    // own images and are drawn again by its next frame: whoever asks for the
    // frame gets read-only copies of them, made once for each rendered frame
    // and only when asked for.
    qvl::Ref<vk::server::IFramePile> pile = qvl::QueryRef<vk::server::IFramePile>(current.Get());
    QVL_RETURN_FAIL_IF_NULL(pile.Get());
    const int count = pile->GetCount();
    QVL_RETURN_FAIL_IF(count < 1);
    qvl::Ref<PictureKit::IPictureKit3> kit = layers::AppImport<PictureKit::IPictureKit3>("ImageUtils");
    qvl::Ref<vk::server::IFramePileFactory2> piles =
        layers::AppImport<vk::server::IFramePileFactory2>("FramePileFactory");
    QVL_RETURN_EPOINTER_IF_NULL(kit.Get());
    QVL_RETURN_EPOINTER_IF_NULL(piles.Get());
    qvl::Ref<qvl::IImageFactory> pool = layers::AppImport<qvl::IImageFactory>("ImagePool");
    qvl::Ref<qvl::IConstImage> copies[2];
    // At most two pictures are copied: one makes a plain stack, two a stereo stack. Of a pile with
    // three, the third is left out.
    for (int i = 0; i < std::min(count, 2); ++i) {
        qvl::Ref<qvl::IImage> picture;
        QVL_FORWARD_FAILURE(pile->GetImage(i, picture.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(picture.Get());
        // The picture's own format is requested, so the copy keeps its pixel format.
        QVL_FORWARD_FAILURE(
            kit->GetConstImageInFormat(pool.Get(), picture.Get(), picture->GetFormat(), copies[i].OutParam()));
    }
    qvl::Ref<vk::server::IConstFramePile> frozen;
    if (count == 1)
        QVL_FORWARD_FAILURE(piles->CreateConstStack(copies[0].Get(), nullptr, frozen.OutParam()));
    else
        QVL_FORWARD_FAILURE(
            piles->CreateConstStereoStack(copies[0].Get(), copies[1].Get(), nullptr, frozen.OutParam()));
    {
        // The pictures were copied without the lock, so the frame may have changed since. The copy
        // replaces it only if it is still the same object; otherwise the caller gets the frame
        // asked for, and the newer one stays stored.
        std::unique_lock<std::shared_mutex> lock(m_frameLock);
        // A frame rendered meanwhile stays the current one.
        if (m_currentFrame.Get() == current.Get())
            m_currentFrame = qvl::Ref<vk::server::IFramePileBase>(frozen.Get());
    }
    *out = frozen.Detach();
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerImpl::GetOpacity(uint8_t* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_opacity;
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerImpl::SetOpacity(uint8_t opacity)
{
    // An unchanged value ends the call early. This also ends the round trip: when published text
    // comes back with the opacity already set, nothing fires a second time.
    if (opacity == m_opacity)
        return qvl::STATUS_OK;
    m_opacity = opacity;
    qvl::Ref<qvl::IVariantFactory> variants = layers::Variants();
    // Without a variant factory the event still goes out, with a null argument, so receivers must
    // be ready to ask the layer for the value.
    FireAlphaChanged(variants ? variants->CreateInt(opacity).Get() : nullptr);
    // While a received state is being applied nothing may be published. With direct delivery the
    // new text would return to SetCooperativeState on the same thread, where m_stateMutex is still
    // held and cannot be locked again.
    if (!m_applyingMasterState) {
        if (qvl::Ref<vk::IDataViewLayerState> state = GetStateRef())
            SetState(state->SetOpacity(opacity));
    }
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerImpl::GetVisible(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_visible;
    return qvl::STATUS_OK;
}

// Follows the same pattern as SetOpacity: store, notify, then publish unless a received state is
// being applied. Listeners to VisibleChanged therefore see the new value before the state goes
// out.
int CBaseDataViewLayerImpl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return qvl::STATUS_OK;
    m_visible = visible;
    qvl::Ref<qvl::IVariantFactory> variants = layers::Variants();
    FireVisibleChanged(variants ? variants->CreateBool(visible).Get() : nullptr);
    if (!m_applyingMasterState) {
        qvl::Ref<vk::IDataViewLayerState1> state = qvl::QueryRef<vk::IDataViewLayerState1>(GetStateRef().Get());
        if (state) {
            state->SetVisible(visible);
            SetState(state.Get());
        }
    }
    return qvl::STATUS_OK;
}

int CBaseDataViewLayerImpl::GetRotation(float* degrees)
{
    QVL_CHECK_PRECOND(degrees != nullptr);
    *degrees = m_rotation;
    return qvl::STATUS_OK;
}

// Repeated values also cause an update, and no state is published. The returned 1 is non-negative,
// so callers that test for < 0 take it as success.
int CBaseDataViewLayerImpl::SetRotation(float degrees)
{
    m_rotation = degrees;
    FireUpdated(nullptr);
    return 1;
}

// The derived layer provides the state object, and the base then writes its own opacity and
// visibility into it, so those two always come from the members here and not from what the object
// held before.
int CBaseDataViewLayerImpl::BuildState(qvl::Ref<vk::IDataViewLayerState1>* out)
{
    qvl::Ref<vk::IDataViewLayerState1> state;
    QVL_FORWARD_FAILURE(GetStateObject(state.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(state.Get());
    state->SetOpacity(m_opacity);
    state->SetVisible(m_visible);
    *out = state;
    return qvl::STATUS_OK;
}

// Hands out a clone, so changes a caller makes to it do not reach the layer's own state object.
int CBaseDataViewLayerImpl::GetState(vk::IDataViewLayerState** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    qvl::Ref<vk::IDataViewLayerState1> state;
    QVL_FORWARD_FAILURE(BuildState(&state));
    qvl::Ref<vk::IDataViewLayerState> copy;
    // If cloning fails, the call still succeeds with a null state. Callers, and users of
    // GetStateRef, have to check the pointer as well as the status.
    if (state->Clone(copy.OutParam()) >= 0)
        *out = copy.Detach();
    return qvl::STATUS_OK;
}

qvl::Ref<vk::IDataViewLayerState> CBaseDataViewLayerImpl::GetStateRef()
{
    qvl::Ref<vk::IDataViewLayerState> state;
    if (GetState(state.OutParam()) < 0)
        return qvl::Ref<vk::IDataViewLayerState>();
    return state;
}

// Only turns the state into text and announces it; no member of the layer changes here. The state
// takes effect when the text arrives at OnMasterStateChanged.
int CBaseDataViewLayerImpl::SetState(vk::IDataViewLayerState* state)
{
    // A missing state or serializer is the serializer utilities' own refusal.
    qvl::Ref<qvl::ISerializerFactory> serializers = layers::AppImport<qvl::ISerializerFactory>("SerializerFactory");
    qvl::Ref<qvl::IString> text;
    QVL_FORWARD_FAILURE(QVLSerializerUtils::SerializeToString(state, serializers.Get(), text.OutParam()));
    FireStateChanged(text.Get());
    return qvl::STATUS_OK;
}

void CBaseDataViewLayerImpl::SetCooperativeState(const qvl::NotifyData& data)
{
    // States are applied one at a time, so the flag m_applyingMasterState belongs to one of them
    // only. The lock is held during the whole application, including the events fired by it.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    qvl::Ref<qvl::IString> text = qvl::QueryRef<qvl::IString>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(text.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(OnMasterStateChanged(text.Get()));
}

namespace {

// Gives an empty string for an object without an id, which OnMasterStateChanged takes as a reason
// to refuse the text.
std::string FormatIdOf(qvl::IObject* state)
{
    qvl::Ref<qvl::IString> id;
    if (qvl::Ref<qvl::ISerializable> serializable = qvl::QueryRef<qvl::ISerializable>(state))
        serializable->GetFormatId(id.OutParam());
    return id && id->GetString() != nullptr ? id->GetString() : std::string();
}

// Reads a state into a copy of a layer's own state object.
class CLoadIntoCopy : public qvl::IDeserializable, public qvl::ObjectImpl {
public:
    explicit CLoadIntoCopy(vk::IDataViewLayerState1* own) : m_own(own) {}
    QVL_IMPLEMENT_OBJECT(CLoadIntoCopy)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this)});
    }
    // Reports the id of the layer's own state, so the loader and the expected id passed to
    // ReadStateText agree.
    int GetFormatId(qvl::IString** out) override
    {
        qvl::Ref<qvl::ISerializable> serializable = qvl::QueryRef<qvl::ISerializable>(m_own.Get());
        QVL_RETURN_EPOINTER_IF_NULL(serializable.Get());
        return serializable->GetFormatId(out);
    }
    int Deserialize(qvl::IDeserializer* reader, qvl::IObject** out) override
    {
        QVL_CHECK_PRECOND(m_own && reader != nullptr && out != nullptr);
        qvl::Ref<vk::IDataViewLayerState> copy;
        // Loading goes into a clone because a read that fails halfway may leave some fields
        // replaced. The layer's own state then stays as it was, and out is set only after the load
        // has succeeded.
        QVL_FORWARD_FAILURE(m_own->Clone(copy.OutParam()));
        QVL_RETURN_EPOINTER_IF_NULL(copy.Get());
        QVL_FORWARD_FAILURE(copy->Load(reader));
        *out = qvl::Ref<qvl::IObject>(copy.Get()).Detach();
        return qvl::STATUS_OK;
    }

private:
    qvl::Ref<vk::IDataViewLayerState1> m_own;
};

}  // namespace

// Turns received text into a state, lets the derived layer apply it, then takes over opacity and
// visibility. Empty text is accepted and changes nothing.
int CBaseDataViewLayerImpl::OnMasterStateChanged(qvl::IString* text)
{
    QVL_RETURN_EPOINTER_IF_NULL(text);
    m_applyingMasterState = true;
    // Clears the flag on every return path. Were it left set, later local changes of opacity or
    // visibility would no longer be published.
    qvl::ScopeGuard clear([this] { m_applyingMasterState = false; });
    if (text->GetString() == nullptr || text->GetString()[0] == '\0')
        return qvl::STATUS_OK;

    // A state may come from another station: it is read only as the kind of
    // state this layer keeps, into a copy of its own state object, so the
    // text never chooses the class that rebuilds it.
    qvl::Ref<vk::IDataViewLayerState1> own;
    GetStateObject(own.OutParam());
    const std::string expected = FormatIdOf(own.Get());
    qvl::Ref<qvl::IObject> object;
    qvl::Ref<CLoadIntoCopy> loader(new CLoadIntoCopy(own.Get()));
    // Without an id of its own the layer cannot tell which kind of state to accept, so it accepts
    // none.
    QVL_RETURN_FAIL_IF(expected.empty());
    QVL_FORWARD_FAILURE(statesupport::ReadStateText(text, expected.c_str(), loader.Get(), object.OutParam()));
    qvl::Ref<vk::IDataViewLayerState1> state = qvl::QueryRef<vk::IDataViewLayerState1>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL(state.Get());

    // A state the layer cannot apply is logged and reported as handled; neither Updated nor the
    // opacity and visibility steps follow.
    if (ApplyState(state.Get()) < 0) {
        SHELL_LOG_WARN << "Cannot load layer data state";
        return qvl::STATUS_OK;
    }
    FireUpdated(nullptr);
    uint8_t opacity = 255;
    float shift[2] = {0, 0};
    bool visible = true;
    // The values are all read before the first is set, so a failing read leaves both opacity and
    // visibility as they were, although ApplyState has already run.
    QVL_FORWARD_FAILURE(state->GetOpacity(&opacity));
    QVL_FORWARD_FAILURE(state->GetRectShift(shift));
    QVL_FORWARD_FAILURE(state->GetVisible(&visible));
    SetOpacity(opacity);
    SetVisible(visible);
    return qvl::STATUS_OK;
}

// Micrometres per image pixel: the data item's own scale, else the current
// frame's, else the frame's zoom against the data item's calibration.
int CBaseDataViewLayerImpl::GetMicronsInPixel(double* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<vk::IData> data;
    QVL_FORWARD_FAILURE(GetData(data.OutParam()));
    qvl::Ref<qvl::ISimpleMap> itemMap = MetadataOf(data.Get());
    double value = 0;
    if (ReadFirst(itemMap.Get(), {kMicronsInPixels}, &value)) {
        // A scale that is present but not positive ends the search with a failure; the frame is
        // not asked instead. Only a missing key leads on to the next source. A NaN also fails this
        // test.
        if (value > 0) {
            *out = value;
            return qvl::STATUS_OK;
        }
        return NoScale(out);
    }
    qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(data.Get());
    // Without a stream there is no frame, and the remaining sources both need one.
    if (!stream)
        return NoScale(out);
    qvl::Ref<vk::server::IConstFramePile> frame;
    stream->GetCurrentFrame(frame.OutParam());
    qvl::Ref<qvl::ISimpleMap> frameMap = MetadataOf(frame.Get());
    if (!frameMap)
        return NoScale(out);
    if (ReadFirst(frameMap.Get(), {kMicronsInPixels}, &value)) {
        if (value > 0) {
            *out = value;
            return qvl::STATUS_OK;
        }
        return NoScale(out);
    }
    double zoom = 0;
    // Written as !(zoom > 0) so that a NaN is turned away together with zero and negative values.
    if (!ReadFirst(frameMap.Get(), {"VK/1.0\\Optics\\Zoom", "Zoom"}, &zoom) || !(zoom > 0))
        return NoScale(out);
    double referenceScale = 0;
    double referenceZoom = 0;
    if (!ReadFirst(itemMap.Get(),
                   {"Hardware\\MicronsInPixelReference", "VK/1.0\\Hardware\\Calibration\\MicronsInPixelReference"},
                   &referenceScale) ||
        !ReadFirst(itemMap.Get(), {"Hardware\\ReferenceZoom", "VK/1.0\\Hardware\\Calibration\\ReferenceZoom"},
                   &referenceZoom))
        return NoScale(out);
    // Neither reference value may be zero. The result falls as the zoom rises: with a reference
    // zoom of 10 and a reference scale of 2, a zoom of 20 gives 10 / (2 * 20) = 0.25, and a zoom
    // of 40 gives 0.125.
    if (referenceScale == 0 || referenceZoom == 0)
        return NoScale(out);
    *out = referenceZoom / (referenceScale * zoom);
    return qvl::STATUS_OK;
}

// The caller keeps the last reported value between calls and must pass a valid pointer. When no
// scale can be found, nothing is fired and that value stays, so the same scale coming back later
// is not announced again.
void CBaseDataViewLayerImpl::ReportScaleChange(double* lastReported)
{
    double scale = -1.0;
    if (GetMicronsInPixel(&scale) < 0)
        return;
    // The comparison is with the last value announced, not the last one computed, so slow drift
    // adds up until it is reported. From 0.25, a change to 0.250005 stays silent and one to 0.2501
    // fires.
    if (std::fabs(scale - *lastReported) > 1e-5) {
        *lastReported = scale;
        qvl::Ref<qvl::IVariantFactory> variants = layers::Variants();
        FireMicronsInPixelsUpdated(variants ? variants->CreateDouble(scale).Get() : nullptr);
    }
}
