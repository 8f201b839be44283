// The comparison GUI plug-in: follows the active view, and while exactly two
// 3D-model layers are selected there shows the comparison panel and keeps the
// objects of one comparison (guards, scale, processor, instrument, overlay).
#pragma once

#include "CompareProcessor.h"
#include "Comparison3DWidget.h"
#include "DifferenceInstrument.h"
#include "DistanceScaleOverlay.h"
#include "LayerStateGuard.h"
#include "VisualScale.h"

#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IDataView.h>
#include <vk/client/IPlugin.h>

#include <QObject>
#include <QPointer>

class QAction;
class QActionGroup;
class QMenu;

namespace meshdiff {

class CMeshDiff : public QObject,
                  public vk::client::IGUIPlugin,
                  public qvl::IImportsContainer,
                  public qvl::Singleton<CMeshDiff, vk::client::IGUIPlugin>,
                  public qvl::ImportsContainerImpl<CMeshDiff>,
                  public qvl::ConfigurableImpl<CMeshDiff>,
                  public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_CLASS_ID("com.velquor.vk.CMeshDiff/1.0")
    CMeshDiff();
    virtual ~CMeshDiff();
    QVL_IMPLEMENT_OBJECT(CMeshDiff)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CMeshDiff)

    // Answers the GUI plug-in and its imports only: the configuration part
    // stays out of the component manager's reach, so the plug-in receives
    // no configuration.
    int QueryInterface(const char* id, void** out) override;
    int Initialize() override { return InitializeAppGUI(); }
    int Uninitialize() override;

    int InitializeAppGUI();
    void OnStartComparison();
    Comparison3DWidget* Panel() const { return m_panel.data(); }
    IVisualScale* Scale() const { return m_scale.Get(); }
    CModelDifferenceInstrument* Instrument() const { return m_instrument.Get(); }

private slots:
    void OnInterchangeModels();
    void OnChangeColorScale(int table);
    void OnChangedSensitivity(double value);
    void OnResetScale();
    void OnChangeScaleMode();

private:
    void OnViewActivated(qvl::NotifyData& data);
    void OnLayersSelected(qvl::NotifyData& data);
    void UpdateGUI();
    bool CanCompare(qvl::ICollection* layers);
    void BuildGUI(qvl::ICollection* layers);
    void ConnectPanel();
    void BuildScaleMenu();
    int InterchangeLayers();
    void ReleaseComparison();
    void RemoveScaleOverlay();
    void ReleasePanel();
    void ReleaseMenuAndPanel();
    // A fresh calculator from the calculator factory; empty, after the check
    // line of the step that failed (no factory, no object, no calculator).
    void NewCalculator(qvl::Ref<InclusionScan::IPolyhedronMetricCalculator>& calculator);

    qvl::NotifyWeakRef<vk::IViewTabsArea> m_tabsArea;
    qvl::NotifyWeakRef<vk::IDataView12> m_activeView;
    qvl::Ref<vk::IPanelDialog> m_panelHandle;
    bool m_comparisonStarted = false;
    QPointer<Comparison3DWidget> m_panel;
    qvl::Ref<C3DLayerStateGuard> m_referenceGuard;
    qvl::Ref<C3DLayerStateGuard> m_comparedGuard;
    qvl::Ref<CModelDifferenceInstrument> m_instrument;
    qvl::Ref<IVisualScale> m_scale;
    qvl::Ref<CCompareProcessor> m_processor;
    qvl::Ref<DistanceScaleOverlay> m_overlay;
    qvl::WeakRef<vk::IDataView12> m_overlayView;
    bool m_menuBuilt = false;
    QPointer<QMenu> m_menu;
    QPointer<QActionGroup> m_alignGroup;
    QPointer<QAction> m_actions[5];
    // A comparison is running; selection changes wait for its end.
    bool m_comparing = false;
    bool m_updatePending = false;
};

}  // namespace meshdiff
