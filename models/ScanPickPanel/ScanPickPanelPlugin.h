// The scan section highlighter: while a tab shows a scan video beside the 3D
// model of its volume, the slice of the volume that the video's current frame
// recorded is highlighted in the model, and a connected microscope's stage
// goes back to where that frame was recorded.
#pragma once

#include <vk/server/IStageHardware.h>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IStorageHosts.h>
#include <vk/ITriModel.h>
#include <vk/IVideoDataController.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IPlugin.h>

#include <QObject>

#include <mutex>
#include <thread>

class CScanPickPanelPlugin : public QObject,
                             public vk::client::IGUIPlugin,
                             public qvl::IImportsContainer,
                             public qvl::Singleton<CScanPickPanelPlugin, vk::client::IGUIPlugin>,
                             public qvl::ImportsContainerImpl<CScanPickPanelPlugin>,
                             public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_CLASS_ID("com.velquor.grq.ScanPickPanelPlugIn/1.0")

    CScanPickPanelPlugin();
    ~CScanPickPanelPlugin() override;

    QVL_IMPLEMENT_OBJECT(CScanPickPanelPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CScanPickPanelPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    void OnDataServerActivated(qvl::NotifyData& data);
    void OnDataServerDeactivated(qvl::NotifyData& data);
    void OnViewChanged(qvl::NotifyData& data);
    void OnFrameIndexChanged(qvl::NotifyData& data);
    void OnTabDeactivated(qvl::NotifyData& data);

    int FindVideoController(vk::IVideoDataController** out);
    int FindVolumeModel(vk::ITriModel** out);
    int SetSelectedSection(int section);
    // Moves the stage to where the current frame was recorded.
    int MoveHardwareToFrame();

    // Binds a model and a video controller as a selection in a view would.
    int Bind(vk::ITriModel* model, vk::IVideoDataController* controller);
    void SetHardware(qvl::IObject* hardware);

    // The thread of the last frame change handled.
    std::thread::id LastFrameThread() const { return m_lastFrameThread; }

private:
    int ActiveTabOfSeveralViews(qvl::Ref<vk::IViewTab>* out);

    std::mutex m_sectionLock;
    qvl::WeakRef<vk::ITriModel1> m_model;
    qvl::NotifyRef<vk::IStorageHosts> m_storageHosts;
    qvl::WeakRef<qvl::IObject> m_hardware;
    qvl::NotifyRef<vk::IVideoDataController> m_controller;
    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    std::thread::id m_lastFrameThread;
};
