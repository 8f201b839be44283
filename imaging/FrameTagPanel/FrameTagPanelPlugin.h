// The frame metadata panel plug-in: while one video layer is the selected
// layer of the active view, a "Frame metadata" panel in the data dock tab
// shows the metadata of the frame that layer has on screen, refreshed on
// every frame change and on metadata changes of that frame.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IVideoData.h>
#include <vk/IVideoDataController.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>

#include <QObject>
#include <QReadWriteLock>

class MetadataWidget;

class CFrameTagPanelPlugin : public QObject,
                             public vk::client::IGUIPlugin,
                             public qvl::IImportsContainer,
                             public qvl::Singleton<CFrameTagPanelPlugin, vk::client::IGUIPlugin>,
                             public qvl::ImportsContainerImpl<CFrameTagPanelPlugin>,
                             public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_CLASS_ID("com.velquor.vk.CFrameTagPanelPlugin/1.0")

    CFrameTagPanelPlugin();
    ~CFrameTagPanelPlugin() override;

    QVL_IMPLEMENT_OBJECT(CFrameTagPanelPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CFrameTagPanelPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    void OnViewLayerSelected(qvl::NotifyData& data);
    void OnNewVideoFrame(qvl::NotifyData& data);
    void OnFrameMetadataChanged(qvl::NotifyData& data);

    // The widget of the panel shown now, if any.
    MetadataWidget* Widget() const;
    // Whether a layer is followed (its frame changes reach the plug-in).
    bool FollowsLayer() const { return m_videoStream.GetConnectionCount() > 0 && m_videoStream; }

private:
    void ShowPanel();
    void RemovePanel();
    void Unbind();
    void RefreshFrame();

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyWeakRef<vk::IVideoStream> m_videoStream;
    qvl::NotifyWeakRef<vk::IVideoData7> m_videoData;
    qvl::WeakRef<vk::IVideoDataController1> m_videoController;
    qvl::Ref<vk::IPanelDialog> m_panelDialog;
    mutable QReadWriteLock m_widgetLock;
    MetadataWidget* m_metadataWidget = nullptr;
};
