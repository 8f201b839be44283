// The headset panel: an "Oculus Rift" panel with one button that starts and
// stops the headset output, and a follower of the layer selection that
// hands each new frame of the selected video layer to the headset while it
// is enabled.
#pragma once

#include "HeadsetPicture.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IVideoData.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>
#include <vk/oculus/IHeadsetFeed.h>
#include <vk/server/IFramePile.h>

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class COculusPlugin : public QObject,
                      public vk::client::IGUIPlugin,
                      public qvl::IImportsContainer,
                      public qvl::Singleton<COculusPlugin, vk::client::IGUIPlugin>,
                      public qvl::ImportsContainerImpl<COculusPlugin>,
                      public qvl::ObjectImpl {
    Q_OBJECT
public:
    COculusPlugin() = default;
    ~COculusPlugin() override;

    QVL_IMPLEMENT_OBJECT(COculusPlugin)
    QVL_IMPLEMENT_IMPORTS_STORAGE(COculusPlugin)
    int QueryInterface(const char* id, void** out) override;
    int OnImportsLoaded() override { return 0; }
    int OnShutdown() override { return 0; }

    int Initialize() override;
    int Uninitialize() override;

    void OnViewLayerSelected(qvl::NotifyData& data);
    void OnFrameChanged(qvl::NotifyData& data);
    // The frame source's current frame to the headset, while it is enabled.
    void FeedCurrentFrame();
    // Hands one frame to the headset; a frame it cannot show is skipped with a
    // check line.
    void FeedFrame(vk::server::IConstFramePile* frame);

    bool Enabled() const { return m_enabled; }
    QPushButton* Button() const { return m_button; }
    bool FollowsLayer() const { return static_cast<bool>(m_frameSource); }

public slots:
    void OnEnableOculusClicked();

private:
    void BuildPanel();
    qvl::Ref<vk::oculus::IHeadsetFeed> Headset() const { return GetImport<vk::oculus::IHeadsetFeed>("HeadsetFeed"); }

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyWeakRef<vk::IVideoStream> m_frameSource;
    qvl::Ref<vk::IPanelDialog> m_panelItem;
    QPointer<QWidget> m_widget;
    QPointer<QPushButton> m_button;
    bool m_enabled = false;
};
