/*
 * Puts a renderer settings panel into the data view's accordion and takes it out again as the
 * followed selection changes. Initialize starts the following, the overridden follower hooks
 * create or delete the panel and connect the lock handler, and Uninitialize ends it. The lock
 * state reaches a panel by two routes: one direct call right after creation, then the view's
 * change event.
 */
#include "OSGRendererGUI.h"

#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>

#include <qvl/Delivery.h>

namespace {
// The plug-in's check lines name it and the checks as its readers know them.
const char* const kSource = "COSGRendererGUI";
// Fixed positions handed to the check macros in place of __LINE__, so the reported numbers stay
// the same when code above them moves.
constexpr int kNoTabsAreaLine = 67;
constexpr int kLockUnreadLine = 151;
}  // namespace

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
    // A null result from FollowSelection makes Initialize fail with the pointer error.
    QVL_RETURN_EPOINTER_IF_NULL_AT(FollowSelection(application.Get()), kSource, kNoTabsAreaLine);
    return qvl::STATUS_OK;
}

int COSGRendererGUI::Uninitialize()
{
    StopFollowing();
    return qvl::STATUS_OK;
}

void COSGRendererGUI::ShowPanelFor(vk::I3DRenderer1* renderer)
{
    // Another kind of renderer draws the layer: it has no such panel.
    if (qvl::Ref<vk::IFastGenericOSGRenderer> osg = qvl::QueryRef<vk::IFastGenericOSGRenderer>(renderer))
        CreateSettingsPanel(osg.Get());
}

// Overwrites m_panel without deleting what it pointed to, so an earlier panel must be gone before
// this runs. Without an application or an accordion for the tab it returns early and no panel
// exists.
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
    // The event reports only later changes, so a panel built while the layers are locked would
    // start with the wrong state. The handler ignores its argument, hence the empty one.
    qvl::NotifyData now{};
    OnLayersLockedChanged(now);
}

void COSGRendererGUI::RemoveSettingsPanel()
{
    // The QPointer turns null by itself if Qt has already destroyed the widget, for example along
    // with a parent, which prevents a second delete.
    if (m_panel)
        delete m_panel.data();
    m_panel = nullptr;
    m_panelHandle.Reset();
}

void COSGRendererGUI::ConnectLockHandler(qvl::NotifyWeakRef<vk::IDataView2>& view)
{
    view.Connect(&vk::IDataView2::LayersLockedChanged, this, &COSGRendererGUI::OnLayersLockedChanged,
                 qvl::DELIVERY_OWNER_THREAD);
}

void COSGRendererGUI::OnLayersLockedChanged(qvl::NotifyData&)
{
    qvl::Ref<vk::IDataView2> view = ViewOfShownPanel();
    if (!view)
        return;
    bool locked = false;
    // When the lock cannot be read the controls keep their present state.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetLayersLocked(&locked), kSource, kLockUnreadLine);
    m_panel->SetLocked(locked);
}
