/*
 * Keeps the contour layers of the active view linked to the layer they are drawn over. Initialize
 * subscribes to view activation, each activation moves the layer subscriptions to the new view,
 * and every change in that view's stack recomputes all the links. Nothing is updated
 * incrementally, so a missed or repeated event is made good by the next one. One view is followed
 * at a time.
 */
#include "OutlineLayersManager.h"

#include <qvl/helpers/Connect.h>
#include <vk/IOutlineDataViewLayer.h>
#include <vk/client/IApplication.h>

using namespace qvl;

namespace {

// The nearest layer below `layer` in the view's stack as it is now that is no
// contour layer.
Ref<vk::IDataViewLayer> BaseOf(vk::IDataView2* view, vk::IDataViewLayer* layer)
{
    Ref<ICollection> layers;
    if (view->GetLayers(layers.OutParam()) < 0 || !layers)
        return Ref<vk::IDataViewLayer>();
    // True until the walk from the top index down meets the layer itself. With a video at 0 and
    // contour layers at 1 and 2, asking for 2 clears the flag at 2, skips 1 as a contour layer and
    // returns 0. A layer that is not in the stack never clears it, so the result is null.
    bool above = true;
    for (int i = layers->GetCount() - 1; i >= 0; --i) {
        Ref<vk::IDataViewLayer> item = layers->GetItemRef<vk::IDataViewLayer>(i);
        if (above) {
            above = !SameObject(item.Get(), layer);
            continue;
        }
        if (item && !QueryRef<vk::IOutlineDataViewLayer>(item.Get()))
            return item;
    }
    return Ref<vk::IDataViewLayer>();
}

}  // namespace

// Uninitialize may run again after an explicit call: it then finds no connection and an empty
// list.
COutlineLayersManager::~COutlineLayersManager() { Uninitialize(); }

int COutlineLayersManager::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                           QueryPart<vk::client::IGUIPlugin>(IObject::IID(), this),
                           QueryPart<vk::client::IGUIPlugin>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

int COutlineLayersManager::Initialize()
{
    Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    Ref<vk::IViewTabsArea> area;
    if (application)
        application->GetViewTabsArea(area.OutParam());
    // Dropped before connecting again, so a second Initialize does not leave two subscriptions
    // that both call OnViewActivated.
    if (m_tabsConnection)
        m_tabsConnection->Disconnect();
    m_tabsConnection.Reset();
    m_tabs = QueryRef<vk::IViewTabsArea2>(area.Get());
    QVL_RETURN_EPOINTER_IF_NULL(m_tabs);
    Connect<vk::IViewTabsArea>(m_tabs.Get(), &vk::IViewTabsArea::ViewActivated, this,
                               &COutlineLayersManager::OnViewActivated, DELIVERY_OWNER_THREAD,
                               m_tabsConnection.OutParam());
    return STATUS_OK;
}

int COutlineLayersManager::Uninitialize()
{
    if (m_tabsConnection)
        m_tabsConnection->Disconnect();
    m_tabsConnection.Reset();
    m_tabs.Reset();
    StopFollowing();
    return STATUS_OK;
}

void COutlineLayersManager::StopFollowing()
{
    // Only successful connections enter this list, so none needs a null test.
    for (Ref<IConnection>& connection : m_viewConnections)
        connection->Disconnect();
    m_viewConnections.clear();
    m_view = nullptr;
}

void COutlineLayersManager::OnViewActivated(NotifyData& data) { Follow(data.argument); }

void COutlineLayersManager::Follow(IObject* object)
{
    // Comes before the query, so activating something that is no data view leaves no view
    // followed.
    StopFollowing();
    Ref<vk::IDataView2> view = QueryRef<vk::IDataView2>(object);
    if (!view)
        return;
    m_view = view.Get();
    using Operation = void (vk::IDataView2::*)(INotifiable3*, uintptr_t, bool);
    // LayerAdded is delivered directly, so a new contour layer gets its base during the
    // notification; the other two events go through the owner thread.
    const std::pair<Operation, int32_t> events[] = {{&vk::IDataView2::LayerAdded, DELIVERY_DIRECT},
                                                    {&vk::IDataView2::LayerDeleted, DELIVERY_OWNER_THREAD},
                                                    {&vk::IDataView2::LayerMoved, DELIVERY_OWNER_THREAD}};
    for (const auto& event : events) {
        Ref<IConnection> connection;
        if (Connect<vk::IDataView2>(view.Get(), event.first, this, &COutlineLayersManager::OnLayersChanged,
                                    event.second, connection.OutParam()) >= 0)
            m_viewConnections.push_back(connection);
    }
    // Layers already in the view raise no LayerAdded for these new connections, so they are linked
    // here.
    Relink();
}

void COutlineLayersManager::OnLayersChanged(NotifyData&) { Relink(); }

void COutlineLayersManager::Relink()
{
    // The view may be gone by the time an event arrives; there is then nothing to link.
    Ref<vk::IDataView2> view = m_view.Lock();
    if (!view)
        return;
    Ref<ICollection> layers;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetLayers(layers.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(layers);
    for (int i = 0; i < layers->GetCount(); ++i) {
        Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(i);
        Ref<vk::IOutlineDataViewLayer> outline = QueryRef<vk::IOutlineDataViewLayer>(layer.Get());
        if (!outline)
            continue;
        // A contour layer with no other kind of layer below it is given null, which clears an
        // earlier base. A failure ends the loop, and the layers after it keep the base they had.
        QVL_ASSERT_AND_RETURN_IF_FAILED(outline->SetBaseLayer(BaseOf(view.Get(), layer.Get()).Get()));
    }
}
