// The levels panel plug-in: follows the layer selected in the active view
// and, while that layer shows an image, a stereo image or rendered frames,
// keeps one "Histogram" panel for it in the data dock tab.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>

#include <QObject>

// The Qt cast by name answers the plug-in's parts by the names its readers know
// them by; the reference count and events underneath are no part it answers.
using IGUIPlugin = vk::client::IGUIPlugin;

class CLevelsPanelPlugin : public QObject,
                           public IGUIPlugin,
                           public qvl::IImportsContainer,
                           public qvl::Singleton<CLevelsPanelPlugin, IGUIPlugin>,
                           public qvl::ImportsContainerImpl<CLevelsPanelPlugin>
#ifndef Q_MOC_RUN
    ,
                           public qvl::ObjectImpl
#endif
{
    Q_OBJECT
public:
    QVL_CLASS_ID("com.velquor.vk.CLevelsPanelPlugin/1.0")

    CLevelsPanelPlugin();
    ~CLevelsPanelPlugin() override;

    QVL_IMPLEMENT_OBJECT(CLevelsPanelPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CLevelsPanelPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    void OnViewLayerSelected(qvl::NotifyData& data);

private:
    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::Ref<vk::IPanelDialog> m_panel;
};
