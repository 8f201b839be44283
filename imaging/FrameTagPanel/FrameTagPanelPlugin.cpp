/*
 * Keeps one metadata panel in step with the video layer selected in the tabs area. Initialize
 * connects to the area's selection event. Each selection drops the old panel, and for a video
 * layer it binds the stream, the data and the controller, adds a new panel and fills it. Frame and
 * metadata events then end in RefreshFrame, which hands the current frame's metadata to the
 * widget. The lock guards the dialog and widget members and must not be held during calls that can
 * come back here.
 */
#include "FrameTagPanelPlugin.h"

#include "MetadataWidget.h"

#include <qvl/interfaces/IVariant.h>
#include <vk/client/ApplicationParts.h>
#include <vk/IData.h>
#include <vk/IMetadataContainer.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IVideoDataViewLayer.h>

namespace {

const char* const kDataDockTab = "com.velquor.vk.client.tabs.data/1.0";
const char* const kPanelId = "com.velquor.vk.client.panel.framemetadata/1.0";
const int kPanelOrder = 100;
// The check lines name the plug-in's source as they always have.
const char* const kFile = "FrameTagPanelPlugin";

}  // namespace

CFrameTagPanelPlugin::CFrameTagPanelPlugin() = default;

CFrameTagPanelPlugin::~CFrameTagPanelPlugin()
{
    m_panelDialog.Reset();
    Unbind();
    m_tabsArea = nullptr;
}

int CFrameTagPanelPlugin::QueryInterface(const char* id, void** out)
{
    // Both base ids answer with the IGUIPlugin part, so a caller gets the same pointer whichever
    // of the two it asks for.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this)});
}

int CFrameTagPanelPlugin::Initialize()
{
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(GetImport<vk::IApplication>("Application").Get()).Get();
    // The number is part of the logged text, which a test matches as "[FrameTagPanelPlugin:42]",
    // so it stays 42 when lines move.
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea, kFile, 42);
    m_tabsArea.Connect<vk::IViewTabsArea2>(&vk::IViewTabsArea2::ViewLayerSelected, this,
                                           &CFrameTagPanelPlugin::OnViewLayerSelected, qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

// Also has to work when Initialize failed or never ran: the test fixture calls it with no tabs
// area set.
int CFrameTagPanelPlugin::Uninitialize()
{
    RemovePanel();
    m_tabsArea.ReleaseConnections();
    m_tabsArea = nullptr;
    Unbind();
    return qvl::STATUS_OK;
}

// The lock covers only the read of the pointer. The next selection removes the panel, so callers
// should fetch the widget anew instead of keeping it.
MetadataWidget* CFrameTagPanelPlugin::Widget() const
{
    QReadLocker lock(&m_widgetLock);
    return m_metadataWidget;
}

void CFrameTagPanelPlugin::Unbind()
{
    m_videoStream = nullptr;
    m_videoData = nullptr;
    m_videoController = nullptr;
}

void CFrameTagPanelPlugin::OnViewLayerSelected(qvl::NotifyData& notification)
{
    // Comes before the checks, so a selection without a video layer also takes the old panel away.
    RemovePanel();
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(notification.argument);
    qvl::Ref<qvl::IObject> sender, layerObject;
    if (message) {
        message->GetSender(sender.OutParam());
        message->GetLayer(layerObject.OutParam());
    }
    qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(layerObject.Get());
    // No single video layer is selected: the layer followed so far stays
    // followed, with no panel to fill.
    if (!sender || !stream)
        return;

    if (stream.Get() != m_videoStream.Get())
        m_videoStream = stream.Get();
    // Selecting the followed layer again finds its connection in place, so one frame event still
    // leads to one refresh.
    if (m_videoStream.GetConnectionCount() == 0)
        m_videoStream.Connect<vk::IVideoStream>(&vk::IVideoStream::FrameChangedEvent, this,
                                                &CFrameTagPanelPlugin::OnNewVideoFrame, qvl::DELIVERY_OWNER_THREAD);

    qvl::Ref<vk::IData> data;
    if (qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(layerObject.Get()))
        layer->GetData(data.OutParam());
    qvl::Ref<vk::IVideoData7> video = qvl::QueryRef<vk::IVideoData7>(data.Get());
    m_videoData = video.Get();

    // Video data is optional: a plain stream gets its panel without it. Once there is video data,
    // though, a missing video layer or controller returns before ShowPanel.
    if (video) {
        qvl::Ref<vk::IVideoDataViewLayer1> videoLayer = qvl::QueryRef<vk::IVideoDataViewLayer1>(layerObject.Get());
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(videoLayer, kFile, 103);
        qvl::Ref<qvl::IObject> controllerObject;
        videoLayer->GetController(controllerObject.OutParam());
        qvl::Ref<vk::IVideoDataController1> controller =
            qvl::QueryRef<vk::IVideoDataController1>(controllerObject.Get());
        QVL_ASSERT_AND_RETURN_IF_NULL_AT(controller, kFile, 107);
        if (controller.Get() != m_videoController.Get())
            m_videoController = controller.Get();
        if (m_videoData.GetConnectionCount() == 0)
            m_videoData.Connect<vk::IVideoData7>(&vk::IVideoData7::FrameMetadataChangedEvent, this,
                                                 &CFrameTagPanelPlugin::OnFrameMetadataChanged,
                                                 qvl::DELIVERY_OWNER_THREAD);
    } else {
        m_videoController = nullptr;
    }
    // The panel has to exist before the refresh; the other way round it would stay empty until the
    // next frame event.
    ShowPanel();
    RefreshFrame();
}

void CFrameTagPanelPlugin::ShowPanel()
{
    qvl::Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    qvl::Ref<vk::IAccordion> accordion;
    if (application)
        application->GetAccordion(kDataDockTab, accordion.OutParam());
    if (!accordion)
        return;

    // The accordion and the dialog it lets go of may call back into this
    // plug-in (an event delivered at once reads the panel): neither is
    // called while the lock is held, which only guards the two members.
    RemovePanel();
    // Kept in a local until the accordion has taken it. A refresh that arrives during AddDialog
    // finds m_metadataWidget null and skips it; the refresh after ShowPanel fills the panel.
    auto* widget = new MetadataWidget;
    widget->setObjectName("FrameMetadata");
    qvl::Ref<vk::IPanelDialog> dialog;
    accordion->AddDialog("Frame metadata", kPanelId, kPanelOrder, widget, true, dialog.OutParam());
    // A widget that no accordion took has no owner and is shown nowhere.
    if (!dialog) {
        delete widget;
        widget = nullptr;
    }
    QWriteLocker lock(&m_widgetLock);
    m_panelDialog = dialog;
    m_metadataWidget = widget;
}

void CFrameTagPanelPlugin::RemovePanel()
{
    // Declared outside the locked block so that the last reference goes after the unlock. The lock
    // is not recursive, so a refresh started by the dialog's release would otherwise wait for
    // itself.
    qvl::Ref<vk::IPanelDialog> dialog;
    {
        QWriteLocker lock(&m_widgetLock);
        dialog.Swap(m_panelDialog);
        m_metadataWidget = nullptr;
    }
}

void CFrameTagPanelPlugin::OnNewVideoFrame(qvl::NotifyData&) { RefreshFrame(); }

void CFrameTagPanelPlugin::RefreshFrame()
{
    // Refreshes caused by a selection or a metadata change are timed under this handler's name
    // too.
    qvl::internal::HPFTimer<CFrameTagPanelPlugin> timer("CFrameTagPanelPlugin::OnNewVideoFrame");
    qvl::Ref<vk::IVideoStream> stream = m_videoStream.Lock();
    if (!stream)
        return;
    qvl::Ref<vk::server::IConstFramePile> frame;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(stream->GetCurrentFrame(frame.OutParam()), kFile, 155);
    // A null frame or one without metadata ends here, before the widget is touched, so the rows of
    // the last frame stay.
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(frame.Get());
    if (!container)
        return;
    // Held while the widget is filled, so that RemovePanel on another thread waits until the call
    // is done.
    QReadLocker lock(&m_widgetLock);
    if (m_metadataWidget)
        m_metadataWidget->SetMetadataContainer(container.Get());
}

void CFrameTagPanelPlugin::OnFrameMetadataChanged(qvl::NotifyData& notification)
{
    qvl::Ref<vk::IVideoDataController1> controller = m_videoController.Lock();
    if (!controller)
        return;
    qvl::Ref<qvl::IVariant> index = qvl::QueryRef<qvl::IVariant>(notification.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(index, kFile, 133);
    int frame = -1;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(index->GetInt(&frame), kFile, 135);
    // Changes to other frames are ignored: with frame 5 on screen, a notice for frame 7 does
    // nothing.
    if (frame == controller->GetFrameIndex())
        RefreshFrame();
}
