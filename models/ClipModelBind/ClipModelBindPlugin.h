// Where the shell's calls enter the video-to-model linker: every data view
// gets its own 3D space linker, and the "3D Navigation" panel and the
// trackball instrument follow the linker of the active view.
#pragma once

#include "3DSpaceNavigationSettings.h"
#include "Layers3DSpaceLinker.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/I3DSpaceGenerator.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IDataView.h>
#include <vk/client/IPlugin.h>

#include <QObject>
#include <QPointer>

namespace clipmodelbind {

class CClipModelBindPlugin : public QObject,
                             public vk::client::IGUIPlugin,
                             public vk::I3DSpaceGenerator,
                             public qvl::IImportsContainer,
                             public qvl::Singleton<CClipModelBindPlugin, vk::client::IGUIPlugin>,
                             public qvl::ImportsContainerImpl<CClipModelBindPlugin>,
                             public qvl::ObjectImpl {
public:
    static constexpr const char* ClassId = "com.velquor.vk.CClipModelBindPlugin/1.0";
    // The key of a view's linker in the view's user data.
    static const char* LinkerKey();

    ~CClipModelBindPlugin() override;
    QVL_IMPLEMENT_OBJECT(CClipModelBindPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CClipModelBindPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;
    int GetViewSpaceGenerator(qvl::IObject* view, qvl::IObject** out) override;

    static qvl::Ref<vk::IView3DSpaceGenerator> FindLinker(qvl::IObject* view);
    // Gives the view a new linker, replacing any earlier one.
    static void AddLinker(qvl::IObject* view);
    C3DSpaceNavigationSettings* Panel() const { return m_panel.data(); }

    void OnViewAdded(qvl::NotifyData& data) { AddLinker(data.argument); }
    void OnViewActivated(qvl::NotifyData& data);
    void OnViewCopied(qvl::NotifyData& data) { RelinkTransferredViews(data.argument, false); }
    void OnViewMoved(qvl::NotifyData& data) { RelinkTransferredViews(data.argument, false); }
    void OnViewSwapped(qvl::NotifyData& data) { RelinkTransferredViews(data.argument, true); }
    void OnLayersLockedChanged(qvl::NotifyData&) { UpdateLayersLocked(); }
    void OnControllerUpdated(qvl::NotifyData&) { UpdateFromActiveView(); }

private:
    void UpdateFromActiveView();
    int BuildNavigationPanel(vk::I3DSpaceTrackballViewController* controller);
    void RemoveNavigationPanel();
    void UpdateLayersLocked();
    void RelinkTransferredViews(qvl::IObject* argument, bool swap);
    // The active view's trackball at the moment of a panel request.
    qvl::Ref<vk::I3DSpaceTrackballViewController> ActiveController();
    template <int (vk::I3DSpaceTrackballViewController::*Operation)()>
    void Forward();

    qvl::NotifyRef<vk::IViewTabsArea3> m_tabs;
    qvl::NotifyWeakRef<vk::IDataView2> m_activeView;
    qvl::NotifyWeakRef<vk::IView3DSpaceGenerator> m_activeLinker;
    qvl::Ref<vk::IPanelDialog> m_panelItem;
    QPointer<C3DSpaceNavigationSettings> m_panel;
};

// The plug-in's "VariantFactory" import, as the trackballs raise their mode
// event through it.
qvl::Ref<qvl::IVariantFactory> PluginVariantFactory();

}  // namespace clipmodelbind
