/*
 * Listens for layer selections in the view tabs area and keeps at most one "3D Rendering" panel
 * for them. Initialize connects the handler; a selection notification first drops the panel of the
 * selection before it, then builds a settings widget if its message carries a sender and a 3D
 * model layer. The widget goes to the accordion of the data dock tab, and the returned dialog
 * reference is what the plug-in holds until the next selection or Uninitialize.
 */
#include "EnginePickPlugin.h"

#include "C3DViewLayerSettings.h"

#include <vk/client/ApplicationParts.h>
#include <vk/client/IDataViewLayer.h>

namespace {

// The check lines name the plug-in's source as they always have.
constexpr const char* kFile = "Src/EnginePickPlugin";

constexpr const char* kDataDockTab = "com.velquor.vk.client.view.data/1.0";
constexpr const char* kPanelId = "com.velquor.vk.client.panel.renderingstyle/1.0";

}  // namespace

// The IObject identifiers answer through the IGUIPlugin base, so callers comparing identities get
// one and the same pointer for this multiply inherited object.
int CEnginePickPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CEnginePickPlugin::Initialize()
{
    m_viewTabsArea = vk::TabsAreaOf<vk::IViewTabsArea3>(Application().Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_viewTabsArea, kFile, 28);
    // The handler creates a QWidget, which Qt permits only on the GUI thread, hence delivery on
    // the owner's thread instead of the firing one.
    m_viewTabsArea.Connect(&vk::IViewTabsArea2::ViewLayerSelected, this, &CEnginePickPlugin::OnViewLayerSelected,
                           qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

int CEnginePickPlugin::Uninitialize()
{
    m_panel = nullptr;
    m_viewTabsArea = nullptr;
    return qvl::STATUS_OK;
}

void CEnginePickPlugin::OnViewLayerSelected(qvl::NotifyData& data)
{
    // Released before the early returns below, so a selection that earns no panel also leaves none
    // behind.
    m_panel = nullptr;
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(data.argument);
    if (!message)
        return;
    qvl::Ref<qvl::IObject> sender;
    message->GetSender(sender.OutParam());
    qvl::Ref<qvl::IObject> layer;
    message->GetLayer(layer.OutParam());
    if (!sender || !layer)
        return;
    qvl::Ref<vk::I3DModelDataViewLayer3> model = qvl::QueryRef<vk::I3DModelDataViewLayer3>(layer.Get());
    if (!model)
        return;
    qvl::Ref<vk::IApplication2> application = qvl::QueryRef<vk::IApplication2>(Application().Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(application, kFile, __LINE__);
    qvl::Ref<vk::IAccordion> accordion;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(application->GetAccordion(kDataDockTab, accordion.OutParam()), kFile, 79);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(accordion, kFile, 80);
    // The temporary view reference lives until the constructor returns; after that the widget has
    // only weak references to view and layer.
    C3DViewLayerSettings* widget =
        new C3DViewLayerSettings(qvl::QueryRef<vk::IDataView2>(sender.Get()).Get(), model.Get(), nullptr);
    // The accordion takes the widget over, also when it cannot show it.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(
        accordion->AddDialog("3D Rendering", kPanelId, 0, widget, true, m_panel.OutParam()), kFile, 88);
}
