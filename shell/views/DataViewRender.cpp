// One frame of a view: the passes of its display state, every visible layer
// and image-producing overlay rendered once per pass (or taken from the
// rendering cache while the geometry holds), the hand-over to the stereo
// output, the overlays' drawing per eye, the swap and the frame counter.
#include "DataViewWidget.h"

#include "DataView.h"
#include "ViewImports.h"

#include <vk/IData.h>
#include <vk/IMetadataContainer.h>
#include <vk/IVideoData.h>
#include <vk/server/IFramePileFactory.h>
#include <vk/stereo/ILayerRenderingData.h>

#include <qvl/helpers/Logger.h>

#include <cmath>

namespace viewrender {

// The tolerance is absolute: sizes in whole pixels compare as if exactly, and scales or shifts
// less than 0.000001 apart count as the same. A NaN is near nothing, so it makes RenderDataView
// render afresh.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The view state as the widget reads it every frame: the live object of the
// views of this module, a copy of any other view's.
qvl::Ref<vk::IDataViewState> StateOf(vk::IInternalDataView* view)
{
    // The cast gives null for a null view as well as for a foreign one. Without a view the result
    // stays null, so callers have to test it.
    if (auto* own = dynamic_cast<CDataView*>(view))
        return qvl::Ref<vk::IDataViewState>(own->LiveState().Get());
    qvl::Ref<vk::IDataViewState> copy;
    if (view != nullptr)
        view->GetState(copy.OutParam());
    return copy;
}

// Both outputs are written even when there is no state; callers then see mono with option 0.
void ReadStereoAndMonoOption(vk::IInternalDataView* view, bool* stereo, int* option)
{
    *stereo = false;
    *option = 0;
    if (qvl::Ref<vk::IDataViewState> state = StateOf(view)) {
        state->GetStereo(stereo);
        state->GetMonoOption(option);
    }
}

}  // namespace viewrender

using shellcore::ClockMs;

// The kind has to agree with the one RenderDataView gives its passes: 4 for stereo, otherwise 1, 2
// or 3 for mono option 0, 1 or 2. Another option gives 0, and RenderDataView then makes no pass.
// Without a view the answer is 1.
int CDataViewWidget::GetImageListKind()
{
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return 1;
    bool stereo = false;
    int option = 0;
    viewrender::ReadStereoAndMonoOption(view.Get(), &stereo, &option);
    if (stereo)
        return 4;
    return option >= 0 && option <= 2 ? option + 1 : 0;
}

qvl::Ref<CDataViewContext> CDataViewWidget::CreateRenderContext(int passKind, int frame, const vk::RectF& rect)
{
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return qvl::Ref<CDataViewContext>();
    return qvl::Ref<CDataViewContext>(new CDataViewContext(view.Get(), passKind, frame, rect));
}

qvl::Ref<CDataViewContext> CDataViewWidget::CreateDefaultContext(int passKind, int frame)
{
    return CreateRenderContext(passKind, frame,
                               vk::RectF{0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())});
}

void CDataViewWidget::paintGL()
{
    const auto now = std::chrono::steady_clock::now();
    const long long elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_clockStart).count() / 1000000;
    const vk::RectF frame{0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())};
    if (RenderDataView(frame) < 0) {
        SHELL_VIEW_LOG(qvl::LOG_WARN, "CDataViewWidget::paintGL") << "RenderDataView failed";
        return;
    }
    // The count goes out as it is, not divided by the time. At 60 frames a second, frames 1 to 60
    // after m_clockStart fall at 16 to 1000 ms and are counted; the 61st, at 1016 ms, emits 60,
    // restarts the period and is not counted itself. A failed frame has returned above, so it is
    // neither counted nor shown.
    if (elapsed < 1005) {
        ++m_frameCounter;
    } else {
        m_clockStart = now;
        emit FPSChanged(m_frameCounter);
        m_frameCounter = 0;
    }
    swapBuffers();
}

// Works in a fixed order: set up the stereo output, make one context per pass, collect the layers'
// pictures and then the overlays' in one image list, send it, remember its layout. A failing step
// ends the frame with a failure, and paintGL then skips the swap. Having no view is a success with
// nothing drawn.
int CDataViewWidget::RenderDataView(const vk::RectF& frame)
{
    shellcore::CPerfTimer timer("CDataViewWidget::RenderDataView");
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return qvl::STATUS_OK;
    qvl::Ref<vk::IDataViewState> state = viewrender::StateOf(view.Get());
    QVL_RETURN_FAIL_IF_NULL(state);
    bool stereo = false;
    int monoOption = 0;
    bool invert = false;
    QVL_FORWARD_FAILURE(state->GetStereo(&stereo));
    QVL_FORWARD_FAILURE(state->GetMonoOption(&monoOption));
    QVL_FORWARD_FAILURE(state->GetInvertMode(&invert));
    QVL_RETURN_FAIL_IF_NULL(m_stereoOut);

    const float x = frame.x, y = frame.y, w = frame.width, h = frame.height;
    const vk::RectF left{x, y, w * 0.5f, h};
    const vk::RectF right{x + w * 0.5f, y, w * 0.5f, h};

    makeCurrent();
    // Converting a negative float to unsigned is undefined in C++, hence the clamping to zero
    // first.
    m_stereoOut->SetViewPort(static_cast<unsigned>(std::max(x, 0.0f)), static_cast<unsigned>(std::max(y, 0.0f)),
                             static_cast<unsigned>(std::max(w, 0.0f)), static_cast<unsigned>(std::max(h, 0.0f)));
    float scale = 1.0f;
    float shift[2] = {0.0f, 0.0f};
    QVL_FORWARD_FAILURE(view->GetScale(&scale));
    QVL_FORWARD_FAILURE(m_stereoOut->SetScale(scale));
    QVL_FORWARD_FAILURE(view->GetCanvasShift(shift));
    QVL_FORWARD_FAILURE(m_stereoOut->SetCanvasShift(shift[0], shift[1]));
    if (qvl::Ref<stereoout::IStereoOut2> shifted = qvl::QueryRef<stereoout::IStereoOut2>(m_stereoOut.Get()))
        shifted->SetHorizontalShift(view->StereoHorizontalShift());

    // Invert mode swaps the frame codes and leaves the rectangles alone: the stereo passes go from
    // 1, 2 to 2, 1, mono option 0 from 4 to 5, option 1 from 5 to 4, and option 2 has 5 on the
    // left and 4 on the right.
    const int i = invert ? 1 : 0;
    std::vector<Pass> passes;
    auto addPass = [&](int kind, int code, const vk::RectF& rect) {
        passes.push_back(Pass{CreateRenderContext(kind, code, rect), code});
    };
    const vk::RectF whole{x, y, w, h};
    // Both stereo passes cover the whole frame; mono option 2 alone splits it into halves. An
    // option outside 0 to 2 adds no pass, so nothing is rendered below.
    if (stereo) {
        addPass(4, 1 + i, whole);
        addPass(4, 2 - i, whole);
    } else if (monoOption == 0) {
        addPass(1, 4 + i, whole);
    } else if (monoOption == 1) {
        addPass(2, 5 - i, whole);
    } else if (monoOption == 2) {
        addPass(3, 4 + i, left);
        addPass(3, 5 - i, right);
    }
    for (const Pass& pass : passes)
        QVL_RETURN_FAIL_IF_NULL(pass.context);

    qvl::Ref<qvl::IFactory> records = shellcore::Import<qvl::IFactory>("LayerRenderingDataFactory");
    QVL_RETURN_FAIL_IF_NULL(records);
    qvl::Ref<qvl::ICollection> imageList = viewimports::NewCollection();
    QVL_RETURN_FAIL_IF_NULL(imageList);
    timer.Checkpoint("before rendering");

    // The key lists the frame codes in pass order, so cached pictures are asked for by what the
    // passes show: stereo gives [1, 2] and inverted stereo [2, 1], which must not be taken for
    // each other.
    std::vector<int> key;
    for (const Pass& pass : passes) {
        int code = 0;
        QVL_FORWARD_FAILURE(pass.context->GetFrame(&code));
        key.push_back(code);
    }
    // Tests scale, canvas shift and size against the last frame whose layers and overlays all
    // rendered, not what a layer shows: while these hold, a changed layer appears only once
    // m_cache no longer has its entry for the key. The origin is not compared either; paintGL
    // passes 0, 0.
    const bool unchanged = viewrender::Near(scale, m_lastScale) && viewrender::Near(shift[0], m_lastShift[0]) &&
                           viewrender::Near(shift[1], m_lastShift[1]) && viewrender::Near(w, m_lastSize[0]) &&
                           viewrender::Near(h, m_lastSize[1]);
    qvl::Ref<qvl::IObject> liveFrame;
    long beforeRender = 0;
    long afterRender = 0;
    // Layers go into the list before the overlay images, because StoreRenderedLayout reads its
    // layers from the front of the list.
    QVL_FORWARD_FAILURE(RenderLayers(view.Get(), passes, key, unchanged, records.Get(), imageList.Get(), &liveFrame,
                                     &beforeRender, &afterRender));
    QVL_FORWARD_FAILURE(RenderOverlayImages(view.Get(), passes, key, unchanged, records.Get(), imageList.Get()));

    // Layers and overlays have run their own code since the last call and may have left another GL
    // context current.
    makeCurrent();
    // Stored after both render steps have succeeded: if one fails at a new size, the next frame at
    // that size still counts as changed and takes no cached pictures made for the old one.
    m_lastScale = scale;
    m_lastShift[0] = shift[0];
    m_lastShift[1] = shift[1];
    m_lastSize[0] = w;
    m_lastSize[1] = h;

    const long beforeSend = ClockMs();
    QVL_FORWARD_FAILURE(m_stereoOut->Render(imageList.Get(), GetImageListKind()));
    StoreRenderedLayout(imageList.Get());
    const long afterSend = ClockMs();

    // liveFrame is set only while a layer is rendered, so a frame taken wholly from the cache logs
    // nothing. The four times go into the frame's own metadata because LogVKFrameTimestamps reads
    // them from there; the render times are those of the last layer pass.
    if (m_logFrameTimestamps && liveFrame) {
        qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(liveFrame.Get());
        qvl::Ref<qvl::ISimpleMap> metadata;
        if (container)
            container->GetMetadata(metadata.OutParam());
        if (metadata) {
            metadata->SetInt("BeforeRenderTime", static_cast<int>(beforeRender));
            metadata->SetInt("AfterRenderTime", static_cast<int>(afterRender));
            metadata->SetInt("BeforeSendToStereoOutTime", static_cast<int>(beforeSend));
            metadata->SetInt("AfterSendToStereoOutTime", static_cast<int>(afterSend));
            LogVKFrameTimestamps(liveFrame.Get());
        }
    }
    return qvl::STATUS_OK;
}

// Adds one collection per layer to the image list, with one entry per pass in pass order. A layer
// comes from the cache while the geometry holds and is rendered otherwise; a failure in one layer
// ends the whole frame.
int CDataViewWidget::RenderLayers(vk::IInternalDataView* view, const std::vector<Pass>& passes,
                                  const std::vector<int>& key, bool unchanged, qvl::IFactory* records,
                                  qvl::ICollection* imageList, qvl::Ref<qvl::IObject>* liveFrame, long* beforeRender,
                                  long* afterRender)
{
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(view->GetVisibleLayers(layers.OutParam()));
    const int count = layers ? layers->GetCount() : 0;
    for (int l = 0; l < count; ++l) {
        qvl::Ref<vk::IDataViewLayer> base = layers->GetItemRef<vk::IDataViewLayer>(l);
        qvl::Ref<vk::IDataViewLayer2> layer = qvl::QueryRef<vk::IDataViewLayer2>(base.Get());
        // Rendering goes through IDataViewLayer2, so a layer without it is left out of the frame
        // without an error.
        if (!base || !layer)
            continue;
        // The layer's primary interface names it in the cache, as the view does.
        qvl::IObject* target = base.Get();
        if (unchanged) {
            // A cached layer skips everything below: it gets no Render call, gives no live frame
            // for the log and is handed no rendered frame.
            if (qvl::Ref<qvl::IObject> cached = m_cache->GetLayerData(target, key)) {
                QVL_FORWARD_FAILURE(imageList->Add(cached.Get()));
                continue;
            }
        }
        qvl::Ref<qvl::ICollection> entries = viewimports::NewCollection();
        QVL_RETURN_FAIL_IF_NULL(entries);
        uint8_t opacity = 255;
        layer->GetOpacity(&opacity);
        qvl::Ref<vk::IDataViewLayer5> rotated = qvl::QueryRef<vk::IDataViewLayer5>(base.Get());
        std::vector<qvl::Ref<qvl::IImage>> pictures;
        int pictureCount = 0;
        for (const Pass& pass : passes) {
            makeCurrent();
            if (m_logFrameTimestamps) {
                qvl::Ref<vk::IData> data;
                base->GetData(data.OutParam());
                qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(data.Get());
                if (stream) {
                    // The latest live layer's frame, none when it has had none
                    // yet.
                    qvl::Ref<vk::server::IConstFramePile> current;
                    stream->GetCurrentFrame(current.OutParam());
                    *liveFrame = qvl::Ref<qvl::IObject>(current.Get());
                }
            }
            *beforeRender = ClockMs();
            qvl::Ref<qvl::IImage> picture;
            vk::RectF imageRect{0.0f, 0.0f, 0.0f, 0.0f};
            vk::RectF clipRect{0.0f, 0.0f, 0.0f, 0.0f};
            QVL_FORWARD_FAILURE(layer->Render(pass.context.Get(), picture.OutParam(), &imageRect, &clipRect));
            *afterRender = ClockMs();
            // A missing picture is kept too, here and as a null entry, so that the index goes on
            // naming the pass: StoreRenderedLayout takes entry 1 as the right one.
            pictures.push_back(picture);
            if (!picture) {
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
        // A layer with no picture from any pass goes neither into the list nor into the cache, so
        // it is asked to render again next frame.
        if (pictureCount == 0)
            continue;
        QVL_FORWARD_FAILURE(imageList->Add(entries.Get()));
        QVL_FORWARD_FAILURE(m_cache->SetLayerData(target, entries.Get(), key));
        qvl::Ref<vk::IDataViewLayer1> handBack = qvl::QueryRef<vk::IDataViewLayer1>(base.Get());
        qvl::Ref<vk::server::IFramePileFactory2> stacks =
            shellcore::Import<vk::server::IFramePileFactory2>("FramePileFactory");
        // The layer gets its fresh pictures back as a stack. The choice goes by the number of
        // passes, not of pictures: RenderDataView makes at most two, and with none the loop has
        // already gone on, so pictures[1] exists in the second branch, though one of the pair may
        // be null.
        if (stacks) {
            qvl::Ref<vk::server::IFramePile> stack;
            if (pictures.size() == 1)
                QVL_FORWARD_FAILURE(stacks->CreateStack(pictures[0].Get(), nullptr, stack.OutParam()));
            else
                QVL_FORWARD_FAILURE(
                    stacks->CreateStereoStack(pictures[0].Get(), pictures[1].Get(), nullptr, stack.OutParam()));
            if (handBack && stack)
                QVL_FORWARD_FAILURE(handBack->SetRenderedFrame(stack.Get()));
        }
    }
    return qvl::STATUS_OK;
}

// Works as RenderLayers does, for overlays that offer IOverlay3: same key, same null entries, same
// leaving out of an overlay without pictures. The records get full opacity and no clip rectangle
// or rotation, and nothing is handed back to the overlay.
int CDataViewWidget::RenderOverlayImages(vk::IInternalDataView* view, const std::vector<Pass>& passes,
                                         const std::vector<int>& key, bool unchanged, qvl::IFactory* records,
                                         qvl::ICollection* imageList)
{
    qvl::Ref<qvl::ICollection> overlays;
    QVL_FORWARD_FAILURE(view->GetOverlays(overlays.OutParam()));
    const int count = overlays ? overlays->GetCount() : 0;
    for (int o = 0; o < count; ++o) {
        qvl::Ref<vk::IOverlay> base = overlays->GetItemRef<vk::IOverlay>(o);
        qvl::Ref<vk::IOverlay3> overlay = qvl::QueryRef<vk::IOverlay3>(base.Get());
        if (!base || !overlay)
            continue;
        qvl::IObject* target = base.Get();
        if (unchanged) {
            if (qvl::Ref<qvl::IObject> cached = m_cache->GetOverlayData(target, key)) {
                QVL_FORWARD_FAILURE(imageList->Add(cached.Get()));
                continue;
            }
        }
        qvl::Ref<qvl::ICollection> entries = viewimports::NewCollection();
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
        if (pictureCount == 0)
            continue;
        QVL_FORWARD_FAILURE(imageList->Add(entries.Get()));
        QVL_FORWARD_FAILURE(m_cache->SetOverlayData(target, entries.Get(), key));
    }
    return qvl::STATUS_OK;
}

// Asks all overlays to draw, also those that have put an image into the list. rect holds x, y,
// width and height; null stands for the whole widget.
int CDataViewWidget::RenderOverlays(stereoout::IBasic2DRenderer* renderer, int passKind, int frame, const float rect[4])
{
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return qvl::STATUS_OK;
    const vk::RectF passRect = rect != nullptr ? vk::RectF{rect[0], rect[1], rect[2], rect[3]}
                                               : vk::RectF{0.0f, 0.0f, float(width()), float(height())};
    qvl::Ref<CDataViewContext> context = CreateRenderContext(passKind, frame, passRect);
    qvl::Ref<qvl::ICollection> overlays;
    QVL_FORWARD_FAILURE(view->GetOverlays(overlays.OutParam()));
    for (int o = 0; overlays && o < overlays->GetCount(); ++o) {
        qvl::Ref<vk::IOverlay> overlay = overlays->GetItemRef<vk::IOverlay>(o);
        if (!overlay)
            continue;
        makeCurrent();
        overlay->Draw(renderer, context.Get());
    }
    return qvl::STATUS_OK;
}

// Joins the clip rectangles into one bounding rectangle per side. Clips of (0, 0, 100, 100) and
// (50, 50, 100, 100), given as x, y, width, height, join to (0, 0, 150, 150).
void CDataViewWidget::StoreRenderedLayout(qvl::ICollection* imageList)
{
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return;
    qvl::Ref<vk::IDataViewState> state = viewrender::StateOf(view.Get());
    int option = 0;
    if (state)
        state->GetMonoOption(&option);
    qvl::Ref<qvl::ICollection> visible;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetVisibleLayers(visible.OutParam()));
    const int layers = std::min(visible ? visible->GetCount() : 0, imageList->GetCount());
    QRectF left;
    QRectF right;
    for (int l = 0; l < layers; ++l) {
        qvl::Ref<qvl::ICollection> entries = imageList->GetItemRef<qvl::ICollection>(l);
        if (!entries)
            continue;
        for (int e = 0; e < 2 && e < entries->GetCount(); ++e) {
            qvl::Ref<stereoout::ILayerRenderingData> record = entries->GetItemRef<stereoout::ILayerRenderingData>(e);
            if (!record)
                continue;
            stereoout::RectF clip{};
            QVL_ASSERT_AND_RETURN_IF_FAILED(record->GetClipRect(&clip));
            const QRectF rect(clip.x, clip.y, clip.width, clip.height);
            // Entry 1 is the second pass and goes to the right. Mono option 1 has a single pass at
            // index 0, whose rectangle counts as right too.
            QRectF& into = (option == 1 || e == 1) ? right : left;
            into = into.isNull() ? rect : into.united(rect);
        }
    }
    // Written at the end only, so a failing GetClipRect leaves the previous layout in place, while
    // an empty image list clears both to null rectangles.
    m_renderedLeft = left;
    m_renderedRight = right;
}

// Reads the times back from the frame's metadata and logs them raw, then as differences. A frame
// without metadata logs nothing.
void CDataViewWidget::LogVKFrameTimestamps(qvl::IObject* frame)
{
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(frame);
    qvl::Ref<qvl::ISimpleMap> map;
    if (container)
        container->GetMetadata(map.OutParam());
    if (!map)
        return;
    // Values are widened to long long, so the differences below cannot overflow an int. A key that
    // GetInt leaves unset reads as 0.
    auto value = [&map](const char* key) {
        int v = 0;
        map->GetInt(key, &v);
        return static_cast<long long>(v);
    };
    // These strings are lookup keys and must match letter by letter what the writers of the
    // metadata use; the last four are set in RenderDataView.
    const char* const logged[] = {"timeBeforeCaptured",
                                  "timeLeftBeforeGetFrame",
                                  "timeRightBeforeGetFrame",
                                  "timeLeftCaptured",
                                  "timeRightCaptured",
                                  "timeBothCaptured",
                                  "timeMetadataGot",
                                  "timeCaprutedStacksCreated",
                                  "timeStartProcessing",
                                  "timeBeforeRawConverting",
                                  "timeAfterRawConverting",
                                  "timeProcessingFramesInternalEnd",
                                  "timeStartProcessPipelineRenderingWorker",
                                  "timeAfterProcessPipelineRenderingWorker",
                                  "timeOnNewFrameInCVideoStreamDataViewLayer",
                                  "BeforeRenderTime",
                                  "AfterRenderTime",
                                  "BeforeSendToStereoOutTime",
                                  "AfterSendToStereoOutTime"};
    const char* const scope = "LogVKFrameTimestamps";
    for (const char* key : logged)
        SHELL_VIEW_LOG(qvl::LOG_TRACE, scope) << key << " " << value(key);
    const long long index = value("frameIndex");
    SHELL_VIEW_LOG(qvl::LOG_TRACE, scope)
        << "GetFrame times for frame " << index << ":"
        << " left = " << value("timeLeftCaptured") - value("timeLeftBeforeGetFrame")
        << ", right = " << value("timeRightCaptured") - value("timeRightBeforeGetFrame");
    const long long dt = value("AfterSendToStereoOutTime") - value("timeBeforeCaptured");
    // dt0 to dt12 follow each other without gaps and add up to dt; dt6_0 to dt6_3 split dt6 and
    // must not be added again. A dt of 200 or more gets the mark: 1000 before the capture and 1210
    // after sending give 210.
    SHELL_VIEW_LOG(qvl::LOG_TRACE, scope)
        << "Frame " << index << ": "
        << "dt0 = " << value("timeBothCaptured") - value("timeBeforeCaptured")
        << ", dt1 = " << value("timeCaprutedStacksCreated") - value("timeBothCaptured")
        << ", dt2 = " << value("timeStartProcessing") - value("timeCaprutedStacksCreated")
        << ", dt3 = " << value("timeBeforeRawConverting") - value("timeStartProcessing")
        << ", dt4 = " << value("timeAfterRawConverting") - value("timeBeforeRawConverting")
        << ", dt5 = " << value("timeProcessingFramesInternalEnd") - value("timeAfterRawConverting")
        << ", dt6_0 = " << value("timeStartProcessPipelineRenderingWorker0") - value("timeProcessingFramesInternalEnd")
        << ", dt6_1 = "
        << value("timeStartProcessPipelineRenderingWorker1") - value("timeStartProcessPipelineRenderingWorker0")
        << ", dt6_2 = "
        << value("timeStartProcessPipelineRenderingWorker2") - value("timeStartProcessPipelineRenderingWorker1")
        << ", dt6_3 = "
        << value("timeStartProcessPipelineRenderingWorker") - value("timeStartProcessPipelineRenderingWorker2")
        << ", dt6 = " << value("timeStartProcessPipelineRenderingWorker") - value("timeProcessingFramesInternalEnd")
        << ", dt7 = "
        << value("timeAfterProcessPipelineRenderingWorker") - value("timeStartProcessPipelineRenderingWorker")
        << ", dt8 = "
        << value("timeOnNewFrameInCVideoStreamDataViewLayer") - value("timeAfterProcessPipelineRenderingWorker")
        << ", dt9 = " << value("BeforeRenderTime") - value("timeOnNewFrameInCVideoStreamDataViewLayer")
        << ", dt10 = " << value("AfterRenderTime") - value("BeforeRenderTime")
        << ", dt11 = " << value("BeforeSendToStereoOutTime") - value("AfterRenderTime")
        << ", dt12 = " << value("AfterSendToStereoOutTime") - value("BeforeSendToStereoOutTime") << ", dt = " << dt
        << (dt >= 200 ? " MUCH200" : "");
    // The number after each plus sign is the step from the time printed before it, so the four
    // steps add up to dt as well.
    SHELL_VIEW_LOG(qvl::LOG_TRACE, scope)
        << "ShortLog1 for #" << index << ": "
        << "before captured = " << value("timeBeforeCaptured") << ", after captured = " << value("timeBothCaptured")
        << "(+" << value("timeBothCaptured") - value("timeBeforeCaptured") << ")"
        << ", start processing = " << value("timeStartProcessing") << "(+"
        << value("timeStartProcessing") - value("timeBothCaptured") << ")"
        << ", end processing = " << value("timeProcessingFramesInternalEnd") << "(+"
        << value("timeProcessingFramesInternalEnd") - value("timeStartProcessing") << ")"
        << ", send to render = " << value("AfterSendToStereoOutTime") << "(+"
        << value("AfterSendToStereoOutTime") - value("timeProcessingFramesInternalEnd") << ")";
}
