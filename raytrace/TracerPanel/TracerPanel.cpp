#include "TracerPanel.h"

#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>

#include <qvl/Delivery.h>

int CTracerPanel::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CTracerPanel::Initialize()
{
    qvl::Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    qvl::Ref<vk::IViewTabsArea> area;
    if (application)
        application->GetViewTabsArea(area.OutParam());
    m_tabsArea = qvl::QueryRef<vk::IViewTabsArea2>(area.Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL(m_tabsArea.Get());
    m_tabsArea.Connect(&vk::IViewTabsArea2::ViewLayerSelected, this, &CTracerPanel::OnViewLayerSelected,
                       qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

int CTracerPanel::Uninitialize()
{
    ClosePanel();
    m_layer = nullptr;
    m_tabsArea = nullptr;
    m_view = nullptr;
    return qvl::STATUS_OK;
}

void CTracerPanel::OnViewLayerSelected(qvl::NotifyData& data)
{
    ClosePanel();
    m_layer = nullptr;
    m_view = nullptr;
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
    m_layer.Connect(&vk::I3DModelDataViewLayer2::RendererUpdated, this, &CTracerPanel::OnLayerRendererUpdated,
                    qvl::DELIVERY_OWNER_THREAD);
    m_view = view.Get();
    m_view.Connect(&vk::IDataView2::LayersLockedChanged, this, &CTracerPanel::UpdatePanelLock,
                   qvl::DELIVERY_OWNER_THREAD);
    qvl::NotifyData none{};
    OnLayerRendererUpdated(none);
}

void CTracerPanel::OnLayerRendererUpdated(qvl::NotifyData&)
{
    ClosePanel();
    if (!m_layer)
        return;
    qvl::Ref<vk::I3DRenderer1> renderer;
    m_layer->GetRenderer(renderer.OutParam());
    if (qvl::Ref<vk::IOptixRenderer3> tracer = qvl::QueryRef<vk::IOptixRenderer3>(renderer.Get()))
        ShowPanel(tracer.Get());
}

void CTracerPanel::ShowPanel(vk::IOptixRenderer3* renderer)
{
    qvl::Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    qvl::Ref<vk::IAccordion> accordion;
    if (application)
        application->GetAccordion(kDockTab, accordion.OutParam());
    // Without the data view's accordion there is nowhere to show the form.
    if (!accordion)
        return;
    m_settingsWidget = new COptixRendererSettings(renderer, nullptr);
    m_panelHandle.Reset();
    accordion->AddDialog("Renderer settings", kPanelId, 100, m_settingsWidget.data(), true, m_panelHandle.OutParam());
    qvl::NotifyData none{};
    UpdatePanelLock(none);
}

void CTracerPanel::ClosePanel()
{
    if (m_settingsWidget)
        delete m_settingsWidget.data();
    m_settingsWidget = nullptr;
    m_panelHandle.Reset();
}

void CTracerPanel::UpdatePanelLock(qvl::NotifyData&)
{
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!view || !m_settingsWidget)
        return;
    bool locked = false;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetLayersLocked(&locked));
    m_settingsWidget->SetLayersLocked(locked);
}
