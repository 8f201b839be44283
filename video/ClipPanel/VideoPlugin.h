// The video GUI plug-in: follows the active data view, chooses the one video
// layer the controls act on, and builds the "Video" tool bar of the active
// tab and the "Video Play" and "Video Source" panels for it, anew each time
// that choice may have changed. It also hands the layer to the video mouse
// navigation instrument. Nothing here plays video.
#pragma once

#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>
#include <vk/client/IPlugin.h>
#include <vk/client/IToolbar.h>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>

#include <QPointer>

class QMenu;
class SettingsWidgetQT;
class VideoPlayWidget;
class CVideoPlayToolbar;

class CVideoPlugin : public vk::client::IGUIPlugin,
                     public qvl::IImportsContainer,
                     public qvl::Singleton<CVideoPlugin, vk::client::IGUIPlugin>,
                     public qvl::ImportsContainerImpl<CVideoPlugin>,
                     public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CVideoPlugin)
    QVL_CLASS_ID("com.velquor.vk.CVideoPlugin/2.0")
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // The main window's "Video" menu, made when missing (created tells); null
    // without a main window or menu bar.
    static QMenu* GetVideoMenu(bool* created);

    // The controls of the moment, for the tests; null when there are none.
    VideoPlayWidget* PlayPanel() const;
    SettingsWidgetQT* SourcePanel() const;
    CVideoPlayToolbar* Toolbar() const;

private:
    static qvl::Ref<vk::IApplication> Application() { return GetImport<vk::IApplication>("Application"); }
    void OnViewActivated(qvl::NotifyData& data);
    void OnLayersChanged(qvl::NotifyData& data);
    void UpdateControls();
    void RemoveControls();

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyWeakRef<vk::IDataView2> m_activeView;
    qvl::Ref<vk::IPanelDialog> m_sourcePanel;
    qvl::Ref<vk::IPanelDialog> m_playPanel;
    qvl::Ref<vk::IToolbar> m_toolbar;
    QPointer<VideoPlayWidget> m_playWidget;
    QPointer<SettingsWidgetQT> m_sourceWidget;
    QPointer<CVideoPlayToolbar> m_toolbarWidget;
};
