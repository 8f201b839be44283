/*
 * Follows the selection announced by the storage hosts and swaps the metadata panel to match.
 * Initialize connects OnNewDataSelected, which drops the previous panel and item, tests the new
 * item for metadata and hands over to ShowMetadataPanel to build a widget and dock it. The plug-in
 * holds the panel and the item by reference but only watches the widget.
 */
#include "TagPanelPlugin.h"

#include "MetadataWidget.h"

#include <vk/IMetadataContainer.h>
#include <vk/client/IApplication.h>

namespace {

const char* const kDataDockTab = "com.velquor.vk.client.tabs.data/1.0";
const char* const kPanelId = "com.velquor.vk.client.panel.metadata/1.0";
const int kPanelOrder = 100;
// The check lines name the plug-in's source as they always have.
const char* const kFile = "CTagPanelPlugin";

// Whether the object carries a metadata map with at least one entry.
bool HasMetadata(qvl::IObject* object)
{
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(object);
    if (!container)
        return false;
    qvl::Ref<qvl::ISimpleMap> map;
    if (container->GetMetadata(map.OutParam()) < 0 || !map)
        return false;
    qvl::Ref<qvl::ISimpleMapIterator> it;
    if (map->GetIterator(it.OutParam()) < 0 || !it)
        return false;
    // Starts as true, so the map counts as empty unless IsEnd reports an entry.
    bool end = true;
    it->IsEnd(&end);
    return !end;
}

}  // namespace

CTagPanelPlugin::CTagPanelPlugin() = default;

CTagPanelPlugin::~CTagPanelPlugin()
{
    m_panel.Reset();
    m_selectedData.Reset();
    m_storageHosts = nullptr;
}

int CTagPanelPlugin::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this)});
}

int CTagPanelPlugin::Initialize()
{
    m_storageHosts = GetImport<vk::IStorageHosts1>("StorageHosts").Get();
    // The handler creates a QWidget, which Qt allows only on the GUI thread, so the delivery mode
    // matters here.
    m_storageHosts.Connect<vk::IStorageHosts>(&vk::IStorageHosts::NewDataSelected, this,
                                              &CTagPanelPlugin::OnNewDataSelected, qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

int CTagPanelPlugin::Uninitialize()
{
    m_selectedData.Reset();
    // Done while m_storageHosts still refers to the hosts it was connected to.
    m_storageHosts.ReleaseConnections();
    m_storageHosts = nullptr;
    return qvl::STATUS_OK;
}

// m_widget is not cleared when the panel is dropped, so m_panel decides whether the widget still
// counts as shown.
MetadataWidget* CTagPanelPlugin::Widget() const { return m_panel ? m_widget.data() : nullptr; }

void CTagPanelPlugin::OnNewDataSelected(qvl::NotifyData& notification)
{
    m_panel.Reset();
    m_selectedData.Reset();
    if (!HasMetadata(notification.argument))
        return;
    // Must be set before ShowMetadataPanel, which queries the container from it. The widget keeps
    // only a weak reference to that container.
    m_selectedData = qvl::QueryRef<vk::IData>(notification.argument);
    ShowMetadataPanel();
}

void CTagPanelPlugin::ShowMetadataPanel()
{
    qvl::Ref<vk::IApplication2> application =
        qvl::QueryRef<vk::IApplication2>(GetImport<vk::IApplication>("Application").Get());
    if (!application)
        return;
    qvl::Ref<vk::IAccordion> accordion;
    application->GetAccordion(kDataDockTab, accordion.OutParam());
    // Returns before the widget is created, so nothing has to be freed on this path.
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(accordion, kFile, 87);

    auto* widget = new MetadataWidget;
    widget->setObjectName("Metadata");
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(m_selectedData.Get());
    widget->SetMetadataContainer(container.Get());
    // Emptied first, so that a panel found after AddDialog can only come from this call.
    m_panel.Reset();
    m_widget = widget;
    accordion->AddDialog("Metadata", kPanelId, kPanelOrder, widget, true, m_panel.OutParam());
    // A widget that no accordion took would be left without an owner.
    if (!m_panel)
        delete widget;
}
