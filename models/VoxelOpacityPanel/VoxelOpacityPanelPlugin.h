// The volume opacity panel: while the selected layer of the active view is a
// 3D model carrying a scan volume, the "Volume Control" panel lets the
// operator choose what the view's trackball turns about and shape the
// volume's opacity curve, which the volume's own ray-casting technique uses.
#pragma once

#include "VolumeLevels.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IData.h>
#include <vk/ITriModel.h>
#include <vk/client/I3DSpaceGenerator.h>
#include <vk/client/IView3DSpaceGenerator.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>

namespace osgVolume {
class Property;
}

class CVoxelOpacityPanelPlugin : public QObject,
                                 public vk::client::IGUIPlugin,
                                 public qvl::IImportsContainer,
                                 public qvl::Singleton<CVoxelOpacityPanelPlugin, vk::client::IGUIPlugin>,
                                 public qvl::ImportsContainerImpl<CVoxelOpacityPanelPlugin>,
                                 public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_CLASS_ID("com.velquor.grq.VoxelOpacityPanelPlugIn/1.0")

    CVoxelOpacityPanelPlugin();
    ~CVoxelOpacityPanelPlugin() override;

    QVL_IMPLEMENT_OBJECT(CVoxelOpacityPanelPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CVoxelOpacityPanelPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    void OnViewLayerSelected(qvl::NotifyData& data);
    void OnControllerUpdated(qvl::NotifyData& data);
    void OnTrackballModeChanged(qvl::NotifyData& data);

    // Binds the layer's model when it carries a volume, installs the alpha
    // technique and builds the panel; what a selection of the layer does.
    int SelectLayer(qvl::IObject* layer, vk::IData* data, qvl::IObject* view);
    int SetTrackballTarget(bool volume);
    int UpdateVolumeAlpha();
    int ReadVolumeAlphaLevels(osgVolume::Property* property);
    void OnLevelChanged(int row, int position);

    voxelopacity::VolumeLevels Levels() const;
    QWidget* PanelWidget() const { return m_panelWidget.data(); }

private:
    void BuildGUI();
    void DropPanel();
    void UnbindModel();
    std::atomic<double>& LevelOf(int row);

    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    qvl::NotifyWeakRef<vk::IView3DSpaceGenerator> m_spaceGenerator;
    qvl::NotifyWeakRef<vk::I3DModelDataViewLayer2> m_modelLayer;
    qvl::NotifyWeakRef<vk::I3DSpaceTrackballViewController> m_trackballController;
    qvl::WeakRef<vk::ITriModel1> m_model;
    int m_lutSize = 100;
    std::atomic<double> m_shadowsShift{0.0};
    std::atomic<double> m_midtonesShift{0.0};
    std::atomic<double> m_highlightsShift{0.0};
    std::atomic<double> m_offset{0.0};
    QPointer<QWidget> m_panelWidget;
    qvl::Ref<vk::IPanelDialog> m_panel;
};
