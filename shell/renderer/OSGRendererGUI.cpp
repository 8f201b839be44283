#include "OSGRendererGUI.h"

#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>

#include <qvl/Delivery.h>

int COSGRendererGUI::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int COSGRendererGUI::Initialize()
{
    qvl::Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    qvl::Ref<vk::IViewTabsArea> area;
    if (application)
        application->GetViewTabsArea(area.OutParam());
    m_tabsArea = qvl::QueryRef<vk::IViewTabsArea2>(area.Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL(m_tabsArea.Get());
    m_tabsArea.Connect(&vk::IViewTabsArea2::ViewLayerSelected, this, &COSGRendererGUI::OnViewLayerSelected,
                       qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

int COSGRendererGUI::Uninitialize()
{
    RemoveSettingsPanel();
    m_layer = nullptr;
    m_tabsArea = nullptr;
    m_view = nullptr;
    return qvl::STATUS_OK;
}

void COSGRendererGUI::OnViewLayerSelected(qvl::NotifyData& data)
{
    RemoveSettingsPanel();
    m_layer = nullptr;
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(data.argument);
    if (!message)
        return;
    qvl::Ref<qvl::IObject> sender;
    qvl::Ref<qvl::IObject> single;
    message->GetSender(sender.OutParam());
    message->GetLayer(single.OutParam());
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(sender.Get());
    if (!view || !single)
        return;
    qvl::Ref<vk::I3DModelDataViewLayer2> layer = qvl::QueryRef<vk::I3DModelDataViewLayer2>(single.Get());
    if (!layer)
        return;
    m_layer = layer.Get();
    m_layer.Connect(&vk::I3DModelDataViewLayer2::RendererUpdated, this, &COSGRendererGUI::OnLayerRendererUpdated,
                    qvl::DELIVERY_OWNER_THREAD);
    // One lock subscription, on the view of the latest selection.
    m_view.ReleaseConnections();
    m_view = view.Get();
    m_view.Connect(&vk::IDataView2::LayersLockedChanged, this, &COSGRendererGUI::OnLayersLockedChanged,
                   qvl::DELIVERY_OWNER_THREAD);
    qvl::NotifyData none{};
    OnLayerRendererUpdated(none);
}

void COSGRendererGUI::OnLayerRendererUpdated(qvl::NotifyData&)
{
    RemoveSettingsPanel();
    if (!m_layer)
        return;
    qvl::Ref<vk::I3DRenderer1> renderer;
    m_layer->GetRenderer(renderer.OutParam());
    // Another kind of renderer draws the layer: it has no such panel.
    if (qvl::Ref<vk::IFastGenericOSGRenderer> osg = qvl::QueryRef<vk::IFastGenericOSGRenderer>(renderer.Get()))
        CreateSettingsPanel(osg.Get());
}

void COSGRendererGUI::CreateSettingsPanel(vk::IFastGenericOSGRenderer* renderer)
{
    qvl::Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    qvl::Ref<vk::IAccordion> accordion;
    if (application)
        application->GetAccordion(kDockTab, accordion.OutParam());
    if (!accordion)
        return;
    m_panel = new COSGRendererSettings(renderer, nullptr);
    m_panelHandle.Reset();
    accordion->AddDialog("Renderer settings", kPanelId, 100, m_panel.data(), true, m_panelHandle.OutParam());
    qvl::NotifyData none{};
    OnLayersLockedChanged(none);
}

void COSGRendererGUI::RemoveSettingsPanel()
{
    if (m_panel)
        delete m_panel.data();
    m_panel = nullptr;
    m_panelHandle.Reset();
}

void COSGRendererGUI::OnLayersLockedChanged(qvl::NotifyData&)
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!view || !m_panel)
        return;
    bool locked = false;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetLayersLocked(&locked));
    m_panel->SetLocked(locked);
}
