// The stone view presets plug-in: it follows the active data view and, while
// the view shows a stone and one layer is selected, offers the "Stone view
// presets" panel for the current stone. A preset picked there is applied to
// the stone in that view and remembered in the view's user data for that
// model. It is also the view builder of stone models.
#pragma once

#include "StonePresetData.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewBuilder.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IDataView.h>
#include <vk/client/IPlugin.h>

#include <QObject>
#include <QPointer>

class StoneViewPresets;

class CStoneViewPresetsPlugin : public QObject,
                                public vk::client::IGUIPlugin,
                                public vk::IViewBuilder,
                                public qvl::IImportsContainer,
                                public qvl::Singleton<CStoneViewPresetsPlugin, vk::client::IGUIPlugin>,
                                public qvl::ImportsContainerImpl<CStoneViewPresetsPlugin>,
                                public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_CLASS_ID("com.velquor.vk.CStoneViewPresetsPlugin/1.0")
    // Where a view keeps its presets in its user data.
    static std::string PresetsKey();

    CStoneViewPresetsPlugin();
    ~CStoneViewPresetsPlugin() override;

    QVL_IMPLEMENT_OBJECT(CStoneViewPresetsPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CStoneViewPresetsPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    int CanBuildViewForData(vk::IData* data, bool* out) override;
    int BuildViewForData(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataView* view) override;

    void OnViewActivated(qvl::NotifyData& data);
    void OnViewOperationStarting(qvl::NotifyData& data);
    void OnViewOperationDone(qvl::NotifyData& data);
    void OnLayersChanged(qvl::NotifyData& data);
    void OnLayersLockedChanged(qvl::NotifyData& data);

    void UpdatePresetsPanel();
    void UpdatePanelEnabled();
    // 102 with the preset, 101 when none is stored, -1 on failure.
    int GetStoredPreset(int* out);
    int StorePreset(int preset);
    int RemoveStalePresets();
    int ApplyPresetToView(int preset, vk::ITriModel* model, vk::IDataView2* view);
    int ApplyPreset(int preset);

    // What the plug-in shows now, for those who look at it from outside.
    StoneViewPresets* Widget() const;
    vk::ITriModel* CurrentModel() const { return m_model.Get(); }

public slots:
    void OnPresetChanged(stoneview::Preset preset);

private:
    int DestroyGUI();
    int BuildGUI();
    // The container's answer for the view's presets, and the presets when it
    // found them. Fails, with its own line, only for a view without user
    // data or a stored value that is no preset list, so that the callers
    // report an unexpected answer themselves.
    int ReadPresets(vk::IDataView2* view, int* answer, qvl::Ref<stoneview::CStonePresetDataVector>* out);

    qvl::NotifyRef<vk::IViewTabsArea3> m_tabsArea;
    qvl::Ref<vk::IPanelDialog> m_panel;
    QPointer<StoneViewPresets> m_widget;
    qvl::WeakRef<vk::ITriModel> m_model;
    qvl::NotifyWeakRef<vk::IDataView2> m_view;
    bool m_applying = false;
    bool m_viewOperation = false;
};
