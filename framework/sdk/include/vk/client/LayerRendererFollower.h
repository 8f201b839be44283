// What the settings panels of the 3D renderers share: they follow the tab
// area's layer selection, the selected 3D model layer's renderer and the
// view's layer lock. A panel plug-in derives from this, starts following in
// its Initialize, and builds its panel whenever a renderer is to be shown.
//
// Every selection of a layer removes the panel; a single 3D model layer is
// then followed: each replacement of its renderer removes the panel and
// offers the new renderer, and the view of the latest such selection is
// watched for its lock. Handlers run on the follower's owner thread.
#pragma once

#include <vk/IViewTabsArea.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>

#include <qvl/helpers/NotifyRef.h>

namespace vk {

class CLayerRendererFollower {
public:
    virtual ~CLayerRendererFollower() = default;

protected:
    // forgetViewOnSelection: every selection also stops watching the view, so
    // that a selection that is no 3D model layer leaves nothing followed;
    // otherwise the view of the latest 3D model layer selection stays watched.
    explicit CLayerRendererFollower(bool forgetViewOnSelection = false) : m_forgetViewOnSelection(forgetViewOnSelection)
    {
    }

    // Subscribes to the application's tab area; the tab area, or null when
    // there is none.
    IViewTabsArea2* FollowSelection(IApplication* application)
    {
        qvl::Ref<IViewTabsArea> area;
        if (application != nullptr)
            application->GetViewTabsArea(area.OutParam());
        m_tabsArea = qvl::QueryRef<IViewTabsArea2>(area.Get()).Get();
        if (m_tabsArea)
            m_tabsArea.Connect(&IViewTabsArea2::ViewLayerSelected, this, &CLayerRendererFollower::OnViewLayerSelected,
                               qvl::DELIVERY_OWNER_THREAD);
        return m_tabsArea.Get();
    }
    // Removes the panel and drops every reference and subscription.
    void StopFollowing()
    {
        RemovePanel();
        m_layer = nullptr;
        m_tabsArea = nullptr;
        m_view = nullptr;
    }

    // The panel the follower shows: removed before every change, and offered
    // the layer's current renderer (which may be of any kind).
    virtual void RemovePanel() = 0;
    virtual void ShowPanelFor(I3DRenderer1* renderer) = 0;
    virtual bool HasPanel() const = 0;
    // Connects the panel plug-in's own lock handler to "LayersLockedChanged"
    // of the view just watched; the handler reads ViewOfShownPanel().
    virtual void ConnectLockHandler(qvl::NotifyWeakRef<IDataView2>& view) = 0;

    // The watched view while it lives and a panel is shown; otherwise null.
    qvl::Ref<IDataView2> ViewOfShownPanel() const
    {
        qvl::Ref<IDataView2> view = m_view.Lock();
        if (!view || !HasPanel())
            return qvl::Ref<IDataView2>();
        return view;
    }

private:
    void OnViewLayerSelected(qvl::NotifyData& data)
    {
        RemovePanel();
        m_layer = nullptr;
        if (m_forgetViewOnSelection)
            m_view = nullptr;
        qvl::Ref<IDataViewLayerMessage> message = qvl::QueryRef<IDataViewLayerMessage>(data.argument);
        if (!message)
            return;
        qvl::Ref<qvl::IObject> sender;
        qvl::Ref<qvl::IObject> single;
        message->GetSender(sender.OutParam());
        message->GetLayer(single.OutParam());
        qvl::Ref<IDataView2> view = qvl::QueryRef<IDataView2>(sender.Get());
        if (!view || !single)
            return;
        qvl::Ref<I3DModelDataViewLayer2> layer = qvl::QueryRef<I3DModelDataViewLayer2>(single.Get());
        if (!layer)
            return;
        m_layer = layer.Get();
        m_layer.Connect(&I3DModelDataViewLayer2::RendererUpdated, this, &CLayerRendererFollower::OnLayerRendererUpdated,
                        qvl::DELIVERY_OWNER_THREAD);
        // One lock subscription, on the view of the latest selection.
        m_view.ReleaseConnections();
        m_view = view.Get();
        ConnectLockHandler(m_view);
        qvl::NotifyData none{};
        OnLayerRendererUpdated(none);
    }

    void OnLayerRendererUpdated(qvl::NotifyData&)
    {
        RemovePanel();
        if (!m_layer)
            return;
        qvl::Ref<I3DRenderer1> renderer;
        m_layer->GetRenderer(renderer.OutParam());
        ShowPanelFor(renderer.Get());
    }

    qvl::NotifyRef<IViewTabsArea2> m_tabsArea;
    qvl::NotifyRef<I3DModelDataViewLayer2> m_layer;
    qvl::NotifyWeakRef<IDataView2> m_view;
    const bool m_forgetViewOnSelection;
};

}  // namespace vk
