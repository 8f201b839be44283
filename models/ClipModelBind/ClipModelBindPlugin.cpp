/*
 * Notifications from the view tabs area drive this code: an added view receives a linker in its
 * user data, and an activated view becomes the source for the panel and the instrument. Activation
 * stores weak references to the view and its linker, then UpdateFromActiveView rebuilds the panel,
 * syncs the controller and hands it to the instrument. The same rebuild runs when the active
 * linker reports a new controller. Panel buttons look the controller up again at each click
 * instead of keeping the one they were built with. Copying, moving or swapping views leaves the
 * linkers in place and attaches them afresh to their own views.
 */
#include "ClipModelBindPlugin.h"

#include "TrackballNavigatorInstrument.h"

#include <qvl/Result.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <vk/client/IApplication.h>

// The source and lines that this file's check lines name: the plug-in's
// readers know its diagnostics by them.
namespace {
const char* const kCheckSource = "Src/ClipModelBindPlugin";
constexpr int kNoTabsAreaLine = 69;
constexpr int kAccordionFailedLine = 100;
constexpr int kNoAccordionLine = 101;
constexpr int kLockUnreadLine = 174;
constexpr int kLockSyncLine = 186;
constexpr int kActiveSyncLine = 210;
constexpr int kNoTransferLine = 239;
constexpr int kTransferCountLine = 240;
constexpr int kNoSourceViewLine = 244;
constexpr int kNoTargetViewLine = 245;
constexpr int kSourceLinkerLine = 251;
constexpr int kNoTargetLinkerLine = 254;
constexpr int kTargetLinkerLine = 256;
constexpr int kAttachTargetLine = 262;
constexpr int kSwapSourceLine = 266;
constexpr int kSwapTargetLine = 267;
}  // namespace

namespace clipmodelbind {

namespace {

const char* const NavigationTitle = "3D Navigation";
const char* const NavigationPanelId = "com.velquor.vk.client.panel.3dnavigation/1.0";
const char* const DataViewDockTab = "com.velquor.vk.client.view.data/1.0";

// Asks for the class id rather than an interface id, so a controller of another class gives null.
// The result is a borrowed pointer, usable only while the caller keeps its own reference to the
// controller.
CMultiLayerTrackballController* ImplementationOf(vk::I3DSpaceTrackballViewController* controller)
{
    void* part = nullptr;
    if (controller == nullptr || controller->QueryInterface(CMultiLayerTrackballController::ClassId, &part) < 0)
        return nullptr;
    // A void pointer has to be cast back to the interface type first; casting it straight to the
    // class would skip the pointer adjustment that multiple inheritance may need.
    auto* implementation =
        static_cast<CMultiLayerTrackballController*>(static_cast<vk::I3DSpaceTrackballViewController*>(part));
    implementation->Release();  // the caller holds the controller already
    return implementation;
}

// Works like ImplementationOf, and its result likewise lives only as long as someone else holds
// the linker.
CLayers3DSpaceLinker* LinkerImplementationOf(vk::IView3DSpaceGenerator* linker)
{
    void* part = nullptr;
    if (linker == nullptr || linker->QueryInterface(CLayers3DSpaceLinker::ClassId, &part) < 0)
        return nullptr;
    auto* implementation = static_cast<CLayers3DSpaceLinker*>(static_cast<vk::IView3DSpaceGenerator*>(part));
    implementation->Release();  // the view's user data holds the linker
    return implementation;
}

// A null controller is passed on too, which is how callers report that no trackball is active.
// Without an instrument the call does nothing.
void SetInstrumentController(CMultiLayerTrackballController* controller)
{
    qvl::Ref<CTrackballNavigatorInstrument> instrument;
    if (CTrackballNavigatorInstrument::GetInstance(&instrument) >= 0 && instrument)
        instrument->SetController(controller);
}

}  // namespace

qvl::Ref<qvl::IVariantFactory> PluginVariantFactory()
{
    // AddLinker passes this function itself to the linker, so the import is looked up when the
    // function is called, not when AddLinker runs.
    return CClipModelBindPlugin::GetImport<qvl::IVariantFactory>("VariantFactory");
}

const char* CClipModelBindPlugin::LinkerKey()
{
    // Static because the returned pointer refers to this string's buffer; a local string would
    // leave callers with a dangling pointer.
    static const std::string key = std::string(ClassId) + "\\Linker";
    return key.c_str();
}

CClipModelBindPlugin::~CClipModelBindPlugin() { RemoveNavigationPanel(); }

int CClipModelBindPlugin::QueryInterface(const char* id, void** out)
{
    using Main = vk::client::IGUIPlugin;
    // Both base object ids are answered through the Main part, so a query for either one leads to
    // the same part of this object.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<Main>(Main::IID(), this), qvl::QueryPart<Main>(qvl::IObject::IID(), this),
         qvl::QueryPart<Main>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<vk::I3DSpaceGenerator>(vk::I3DSpaceGenerator::IID(), this),
         qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CClipModelBindPlugin::Initialize()
{
    qvl::Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    qvl::Ref<vk::IViewTabsArea> area;
    if (application)
        application->GetViewTabsArea(area.OutParam());
    // A missing application, a missing tabs area and an area without the newer interface all end
    // up as null here, so the one check below covers the three cases.
    m_tabs = qvl::QueryRef<vk::IViewTabsArea3>(area.Get()).Get();
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabs.Get(), kCheckSource, kNoTabsAreaLine);
    using Area = vk::IViewTabsArea;
    using Area3 = vk::IViewTabsArea3;
    // Activation and addition are declared on the older interface, the three transfers on the
    // newer one. The handlers create and delete the Qt panel, so the thread they are delivered on
    // matters.
    m_tabs.Connect<Area>(&Area::ViewActivated, this, &CClipModelBindPlugin::OnViewActivated,
                         qvl::DELIVERY_OWNER_THREAD);
    m_tabs.Connect<Area>(&Area::ViewAdded, this, &CClipModelBindPlugin::OnViewAdded, qvl::DELIVERY_OWNER_THREAD);
    m_tabs.Connect<Area3>(&Area3::ViewCopied, this, &CClipModelBindPlugin::OnViewCopied, qvl::DELIVERY_OWNER_THREAD);
    m_tabs.Connect<Area3>(&Area3::ViewMoved, this, &CClipModelBindPlugin::OnViewMoved, qvl::DELIVERY_OWNER_THREAD);
    m_tabs.Connect<Area3>(&Area3::ViewSwapped, this, &CClipModelBindPlugin::OnViewSwapped, qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

int CClipModelBindPlugin::Uninitialize()
{
    RemoveNavigationPanel();
    m_tabs = nullptr;
    m_activeView = nullptr;
    m_activeLinker = nullptr;
    return qvl::STATUS_OK;
}

// Empty when the view offers no user data, has no entry under the key, or the entry is not a
// linker. Callers treat this as a view without 3D support, except for the target of a transfer.
qvl::Ref<vk::IView3DSpaceGenerator> CClipModelBindPlugin::FindLinker(qvl::IObject* view)
{
    qvl::Ref<qvl::IUserDataContainer> userData = qvl::QueryRef<qvl::IUserDataContainer>(view);
    if (!userData)
        return {};
    qvl::Ref<qvl::IObject> entry;
    if (userData->GetUserData(LinkerKey(), entry.OutParam()) < 0)
        return {};
    return qvl::QueryRef<vk::IView3DSpaceGenerator>(entry.Get());
}

// Objects that are not data views, or that cannot carry user data, are skipped without a
// diagnostic.
void CClipModelBindPlugin::AddLinker(qvl::IObject* object)
{
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(object);
    qvl::Ref<qvl::IUserDataContainer> userData = qvl::QueryRef<qvl::IUserDataContainer>(object);
    if (!view || !userData)
        return;
    qvl::Ref<CLayers3DSpaceLinker> linker(new CLayers3DSpaceLinker(view.Get(), &PluginVariantFactory));
    // The local reference ends with this method, so from here on the view's user data keeps the
    // linker alive.
    userData->SetUserData(LinkerKey(), static_cast<vk::IView3DSpaceGenerator*>(linker.Get()));
}

// A view without a linker is no error: the status is OK and *out is null, so callers must test the
// pointer as well as the status.
int CClipModelBindPlugin::GetViewSpaceGenerator(qvl::IObject* view, qvl::IObject** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    qvl::Ref<vk::IView3DSpaceGenerator> linker = FindLinker(view);
    *out = linker ? qvl::Ref<qvl::IObject>(linker.Get()).Detach() : nullptr;
    return qvl::STATUS_OK;
}

void CClipModelBindPlugin::OnViewActivated(qvl::NotifyData& data)
{
    // The old view's panel and references go before the new argument is examined, so activating
    // something other than a data view leaves none of them behind.
    RemoveNavigationPanel();
    m_activeView = nullptr;
    m_activeLinker = nullptr;
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(data.argument);
    if (!view) {
        SetInstrumentController(nullptr);
        return;
    }
    m_activeView = view.Get();
    m_activeView.Connect<vk::IDataView2>(&vk::IDataView2::LayersLockedChanged, this,
                                         &CClipModelBindPlugin::OnLayersLockedChanged, qvl::DELIVERY_OWNER_THREAD);
    // A view without a linker leaves m_activeLinker empty; UpdateFromActiveView then finds no
    // controller and clears the instrument.
    if (qvl::Ref<vk::IView3DSpaceGenerator> linker = FindLinker(view.Get())) {
        m_activeLinker = linker.Get();
        m_activeLinker.Connect<vk::IView3DSpaceGenerator>(&vk::IView3DSpaceGenerator::ControllerUpdatedEvent, this,
                                                          &CClipModelBindPlugin::OnControllerUpdated,
                                                          qvl::DELIVERY_OWNER_THREAD);
    }
    // Must come last, since it reads the two weak references set above.
    UpdateFromActiveView();
}

void CClipModelBindPlugin::UpdateFromActiveView()
{
    // Needed for controller updates, which arrive while the panel still stands; after an
    // activation the panel is already gone.
    RemoveNavigationPanel();
    qvl::Ref<vk::IDataView2> view = m_activeView.Lock();
    if (!view)
        return;
    // Both members are weak, so they are locked into strong references that hold the view and
    // linker until this method ends.
    qvl::Ref<vk::IView3DSpaceGenerator> linker = m_activeLinker.Lock();
    qvl::Ref<vk::I3DSpaceTrackballViewController> controller;
    if (linker)
        linker->GetTrackballController(controller.OutParam());
    if (!controller) {
        SetInstrumentController(nullptr);
        return;
    }
    // The result is ignored on purpose: the instrument must follow the controller even when the
    // panel has no place to go.
    BuildNavigationPanel(controller.Get());
    CMultiLayerTrackballController* implementation = ImplementationOf(controller.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(implementation, kCheckSource, __LINE__);
    // Building the panel has already synced through UpdateLayersLocked, but that step is skipped
    // when no panel could be made, so the sync here covers both cases.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(implementation->SyncFromView(view.Get()), kCheckSource, kActiveSyncLine);
    SetInstrumentController(implementation);
}

// Starts from the view's user data on each request, so a controller replaced since the panel was
// built is picked up.
qvl::Ref<vk::I3DSpaceTrackballViewController> CClipModelBindPlugin::ActiveController()
{
    qvl::Ref<vk::I3DSpaceTrackballViewController> controller;
    if (qvl::Ref<vk::IView3DSpaceGenerator> linker = FindLinker(m_activeView.Get()))
        linker->GetTrackballController(controller.OutParam());
    return controller;
}

// The operation is a template argument, so each button gets its own instantiation. With no active
// controller the click has no effect, and the operation's status is dropped.
template <int (vk::I3DSpaceTrackballViewController::*Operation)()>
void CClipModelBindPlugin::Forward()
{
    if (qvl::Ref<vk::I3DSpaceTrackballViewController> controller = ActiveController())
        (controller.Get()->*Operation)();
}

// Expects RemoveNavigationPanel to have run: m_panel is overwritten below, and an earlier panel
// would lose its owner.
int CClipModelBindPlugin::BuildNavigationPanel(vk::I3DSpaceTrackballViewController* controller)
{
    qvl::Ref<vk::IApplication2> application =
        qvl::QueryRef<vk::IApplication2>(GetImport<vk::IApplication>("Application").Get());
    // Without the accordion service there is nowhere to show the panel; the
    // instrument still follows the view.
    QVL_RETURN_EPOINTER_IF_NULL_AT(application, kCheckSource, __LINE__);
    qvl::Ref<vk::IAccordion> accordion;
    QVL_FORWARD_FAILURE_AT(application->GetAccordion(DataViewDockTab, accordion.OutParam()), kCheckSource,
                           kAccordionFailedLine);
    QVL_RETURN_EPOINTER_IF_NULL_AT(accordion, kCheckSource, kNoAccordionLine);
    // Created only after the checks above, so a failed return leaves m_panel null and
    // UpdateLayersLocked has nothing to do.
    m_panel = new C3DSpaceNavigationSettings(controller);
    using Panel = C3DSpaceNavigationSettings;
    using Controller = vk::I3DSpaceTrackballViewController;
    // The lambdas capture only the plug-in, not the controller. Naming this as the context lets Qt
    // drop the connections when either the panel or the plug-in is destroyed.
    connect(m_panel, &Panel::onViewFront, this, [this] { Forward<&Controller::ViewFront>(); });
    connect(m_panel, &Panel::onViewBack, this, [this] { Forward<&Controller::ViewBack>(); });
    connect(m_panel, &Panel::onViewLeft, this, [this] { Forward<&Controller::ViewLeft>(); });
    connect(m_panel, &Panel::onViewRight, this, [this] { Forward<&Controller::ViewRight>(); });
    connect(m_panel, &Panel::onViewTop, this, [this] { Forward<&Controller::ViewTop>(); });
    connect(m_panel, &Panel::onViewBottom, this, [this] { Forward<&Controller::ViewBottom>(); });
    connect(m_panel, &Panel::trackballModeChanged, this, [this](int mode) {
        if (qvl::Ref<Controller> active = ActiveController())
            active->SetTrackballMode(mode);
    });
    m_panelItem.Reset();
    accordion->AddDialog(NavigationTitle, NavigationPanelId, 0, m_panel, true, m_panelItem.OutParam());
    // Has to follow the creation of the panel, as it returns at once without one; it gives the new
    // panel its initial lock state.
    UpdateLayersLocked();
    return qvl::STATUS_OK;
}

// Can be called repeatedly, as activation, rebuild, shutdown and the destructor do. The QPointer
// turns null if the panel was deleted elsewhere, so the panel is not deleted twice.
void CClipModelBindPlugin::RemoveNavigationPanel()
{
    if (m_panel)
        delete m_panel.data();
    m_panel = nullptr;
    m_panelItem.Reset();
}

void CClipModelBindPlugin::UpdateLayersLocked()
{
    qvl::Ref<vk::IDataView2> view = m_activeView.Lock();
    if (!view || !m_panel)
        return;
    bool locked = false;
    // If the state cannot be read, the panel keeps what it showed and the controller is not
    // synced.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(view->GetLayersLocked(&locked), kCheckSource, kLockUnreadLine);
    m_panel->SetLayersLocked(locked);
    qvl::Ref<vk::IView3DSpaceGenerator> linker = m_activeLinker.Lock();
    qvl::Ref<vk::I3DSpaceTrackballViewController> controller;
    if (linker)
        linker->GetTrackballController(controller.OutParam());
    // A missing linker or controller, or one of another class, gives null here; the panel is then
    // updated without a sync.
    if (CMultiLayerTrackballController* implementation = ImplementationOf(controller.Get()))
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(implementation->SyncFromView(view.Get()), kCheckSource, kLockSyncLine);
}

// The argument is a collection of exactly two data views, the source at 0 and the target at 1. A
// copy or move reattaches only the target's linker, a swap both.
void CClipModelBindPlugin::RelinkTransferredViews(qvl::IObject* argument, bool swap)
{
    qvl::Ref<qvl::ICollection> views = qvl::QueryRef<qvl::ICollection>(argument);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(views, kCheckSource, kNoTransferLine);
    QVL_ASSERT_AND_RETURN_IF_AT(views->GetCount() != 2, kCheckSource, kTransferCountLine);
    qvl::Ref<vk::IDataView2> from = views->GetItemRef<vk::IDataView2>(0);
    qvl::Ref<vk::IDataView2> to = views->GetItemRef<vk::IDataView2>(1);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(from, kCheckSource, kNoSourceViewLine);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(to, kCheckSource, kNoTargetViewLine);
    qvl::Ref<vk::IView3DSpaceGenerator> fromLinker = FindLinker(from.Get());
    // A source without a linker ends the transfer quietly, whereas a target without one is
    // reported below.
    if (!fromLinker)
        return;
    CLayers3DSpaceLinker* fromImplementation = LinkerImplementationOf(fromLinker.Get());
    // Checked for copies and moves too, although only a swap goes on to use the source's
    // implementation.
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(fromImplementation, kCheckSource, kSourceLinkerLine);
    qvl::Ref<vk::IView3DSpaceGenerator> toLinker = FindLinker(to.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(toLinker, kCheckSource, kNoTargetLinkerLine);
    CLayers3DSpaceLinker* toImplementation = LinkerImplementationOf(toLinker.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(toImplementation, kCheckSource, kTargetLinkerLine);
    if (!swap) {
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(toImplementation->AttachToView(to.Get(), false), kCheckSource,
                                           kAttachTargetLine);
        return;
    }
    // In a swap of A and B, A's linker attaches to A and then B's to B; the linkers are not
    // exchanged. If the first attachment fails, the second is not tried.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(fromImplementation->AttachToView(from.Get(), false), kCheckSource,
                                       kSwapSourceLine);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(toImplementation->AttachToView(to.Get(), false), kCheckSource, kSwapTargetLine);
}

}  // namespace clipmodelbind
