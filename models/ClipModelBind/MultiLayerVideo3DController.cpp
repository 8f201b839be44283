/*
 * Reads the stereo pose from the metadata of the current movie frame and writes it as cameras into
 * the linked model layers. SetSources binds the backdrop and the models and connects the
 * notifications; frame changes, metadata changes and changes in a model layer all lead to
 * ApplyRecordedMotion, which starts afresh from the current frame. The sources are held weakly and
 * locked for each use, so a vanished stream simply ends the pass. The m_applying flag is shared by
 * all these paths and keeps a pass from starting inside another.
 */
#include "MultiLayerVideo3DController.h"

#include "FrameStereoTransform.h"

#include <qvl/Result.h>
#include <qvl/ScopeGuard.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/IMetadataContainer.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IVideoDataViewLayer.h>
#include <vk/server/IFramePile.h>

#include <osg/Matrixd>

#include <algorithm>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "CMultiLayerVideo3DController";
}  // namespace

namespace clipmodelbind {

namespace {

// A setting read from a layer; a failed read is reported and counts as false.
bool ReadSetting(int result, bool value)
{
    QVL_RETURN_FALSE_IF_FAILED_AT(result, kCheckSource, __LINE__);
    return value;
}

}  // namespace

CMultiLayerVideo3DController::~CMultiLayerVideo3DController()
{
    // Driven mode is switched off first, because DropSources empties the list through which the
    // layers are reached.
    SetLayersMotionDriven(0);
    DropSources();
}

void CMultiLayerVideo3DController::DropSources()
{
    m_videoDataController = nullptr;
    m_videoData = nullptr;
    m_videoStream1 = nullptr;
    m_videoStream = nullptr;
    m_modelLayers.clear();
}

int CMultiLayerVideo3DController::SetSources(vk::IVideoStream* videoStream,
                                             const std::vector<qvl::Ref<qvl::IObject>>& models)
{
    // Rebinding the same layer must not leave its old connections behind.
    m_videoDataController.ReleaseConnections();
    m_videoData.ReleaseConnections();
    m_videoStream1.ReleaseConnections();
    m_videoStream.ReleaseConnections();
    m_videoStream = videoStream;
    // This stays empty for a backdrop without IVideoStream1. Such a source gets no frame
    // subscription below, yet its pose is still applied at the end of this method.
    m_videoStream1 = qvl::QueryRef<vk::IVideoStream1>(videoStream).Get();
    m_modelLayers.clear();
    for (const qvl::Ref<qvl::IObject>& model : models) {
        qvl::NotifyRef<vk::I3DModelDataViewLayer2> entry(qvl::QueryRef<vk::I3DModelDataViewLayer2>(model.Get()).Get());
        if (!entry)
            continue;
        // When a model layer changes its own transforms or viewport, the recorded pose is written
        // again, so the movie keeps the upper hand.
        entry.Connect<vk::I3DModelDataViewLayer2>(&vk::I3DModelDataViewLayer2::TransformsChanged, this,
                                                  &CMultiLayerVideo3DController::OnModelLayerChanged);
        entry.Connect<vk::I3DModelDataViewLayer2>(&vk::I3DModelDataViewLayer2::ViewportChanged, this,
                                                  &CMultiLayerVideo3DController::OnModelLayerChanged);
        m_modelLayers.push_back(std::move(entry));
    }
    SetLayersMotionDriven(1);
    m_videoData = nullptr;
    m_videoDataController = nullptr;
    if (qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(videoStream)) {
        qvl::Ref<vk::IData> data;
        if (layer->GetData(data.OutParam()) >= 0)
            m_videoData = qvl::QueryRef<vk::IVideoData7>(data.Get()).Get();
    }
    // Video data demands a layer with a controller, and the method fails without one. A source
    // without video data skips this block and relies on the stream's own frame event.
    if (m_videoData) {
        qvl::Ref<vk::IVideoDataViewLayer1> videoLayer = qvl::QueryRef<vk::IVideoDataViewLayer1>(videoStream);
        QVL_RETURN_FAIL_IF_NULL_AT(videoLayer, kCheckSource, __LINE__);
        qvl::Ref<qvl::IObject> controller;
        videoLayer->GetController(controller.OutParam());
        qvl::Ref<vk::IVideoDataController> videoController = qvl::QueryRef<vk::IVideoDataController>(controller.Get());
        QVL_RETURN_FAIL_IF_NULL_AT(videoController, kCheckSource, __LINE__);
        m_videoDataController = videoController.Get();
        m_videoData.Connect<vk::IVideoData7>(&vk::IVideoData7::FrameMetadataChangedEvent, this,
                                             &CMultiLayerVideo3DController::OnFrameMetadataChanged,
                                             qvl::DELIVERY_OWNER_THREAD);
    }
    // Only one source of frame changes is connected, the controller if there is one, so that a
    // frame step does not trigger two passes.
    if (m_videoStream1) {
        // The frame index changes on the player's thread while a movie plays;
        // the model layers belong to the GUI thread, so the pose follows there.
        if (m_videoDataController)
            m_videoDataController.Connect<vk::IVideoDataController>(&vk::IVideoDataController::FrameIndexChangedEvent,
                                                                    this, &CMultiLayerVideo3DController::OnFrameChanged,
                                                                    qvl::DELIVERY_OWNER_THREAD);
        else
            m_videoStream1.Connect<vk::IVideoStream>(&vk::IVideoStream::FrameChangedEvent, this,
                                                     &CMultiLayerVideo3DController::OnFrameChanged,
                                                     qvl::DELIVERY_OWNER_THREAD);
    }
    // The notifications report later changes only, so the frame already on show needs this first
    // pass.
    ApplyRecordedMotion();
    return qvl::STATUS_OK;
}

void CMultiLayerVideo3DController::SetLayersMotionDriven(int value)
{
    // Layers that do not offer I3DModelDataViewLayer5 have no driven mode to set and are passed
    // over; they can still receive poses.
    for (auto& entry : m_modelLayers)
        if (qvl::Ref<vk::I3DModelDataViewLayer5> layer = qvl::QueryRef<vk::I3DModelDataViewLayer5>(entry.Get()))
            layer->SetDrivenMode(value);
}

void CMultiLayerVideo3DController::OnFrameMetadataChanged(qvl::NotifyData& data)
{
    qvl::Ref<vk::IVideoDataController> controller = m_videoDataController.Lock();
    if (!controller)
        return;
    qvl::Ref<qvl::IVariant> index = qvl::QueryRef<qvl::IVariant>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(index, kCheckSource, __LINE__);
    int frame = 0;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(index->GetInt(&frame), kCheckSource, __LINE__);
    // The argument carries the index of the frame whose metadata changed. With frame 40 on show, a
    // change to frame 12 is ignored, while one to frame 40 is applied at once.
    if (frame == controller->GetFrameIndex())
        ApplyRecordedMotion();
}

void CMultiLayerVideo3DController::ApplyRecordedMotion()
{
    // A layer that answers the camera writes below with TransformsChanged or ViewportChanged would
    // come straight back here through OnModelLayerChanged; the flag ends that loop. The guard
    // clears it on the early returns as well.
    if (m_applying)
        return;
    m_applying = true;
    qvl::ScopeGuard done([this] { m_applying = false; });
    qvl::Ref<vk::IVideoStream> stream = m_videoStream.Lock();
    if (!stream)
        return;
    qvl::Ref<vk::server::IConstFramePile> frame;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(stream->GetCurrentFrame(frame.OutParam()), kCheckSource, __LINE__);
    if (!frame)
        return;
    // An empty pile is reported, unlike a missing frame, which is passed over quietly. The check
    // also makes index 0 valid for GetConstImage below.
    QVL_ASSERT_AND_RETURN_IF_AT(frame->GetCount() == 0, kCheckSource, __LINE__);
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(frame.Get());
    qvl::Ref<qvl::ISimpleMap> metadata;
    // A frame without metadata is a normal case: the models keep the cameras they have.
    if (!container || container->GetMetadata(metadata.OutParam()) < 0 || !metadata)
        return;
    StereoTransform pose;
    const osg::Matrixd identity;
    // Both matrices start as the identity, sixteen values each, so the pose holds defined numbers
    // before the reader fills it.
    std::copy(identity.ptr(), identity.ptr() + 16, pose.Left);
    std::copy(identity.ptr(), identity.ptr() + 16, pose.Right);
    if (ReadStereoTransform(metadata.Get(), &pose) < 0)
        return;
    qvl::Ref<qvl::IConstImage> image = frame->GetConstImage(0);
    // Without an image the view size passed to the layers is 0 by 0, but the cameras are still
    // written.
    const int width = image ? image->GetWidth() : 0;
    const int height = image ? image->GetHeight() : 0;
    const osg::Matrixd left(pose.Left), right(pose.Right);
    const osg::Matrixd projection = osg::Matrixd::ortho(-1, 1, -1, 1, -1000, 1000);
    for (auto& entry : m_modelLayers) {
        qvl::Ref<vk::I3DModelDataViewLayer4> layer = qvl::QueryRef<vk::I3DModelDataViewLayer4>(entry.Get());
        if (!layer)
            continue;
        bool locked = false, redrawOnly = false;
        // The getter has its own statement because C++ does not fix the order in which arguments
        // are evaluated: inside the ReadSetting call, the flag could be copied before the getter
        // had filled it.
        const int lockRead = layer->GetUpdatesLocked(&locked);
        locked = ReadSetting(lockRead, locked);
        const int redrawRead = layer->GetUpdatedOnly(&redrawOnly);
        redrawOnly = ReadSetting(redrawRead, redrawOnly);
        // Redraw-only goes on before the lock, so that it already holds when the collected changes
        // are released.
        layer->SetUpdatedOnly(true);
        layer->SetUpdatesLocked(true);
        {
            // Unlocking first lets the layer apply the seven values once, as
            // a repaint only, while redraw-only is still in force.
            qvl::ScopeGuard restore([&] {
                // The saved values are put back rather than plain false. If the layer was locked
                // by someone else before the pass, it stays locked, and the new cameras wait for
                // that owner to unlock it.
                layer->SetUpdatesLocked(locked);
                layer->SetUpdatedOnly(redrawOnly);
            });
            layer->SetViewSize(width, height);
            // The left eye's pose also serves as the main camera; only the right eye gets a
            // different view matrix.
            layer->SetMainCameraMatrix(left.ptr());
            layer->SetMainCameraProjMatrix(projection.ptr());
            layer->SetManualLeftCameraMatrix(left.ptr());
            layer->SetManualLeftCameraProjMatrix(projection.ptr());
            layer->SetManualRightCameraMatrix(right.ptr());
            layer->SetManualRightCameraProjMatrix(projection.ptr());
        }
    }
}

}  // namespace clipmodelbind
