// One frame of a magnifier: the passes of the view's display state, each
// visible layer and image-producing overlay rendered with the magnified scale
// and shift (or taken from the cache while they hold), the hand-over to the
// stereo output and the overlays' drawing per pass.
#include "MagnifierViewImportsContainer.h"
#include "MagnifierViewWidget.h"

#include <qvl/interfaces/IImage.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IOverlay.h>
#include <vk/client/IViewStates.h>
#include <vk/server/IFramePileFactory.h>
#include <vk/stereo/ILayerRenderingData.h>

#include <cmath>

namespace {

// The tolerance is absolute, so for large values only equal floats pass: near 100, neighbouring
// floats are about 7.6e-6 apart, more than 1e-6.
bool Near(float a, float b) { return std::fabs(double(a - b)) < 1e-6; }

// Gives a null reference when the factory import is missing or creates nothing; the callers test
// for that and fail the frame.
qvl::Ref<qvl::ICollection> NewCollection()
{
    qvl::Ref<qvl::ICollectionFactory> factory =
        CMagnifierViewImportsContainer::Import<qvl::ICollectionFactory>("Collection");
    qvl::Ref<qvl::ICollection> created;
    if (factory)
        factory->CreateCollection(created.OutParam());
    return created;
}

}  // namespace

// Invert swaps the frame codes and leaves kinds and rectangles alone: stereo gives codes 1 and 2,
// inverted 2 and 1; option 0 gives 4 or, inverted, 5, and option 1 gives 5 or 4. Option 2 splits
// the frame into halves: {1, 1, 638, 478} becomes a left part at x 1 and a right part at x 320,
// each 319 wide.
std::vector<CMagnifierViewWidget::PassPlan> CMagnifierViewWidget::PassesOf(bool stereo, int monoOption, bool invert,
                                                                           const vk::RectF& frame)
{
    const vk::RectF left{frame.x, frame.y, frame.width * 0.5f, frame.height};
    const vk::RectF right{frame.x + frame.width * 0.5f, frame.y, frame.width * 0.5f, frame.height};
    const int i = invert ? 1 : 0;
    // Stereo goes before the mono option, which is then not looked at; both passes cover the whole
    // frame.
    if (stereo)
        return {{4, 1 + i, frame}, {4, 2 - i, frame}};
    switch (monoOption) {
    case 0:
        return {{1, 4 + i, frame}};
    case 1:
        return {{2, 5 - i, frame}};
    case 2:
        return {{3, 4 + i, left}, {3, 5 - i, right}};
    // An unknown option gives no passes. Then no layer or overlay gets a picture, and
    // ImageListKindOf answers 0.
    default:
        return {};
    }
}

// The numbers agree with the pass kinds of PassesOf: options 0, 1 and 2 give 1, 2 and 3, and
// stereo gives 4. A new option has to be added in both places.
int CMagnifierViewWidget::ImageListKindOf(bool stereo, int monoOption)
{
    if (stereo)
        return 4;
    return monoOption >= 0 && monoOption <= 2 ? monoOption + 1 : 0;
}

int CMagnifierViewWidget::GetImageListKind()
{
    qvl::Ref<vk::IDataView8> view = m_view.Lock();
    // Without a view the answer is 1, the same kind that stereo off and option 0 give when the
    // view has no state to read.
    if (!view)
        return 1;
    qvl::Ref<vk::IDataViewState> state;
    view->GetState(state.OutParam());
    bool stereo = false;
    int option = 0;
    if (state) {
        state->GetStereo(&stereo);
        state->GetMonoOption(&option);
    }
    return ImageListKindOf(stereo, option);
}

// The scale is the view's scale times the magnification, the shift the view's shift minus the
// magnifier's: scales 0.5 and 4 give 2, shifts 100 and 30 give 70. RenderMagnified works out the
// same values for the stereo output, so a change to one formula must be made in the other, or
// overlays and layers no longer line up. The result is null when the view or magnifier is gone or
// a value cannot be read; RenderMagnified fails on that, RenderOverlays draws nothing.
qvl::Ref<CMagnifierViewContext> CMagnifierViewWidget::CreatePassContext(int kind, int frame, const vk::RectF& rect)
{
    qvl::Ref<vk::IDataView8> view = m_view.Lock();
    qvl::Ref<vk::IInternalMagnifierView> magnifier = m_magnifier.Lock();
    if (!view || !magnifier)
        return qvl::Ref<CMagnifierViewContext>();
    float scale = 1.0f, magnification = 1.0f;
    float viewShift[2] = {0.0f, 0.0f}, magnifierShift[2] = {0.0f, 0.0f};
    if (view->GetScale(&scale) < 0 || magnifier->GetMagnification(&magnification) < 0 ||
        view->GetCanvasShift(viewShift) < 0 || magnifier->GetMagnifierShift(magnifierShift) < 0)
        return qvl::Ref<CMagnifierViewContext>();
    qvl::Ref<CMagnifierViewContext> context(new CMagnifierViewContext(magnifier.Get()));
    const float shift[2] = {viewShift[0] - magnifierShift[0], viewShift[1] - magnifierShift[1]};
    context->SetScale(scale * magnification);
    context->SetCanvasShift(shift);
    context->SetPassKind(kind);
    context->SetFrame(frame);
    context->SetViewport(rect);
    return context;
}

// Does nothing while the widget is hidden or before initializeGL has made the stereo output.
void CMagnifierViewWidget::paintGL()
{
    if (!m_visible || !m_stereoOut)
        return;
    makeCurrent();
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_stereoOut->SetViewPort(0, 0, width(), height()));
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_stereoOut->BeginFrame());
    // The frame leaves a border of one pixel on each side: a 640 x 480 widget renders into {1, 1,
    // 638, 478}.
    const int result = RenderMagnified(vk::RectF{1.0f, 1.0f, float(width() - 2), float(height() - 2)});
    // The result is checked only after the frame has ended, so a failure while rendering does not
    // leave the BeginFrame above without its EndFrame. The context is made current again in case
    // rendering the layers left another one current.
    makeCurrent();
    m_stereoOut->EndFrame();
    QVL_ASSERT_AND_RETURN_IF_FAILED(result);
}

// Sets up the output, plans the passes, collects one entry list per layer and per overlay image
// and hands them over together. A missing view, magnifier or output is no failure, there is merely
// nothing to draw; a failure further on returns before the image list is handed over.
int CMagnifierViewWidget::RenderMagnified(const vk::RectF& frame)
{
    qvl::Ref<vk::IDataView8> view = m_view.Lock();
    qvl::Ref<vk::IInternalMagnifierView> magnifier = m_magnifier.Lock();
    if (!view || !magnifier || !m_stereoOut)
        return qvl::STATUS_OK;
    qvl::Ref<vk::IDataViewState> state;
    QVL_FORWARD_FAILURE(view->GetState(state.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(state);
    bool stereo = false, invert = false;
    int monoOption = 0;
    QVL_FORWARD_FAILURE(state->GetStereo(&stereo));
    QVL_FORWARD_FAILURE(state->GetMonoOption(&monoOption));
    QVL_FORWARD_FAILURE(state->GetInvertMode(&invert));

    makeCurrent();
    // Clamped at 0 because converting a negative float to unsigned is undefined: a widget one
    // pixel wide gets a frame width of -1 from paintGL.
    QVL_FORWARD_FAILURE(m_stereoOut->SetViewPort(unsigned(std::max(frame.x, 0.0f)), unsigned(std::max(frame.y, 0.0f)),
                                                 unsigned(std::max(frame.width, 0.0f)),
                                                 unsigned(std::max(frame.height, 0.0f))));
    float viewScale = 1.0f, magnification = 1.0f;
    QVL_FORWARD_FAILURE(view->GetScale(&viewScale));
    QVL_FORWARD_FAILURE(magnifier->GetMagnification(&magnification));
    const float scale = viewScale * magnification;
    QVL_FORWARD_FAILURE(m_stereoOut->SetScale(scale));
    float viewShift[2] = {0.0f, 0.0f}, magnifierShift[2] = {0.0f, 0.0f};
    QVL_FORWARD_FAILURE(view->GetCanvasShift(viewShift));
    QVL_FORWARD_FAILURE(magnifier->GetMagnifierShift(magnifierShift));
    const float shift[2] = {viewShift[0] - magnifierShift[0], viewShift[1] - magnifierShift[1]};
    QVL_FORWARD_FAILURE(m_stereoOut->SetCanvasShift(shift[0], shift[1]));

    std::vector<Pass> passes;
    for (const PassPlan& plan : PassesOf(stereo, monoOption, invert, frame)) {
        passes.push_back(Pass{CreatePassContext(plan.kind, plan.frame, plan.rect), plan.frame});
        QVL_RETURN_FAIL_IF_NULL(passes.back().context);
    }
    qvl::Ref<qvl::IFactory> records =
        CMagnifierViewImportsContainer::Import<qvl::IFactory>("LayerRenderingDataFactory");
    QVL_RETURN_FAIL_IF_NULL(records);
    qvl::Ref<qvl::ICollection> imageList = NewCollection();
    QVL_RETURN_FAIL_IF_NULL(imageList);

    // The frame codes in pass order form the cache key, such as 1, 2 for stereo and 2, 1 for
    // inverted stereo. Scale and shift are not part of it, which is why they are compared
    // separately below.
    std::vector<int> key;
    for (const Pass& pass : passes) {
        int code = 0;
        QVL_FORWARD_FAILURE(pass.context->GetFrame(&code));
        key.push_back(code);
    }
    // Entries are reused only while the scale and both shifts match the stored ones. The stored
    // scale starts at -1, so with a positive scale the first frame renders everything.
    const bool useCache = Near(scale, m_lastScale) && Near(shift[0], m_lastShift[0]) && Near(shift[1], m_lastShift[1]);
    QVL_FORWARD_FAILURE(RenderLayers(view.Get(), passes, key, useCache, records.Get(), imageList.Get()));
    QVL_FORWARD_FAILURE(RenderOverlayImages(passes, key, useCache, records.Get(), imageList.Get()));

    // Stored only after both render steps succeeded: stored earlier, a failed frame would let the
    // next one take entries that were rendered for the old scale or shift.
    m_lastScale = scale;
    m_lastShift[0] = shift[0];
    m_lastShift[1] = shift[1];
    makeCurrent();
    QVL_FORWARD_FAILURE(m_stereoOut->AddImageList(imageList.Get(), GetImageListKind()));
    return qvl::STATUS_OK;
}

// Adds one entry list per layer, in the order of the visible layers, with one slot per pass.
// Cached and newly rendered layers go through the same loop, so mixing them does not change the
// order.
int CMagnifierViewWidget::RenderLayers(vk::IDataView8* view, const std::vector<Pass>& passes,
                                       const std::vector<int>& key, bool useCache, qvl::IFactory* records,
                                       qvl::ICollection* imageList)
{
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(view->GetVisibleLayers(layers.OutParam()));
    const int count = layers ? layers->GetCount() : 0;
    for (int l = 0; l < count; ++l) {
        qvl::Ref<vk::IDataViewLayer> base = layers->GetItemRef<vk::IDataViewLayer>(l);
        qvl::Ref<vk::IDataViewLayer2> layer = qvl::QueryRef<vk::IDataViewLayer2>(base.Get());
        if (!base || !layer)
            continue;
        qvl::Ref<vk::IDataViewLayer5> rotated = qvl::QueryRef<vk::IDataViewLayer5>(base.Get());
        if (useCache) {
            // A cached list takes the layer's place as it is. Opacity and rotation are stored in
            // its records, so a change to them shows only once the entry is removed, as
            // OnLayerUpdated does, or the layer is rendered again.
            if (qvl::Ref<qvl::IObject> cached = m_cache->GetLayerData(base.Get(), key)) {
                QVL_FORWARD_FAILURE(imageList->Add(cached.Get()));
                continue;
            }
        }
        qvl::Ref<qvl::ICollection> entries = NewCollection();
        QVL_RETURN_FAIL_IF_NULL(entries);
        // Read once for all passes; it stays at 255 if the layer writes no value.
        uint8_t opacity = 255;
        layer->GetOpacity(&opacity);
        std::vector<qvl::Ref<qvl::IImage>> pictures;
        int pictureCount = 0;
        for (const Pass& pass : passes) {
            makeCurrent();
            qvl::Ref<qvl::IImage> picture;
            vk::RectF imageRect{0.0f, 0.0f, 0.0f, 0.0f};
            vk::RectF clipRect{0.0f, 0.0f, 0.0f, 0.0f};
            QVL_FORWARD_FAILURE(layer->Render(pass.context.Get(), picture.OutParam(), &imageRect, &clipRect));
            // A null picture is kept too, so that the index in this vector remains the pass index.
            pictures.push_back(picture);
            if (!picture) {
                // The null slot keeps later passes in their place: if only the second of two
                // passes gives a picture, the list is null, then the record.
                QVL_FORWARD_FAILURE(entries->Add(nullptr));
                continue;
            }
            ++pictureCount;
            qvl::Ref<stereoout::ILayerRenderingData1> record = records->CreateRef<stereoout::ILayerRenderingData1>();
            QVL_RETURN_FAIL_IF_NULL(record);
            QVL_FORWARD_FAILURE(record->SetImage(picture.Get()));
            QVL_FORWARD_FAILURE(record->SetOpacity(opacity));
            QVL_FORWARD_FAILURE(record->SetImageRect(&imageRect));
            QVL_FORWARD_FAILURE(record->SetClipRect(&clipRect));
            if (rotated) {
                float degrees = 0.0f;
                rotated->GetRotation(&degrees);
                QVL_FORWARD_FAILURE(record->SetRotation(degrees));
            }
            QVL_FORWARD_FAILURE(entries->Add(record.Get()));
        }
        // With no picture in any pass the layer goes into neither the image list nor the cache, so
        // the next frame asks it again.
        if (pictureCount == 0)
            continue;
        QVL_FORWARD_FAILURE(imageList->Add(entries.Get()));
        QVL_FORWARD_FAILURE(m_cache->SetLayerData(base.Get(), entries.Get(), key));
        // A layer that offers IDataViewLayer1 gets its pictures back as a frame stack. This
        // follows a real rendering only; a layer served from the cache has already left the loop
        // body above.
        qvl::Ref<vk::IDataViewLayer1> handBack = qvl::QueryRef<vk::IDataViewLayer1>(base.Get());
        qvl::Ref<vk::server::IFramePileFactory2> stacks =
            CMagnifierViewImportsContainer::Import<vk::server::IFramePileFactory2>("FramePileFactory");
        if (handBack && stacks) {
            // A mutable stack: the layers render mutable images, which a
            // read-only stack refuses, and the frame would fail.
            qvl::Ref<vk::server::IFramePile> stack;
            // PassesOf plans at most two passes and at least one picture exists here, so the
            // vector holds one or two entries. With two, one of them may be null.
            if (pictures.size() == 1)
                QVL_FORWARD_FAILURE(stacks->CreateStack(pictures[0].Get(), nullptr, stack.OutParam()));
            else
                QVL_FORWARD_FAILURE(
                    stacks->CreateStereoStack(pictures[0].Get(), pictures[1].Get(), nullptr, stack.OutParam()));
            if (stack)
                handBack->SetRenderedFrame(stack.Get());
        }
    }
    return qvl::STATUS_OK;
}

// Works like RenderLayers for the overlays that offer IOverlay3, but with full opacity and without
// clip rectangle, rotation or handing back. RenderMagnified calls it second, so the overlay lists
// follow the layer lists.
int CMagnifierViewWidget::RenderOverlayImages(const std::vector<Pass>& passes, const std::vector<int>& key,
                                              bool useCache, qvl::IFactory* records, qvl::ICollection* imageList)
{
    if (!m_overlays)
        return qvl::STATUS_OK;
    const int count = m_overlays->GetCount();
    for (int o = 0; o < count; ++o) {
        qvl::Ref<vk::IOverlay> base = m_overlays->GetItemRef<vk::IOverlay>(o);
        qvl::Ref<vk::IOverlay3> overlay = qvl::QueryRef<vk::IOverlay3>(base.Get());
        if (!base || !overlay)
            continue;
        if (useCache) {
            if (qvl::Ref<qvl::IObject> cached = m_cache->GetOverlayData(base.Get(), key)) {
                QVL_FORWARD_FAILURE(imageList->Add(cached.Get()));
                continue;
            }
        }
        qvl::Ref<qvl::ICollection> entries = NewCollection();
        QVL_RETURN_FAIL_IF_NULL(entries);
        int pictureCount = 0;
        for (const Pass& pass : passes) {
            makeCurrent();
            qvl::Ref<qvl::IImage> picture;
            vk::RectF rect{0.0f, 0.0f, 0.0f, 0.0f};
            QVL_FORWARD_FAILURE(overlay->RenderToImage(pass.context.Get(), picture.OutParam(), &rect));
            if (!picture) {
                QVL_FORWARD_FAILURE(entries->Add(nullptr));
                continue;
            }
            ++pictureCount;
            qvl::Ref<stereoout::ILayerRenderingData> record = records->CreateRef<stereoout::ILayerRenderingData>();
            QVL_RETURN_FAIL_IF_NULL(record);
            QVL_FORWARD_FAILURE(record->SetImage(picture.Get()));
            QVL_FORWARD_FAILURE(record->SetOpacity(255));
            QVL_FORWARD_FAILURE(record->SetImageRect(&rect));
            QVL_FORWARD_FAILURE(entries->Add(record.Get()));
        }
        // As with layers, an overlay without any picture is not cached and is asked again in the
        // next frame.
        if (pictureCount == 0)
            continue;
        QVL_FORWARD_FAILURE(imageList->Add(entries.Get()));
        QVL_FORWARD_FAILURE(m_cache->SetOverlayData(base.Get(), entries.Get(), key));
    }
    return qvl::STATUS_OK;
}

// Reached through the stereo output, with which initializeGL registers the widget. The context is
// built from the kind, frame and rectangle given here, not taken from RenderMagnified. Each
// overlay present is drawn, including those that also gave an image to RenderOverlayImages.
int CMagnifierViewWidget::RenderOverlays(stereoout::IBasic2DRenderer* renderer, int passKind, int frame,
                                         const float rect[4])
{
    if (!m_overlays)
        return qvl::STATUS_OK;
    // A null rectangle stands for the whole widget, without the border that paintGL leaves.
    const vk::RectF passRect = rect != nullptr ? vk::RectF{rect[0], rect[1], rect[2], rect[3]}
                                               : vk::RectF{0.0f, 0.0f, float(width()), float(height())};
    qvl::Ref<CMagnifierViewContext> context = CreatePassContext(passKind, frame, passRect);
    if (!context)
        return qvl::STATUS_OK;
    for (int o = 0; o < m_overlays->GetCount(); ++o) {
        qvl::Ref<vk::IOverlay> overlay = m_overlays->GetItemRef<vk::IOverlay>(o);
        if (!overlay)
            continue;
        makeCurrent();
        overlay->Draw(renderer, context.Get());
    }
    return qvl::STATUS_OK;
}
