/*
 * Listens for layer selections in the view tabs area and builds a new HistogramWidget for each
 * layer that can be measured. Initialize makes the connection and Uninitialize releases it; in
 * between, m_panel holds the one current panel. A selection first lets go of that panel, then
 * checks the layer and its data, and only then creates and binds a widget and offers it to the
 * accordion.
 */
#include "LevelsPanelPlugin.h"

#include "HistogramWidget.h"

#include <vk/client/ApplicationParts.h>
#include <vk/IData.h>
#include <vk/IPictureData.h>
#include <vk/IStereoImage.h>
#include <vk/IVideoData.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>

namespace {

const char* const kDataDockTab = "com.velquor.vk.client.tabs.data/1.0";
const char* const kPanelId = "com.velquor.vk.client.panel.histogramm/1.0";
const int kPanelOrder = -100;

// The check lines name the plug-in and the checks as its readers know them.
const char* const kSource = "CLevelsPanelPlugin";
constexpr int kNoTabsAreaLine = 31;
constexpr int kDataUnreadLine = 70;
constexpr int kNoDataLine = 71;
constexpr int kNoAccordionLine = 84;

}  // namespace

CLevelsPanelPlugin::CLevelsPanelPlugin() = default;

CLevelsPanelPlugin::~CLevelsPanelPlugin()
{
    m_panel.Reset();
    m_tabsArea = nullptr;
}

int CLevelsPanelPlugin::QueryInterface(const char* id, void** out)
{
    // Both base identifiers are answered through the IGUIPlugin part, so a caller that asks for
    // either one reaches the object by the same path.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this)});
}

int CLevelsPanelPlugin::Initialize()
{
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(GetImport<vk::IApplication>("Application").Get()).Get();
    // Without a tabs area nothing is connected and initialization fails here.
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea, kSource, kNoTabsAreaLine);
    m_tabsArea.Connect<vk::IViewTabsArea2>(&vk::IViewTabsArea2::ViewLayerSelected, this,
                                           &CLevelsPanelPlugin::OnViewLayerSelected, qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

int CLevelsPanelPlugin::Uninitialize()
{
    m_panel.Reset();
    m_tabsArea.ReleaseConnections();
    m_tabsArea = nullptr;
    return qvl::STATUS_OK;
}

void CLevelsPanelPlugin::OnViewLayerSelected(qvl::NotifyData& notification)
{
    // Dropped before anything is checked, so each early return below leaves no panel of the
    // previous layer in m_panel.
    m_panel.Reset();
    qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(notification.argument);
    if (!message)
        return;
    qvl::Ref<qvl::IObject> sender, layerObject;
    message->GetSender(sender.OutParam());
    message->GetLayer(layerObject.OutParam());
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(layerObject.Get());
    if (!sender || !layer)
        return;
    qvl::Ref<vk::IData> data;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(layer->GetData(data.OutParam()), kSource, kDataUnreadLine);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(data, kSource, kNoDataLine);

    const bool picture = static_cast<bool>(qvl::QueryRef<vk::IPictureData>(data.Get()));
    const bool stereo = static_cast<bool>(qvl::QueryRef<vk::IStereoImage1>(data.Get()));
    // Frames are asked of the layer itself, while the two picture kinds are asked of its data; the
    // binding below passes on the matching object.
    const bool frames = static_cast<bool>(qvl::QueryRef<vk::IVideoStream>(layer.Get()));
    if (!picture && !stereo && !frames)
        return;

    qvl::Ref<vk::IApplication2> application =
        qvl::QueryRef<vk::IApplication2>(GetImport<vk::IApplication>("Application").Get());
    qvl::Ref<vk::IAccordion> accordion;
    // A missing application leaves the accordion null, so the one check below covers both cases.
    if (application)
        application->GetAccordion(kDataDockTab, accordion.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(accordion, kSource, kNoAccordionLine);

    auto* widget = new HistogramWidget;
    widget->setObjectName("Histogram");
    // Picture data wins over frames when a layer offers both.
    if (picture || stereo)
        widget->SetData(data.Get());
    else
        widget->SetVideoStream(layer.Get());
    // m_panel was emptied at the start, so a value in it after this call can only come from the
    // accordion.
    accordion->AddDialog("Histogram", kPanelId, kPanelOrder, widget, true, m_panel.OutParam());
    // A panel that no accordion took would be left without an owner.
    if (!m_panel)
        delete widget;
}
