/*
 * Puts the settings form of a ray tracing renderer into the data view's accordion and takes it out
 * again. Initialize starts following the application's selection, and Uninitialize stops it.
 * ShowPanelFor lets through renderers that answer the ray tracer interface; ShowPanel then builds
 * the form, adds it to the accordion and reads the lock state once. Later lock changes arrive
 * through the handler that ConnectLockHandler attaches. The form and its accordion handle are
 * state shared by these steps, and ClosePanel drops both.
 */
#include "TracerPanel.h"

#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>

#include <qvl/Delivery.h>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "Src/CTracerPanel";
}  // namespace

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
    QVL_RETURN_EPOINTER_IF_NULL_AT(FollowSelection(application.Get()), kCheckSource, __LINE__);
    return qvl::STATUS_OK;
}

int CTracerPanel::Uninitialize()
{
    StopFollowing();
    return qvl::STATUS_OK;
}

void CTracerPanel::ShowPanelFor(vk::I3DRenderer1* renderer)
{
    if (qvl::Ref<vk::IOptixRenderer3> tracer = qvl::QueryRef<vk::IOptixRenderer3>(renderer))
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
    // The handler ignores its argument, so an empty one will do. Without this call a form opened
    // over locked layers would not learn of the lock until the next change.
    qvl::NotifyData now{};
    UpdatePanelLock(now);
}

void CTracerPanel::ClosePanel()
{
    // The QPointer turns null by itself when Qt destroys the form elsewhere, so a form that is
    // already gone is not deleted twice.
    if (m_settingsWidget)
        delete m_settingsWidget.data();
    m_settingsWidget = nullptr;
    m_panelHandle.Reset();
}

void CTracerPanel::ConnectLockHandler(qvl::NotifyWeakRef<vk::IDataView2>& view)
{
    // The handler works on a widget, which Qt allows on the GUI thread alone, hence delivery on
    // the owner's thread.
    view.Connect(&vk::IDataView2::LayersLockedChanged, this, &CTracerPanel::UpdatePanelLock,
                 qvl::DELIVERY_OWNER_THREAD);
}

void CTracerPanel::UpdatePanelLock(qvl::NotifyData&)
{
    qvl::Ref<vk::IDataView2> view = ViewOfShownPanel();
    if (!view)
        return;
    bool locked = false;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetLayersLocked(&locked), kCheckSource, __LINE__);
    m_settingsWidget->SetLayersLocked(locked);
}
