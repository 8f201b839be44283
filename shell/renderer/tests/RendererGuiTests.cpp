// The GUI plug-in of the renderer settings panel as the application meets it:
// the tab area's layer selections, the selected 3D model layer's renderer and
// the view's layer lock decide whether the panel is in the accordion.
#include "EventLog.h"
#include "LayerSelection.h"
#include "RendererRig.h"
#include "TestViews.h"

#include "renderer/OSGRendererFactory.h"
#include "renderer/OSGRendererGUI.h"
#include "renderer/OSGRendererSettings.h"

#include <vk/IViewTabsArea.h>
#include <vk/client/I3DModelDataViewLayer.h>

#include <QCheckBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace renderertest;
using qvl::Ref;

namespace {

// The -2 makes an unsupported call visible as a failure: code under test that comes to depend on
// such a method does not mistake it for a success.
#define GUITEST_STUB(signature)                                                                                        \
    signature override { return -2; }
// The event's text is made from the method's name, so the strings passed to Fire in these doubles
// must match the method names letter for letter.
#define GUITEST_EVENT(Iface, Name) QVL_IMPLEMENT_EVENT(vk::Iface, Name, #Name)

// A tab area that sends the layer selections the test gives it.
class CSelectingArea : public vk::IViewTabsArea2, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CSelectingArea)
    int QueryInterface(const char* id, void** out) override
    {
        // The older tab area versions and the base interfaces are all answered with the newest
        // face, so a caller may ask for whichever version it knows.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IViewTabsArea2>(vk::IViewTabsArea2::IID(), this),
                                    qvl::QueryPart<vk::IViewTabsArea2>(vk::IViewTabsArea1::IID(), this),
                                    qvl::QueryPart<vk::IViewTabsArea2>(vk::IViewTabsArea::IID(), this),
                                    qvl::QueryPart<vk::IViewTabsArea2>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IViewTabsArea2>(qvl::IObjectBase::IID(), this)});
    }
    // A selection of these layers in the view, or (without a view) none.
    void Select(qvl::IObject* view, qvl::IObject* layer)
    {
        // Stays null without a view, and listeners then get a null message. Otherwise this
        // reference keeps the message alive until Fire has returned.
        Ref<qvl::IObject> message;
        // Only the view decides whether there is a message; a view with a null layer still makes
        // one, which is how the tests express a selection that names no single layer.
        if (view != nullptr)
            message = Ref<qvl::IObject>(new shelltest::CLayerSelection(view, layer));
        m_events.Fire(vk::IViewTabsArea2::IID(), "ViewLayerSelected", static_cast<vk::IViewTabsArea2*>(this),
                      message.Get());
    }
    // Returns the count itself and not a status, so the stubs' -2 would read here as a number of
    // tabs.
    int GetTabsCount() override { return 0; }
    GUITEST_STUB(int GetTab(int, vk::IViewTab**))
    GUITEST_STUB(int AddTab(vk::IDataView*))
    GUITEST_STUB(int RemoveTab(vk::IViewTab*))
    GUITEST_STUB(int GetActiveTab(vk::IViewTab**))
    GUITEST_STUB(int ActivateTab(vk::IViewTab*))
    GUITEST_STUB(int RemoveAllTabs())
    GUITEST_STUB(int Reserved1())
    GUITEST_STUB(int AddEmptyTab())
    GUITEST_STUB(int FindData(vk::IData*, bool*, vk::IViewTab**, vk::IDataView**, vk::IDataViewLayer**))
    GUITEST_EVENT(IViewTabsArea, TabAdded)
    GUITEST_EVENT(IViewTabsArea, TabRemoved)
    GUITEST_EVENT(IViewTabsArea, TabActivated)
    GUITEST_EVENT(IViewTabsArea, TabDeactivated)
    GUITEST_EVENT(IViewTabsArea, ViewAdded)
    GUITEST_EVENT(IViewTabsArea, ViewRemoved)
    GUITEST_EVENT(IViewTabsArea, ViewActivated)
    GUITEST_EVENT(IViewTabsArea, ViewDeactivated)
    GUITEST_EVENT(IViewTabsArea, DroppedInView)
    GUITEST_EVENT(IViewTabsArea1, TabTitleChanged)
    GUITEST_EVENT(IViewTabsArea1, TabColorChanged)
    GUITEST_EVENT(IViewTabsArea2, ViewLayerSelected)
};

// A 3D model layer whose renderer the test replaces.
class CModelLayer : public vk::I3DModelDataViewLayer2, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CModelLayer)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::I3DModelDataViewLayer2>(vk::I3DModelDataViewLayer2::IID(), this),
                                    qvl::QueryPart<vk::I3DModelDataViewLayer2>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::I3DModelDataViewLayer2>(qvl::IObjectBase::IID(), this)});
    }
    // Stores the renderer before firing, so that a listener which calls GetRenderer from its
    // handler already gets the new one. Null is a valid argument and leaves the layer without a
    // renderer.
    void Use(vk::I3DRenderer1* next)
    {
        renderer = next;
        m_events.Fire(vk::I3DModelDataViewLayer2::IID(), "RendererUpdated",
                      static_cast<vk::I3DModelDataViewLayer2*>(this), next);
    }
    // Detach gives the caller a reference of its own, which the caller has to release; the layer
    // keeps the one in its member.
    int GetRenderer(vk::I3DRenderer1** out) override
    {
        *out = Ref<vk::I3DRenderer1>(renderer).Detach();
        return 0;
    }
    GUITEST_STUB(int SetMainCameraMatrix(const double*))
    GUITEST_STUB(int GetMainCameraMatrix(double*))
    GUITEST_STUB(int SetMainCameraProjMatrix(const double*))
    GUITEST_STUB(int GetMainCameraProjMatrix(double*))
    GUITEST_STUB(int SetManualLeftCameraMatrix(const double*))
    GUITEST_STUB(int GetManualLeftCameraMatrix(double*))
    GUITEST_STUB(int SetManualLeftCameraProjMatrix(const double*))
    GUITEST_STUB(int GetManualLeftCameraProjMatrix(double*))
    GUITEST_STUB(int SetManualRightCameraMatrix(const double*))
    GUITEST_STUB(int GetManualRightCameraMatrix(double*))
    GUITEST_STUB(int SetManualRightCameraProjMatrix(const double*))
    GUITEST_STUB(int GetManualRightCameraProjMatrix(double*))
    GUITEST_STUB(int SetViewSize(int, int))
    GUITEST_STUB(int GetViewSize(int*, int*))
    GUITEST_STUB(int SetRendererByClassId(const char*))
    GUITEST_STUB(int SetDefaultRenderer())
    GUITEST_EVENT(I3DModelDataViewLayer2, TransformsChanged)
    GUITEST_EVENT(I3DModelDataViewLayer2, ViewportChanged)
    GUITEST_EVENT(I3DModelDataViewLayer2, RendererUpdated)

    Ref<vk::I3DRenderer1> renderer;
};

// A renderer of another kind than the scene graph's.
class COtherRenderer : public vk::I3DRenderer1, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(COtherRenderer)
    int QueryInterface(const char* id, void** out) override
    {
        // The scene graph renderer's interfaces are left out of this table, and GetClassId below
        // is a stub that fails, so neither way identifies this object as the scene graph's
        // renderer.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::I3DRenderer1>(vk::I3DRenderer1::IID(), this),
                                    qvl::QueryPart<vk::I3DRenderer1>(vk::I3DRenderer::IID(), this),
                                    qvl::QueryPart<vk::I3DRenderer1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::I3DRenderer1>(qvl::IObjectBase::IID(), this)});
    }
    GUITEST_STUB(int SetModel(vk::ITriModel1*))
    GUITEST_STUB(int GetModel(vk::ITriModel1**))
    GUITEST_STUB(int SetCamera(vk::ICamera*))
    GUITEST_STUB(int GetCamera(vk::ICamera**))
    GUITEST_STUB(int SetViewport(vk::IViewport*))
    GUITEST_STUB(int GetViewport(vk::IViewport**))
    GUITEST_STUB(int Start())
    GUITEST_STUB(int Stop())
    GUITEST_STUB(int IsStopped(bool*))
    GUITEST_STUB(int RenderFrame(vk::RectF*))
    GUITEST_STUB(int GetRenderedImage(qvl::IConstImage**))
    GUITEST_STUB(int SetNodeVisible(int32_t, bool))
    GUITEST_STUB(int GetInvisibleNodes(qvl::ICollection**))
    GUITEST_STUB(int GetClassId(qvl::IString**))
    GUITEST_STUB(int GetName(qvl::IString**))
    GUITEST_EVENT(I3DRenderer, UpdatedEvent)
};

// A view that counts how often its lock is read.
class CCountingView : public tabstest::CTestView {
public:
    // Counts the read and passes it on, so the lock itself behaves as in the base view.
    int GetLayersLocked(bool* out) override
    {
        ++lockReads;
        return CTestView::GetLayersLocked(out);
    }
    int lockReads = 0;
};

// An accordion entry; releasing its last reference takes it out.
class CEntry : public vk::IPanelDialog, public qvl::ObjectImpl {
public:
    // Counts itself in on construction and out on destruction, so the counter tells how many
    // entries are still referenced. The widget is only remembered here, not owned or deleted.
    CEntry(int* entries, QWidget* widget) : m_entries(entries), m_widget(widget) { ++*m_entries; }
    ~CEntry() { --*m_entries; }
    QVL_IMPLEMENT_OBJECT(CEntry)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IPanelDialog>(vk::IPanelDialog::IID(), this),
                                    qvl::QueryPart<vk::IPanelDialog>(qvl::IObject::IID(), this)});
    }
    GUITEST_STUB(int GetItem(QTreeWidgetItem**))

private:
    // Points at the counter inside the accordion, which therefore has to outlive its entries.
    int* m_entries;
    // Becomes null by itself when the widget is deleted before the entry.
    QPointer<QWidget> m_widget;
};

// The accordion of one dock tab, holding the panels it is given.
class CDockAccordion : public vk::IAccordion, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDockAccordion)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IAccordion>(vk::IAccordion::IID(), this),
                                    qvl::QueryPart<vk::IAccordion>(qvl::IObject::IID(), this)});
    }
    // Records the request, takes the widget under the accordion's own area and returns an entry
    // whose only reference goes to the caller. The panel counts as present for as long as that
    // reference is held.
    int AddDialog(const char* title, const char* panelId, int order, QWidget* widget, bool expanded,
                  vk::IPanelDialog** out) override
    {
        // Joins the arguments into one text, for example "Title|id|100|expanded", so that a test
        // compares a whole call at once.
        added.push_back(std::string(title) + "|" + panelId + "|" + std::to_string(order) + "|" +
                        (expanded ? "expanded" : "folded"));
        // From here on Qt's parent ownership applies: a panel that is still a child when the area
        // is destroyed is deleted with it.
        widget->setParent(&area);
        *out = Ref<vk::IPanelDialog>(new CEntry(&entries, widget)).Detach();
        return 0;
    }
    // Lends a pointer to a member; the caller must not delete it.
    int GetWidget(QWidget** out) override
    {
        *out = &area;
        return 0;
    }

    QWidget area;
    // Only ever grows, so its size is the number of panels handed in so far, while the counter
    // below falls again when an entry is released.
    std::vector<std::string> added;
    int entries = 0;
};

// An application double that notes which dock tab was asked for and answers with the same
// accordion whatever the name.
class CDockHost : public shelltest::CHostDouble {
public:
    int GetAccordion(const char* dockTab, vk::IAccordion** out) override
    {
        dockTabs.push_back(dockTab);
        *out = Ref<vk::IAccordion>(accordion.Get()).Detach();
        return 0;
    }
    Ref<CDockAccordion> accordion{new CDockAccordion};
    std::vector<std::string> dockTabs;
};

// Connects the plug-in to doubles of the application, its tab area, a view and a layer. A test
// fires a selection or a change, calls Deliver so that queued notifications arrive, and then
// compares the plug-in's panel with the number of accordion entries.
class RendererGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: the renderer factory used further down works with the imports that
        // this call sets.
        WireImports();
        model = ModelFile(UnitCube().get(), (folder.Path() / "cube.osgt").string());
        // The lambda below holds a plain pointer and no reference; the fixture's area member is
        // what keeps the tab area alive.
        CSelectingArea* tabs = area.Get();
        host->viewTabsArea = [tabs](vk::IViewTabsArea** out) {
            *out = Ref<vk::IViewTabsArea>(tabs).Detach();
            return 0;
        };
        ASSERT_EQ(0, COSGRendererGUI::GetInstance(&gui));
        // The application must be in place, with its tab area, before Initialize, which fails with
        // -4 when it finds no tab area.
        ASSERT_EQ(0, gui->SetImport(
                         "Application",
                         Ref<qvl::IObject>(new shelltest::CProxy(static_cast<vk::IApplication8*>(host.Get()))).Get()));
        ASSERT_EQ(0, gui->Initialize());
        // The layer starts out with a scene graph renderer, so a test needs no more than a
        // selection to get a panel.
        layer->Use(NewRenderer().Get());
    }
    void TearDown() override
    {
        // Runs before the imports are released, the reverse of SetUp. After a test that has
        // already called Uninitialize this is a second call, so the plug-in has to bear being shut
        // down twice.
        gui->Uninitialize();
        gui->ReleaseImports();
    }

    // Each call makes a separate renderer that is already bound to the cube. The checks are EXPECT
    // because ASSERT works only in functions that return void.
    Ref<vk::I3DRenderer1> NewRenderer()
    {
        Ref<COSGRendererFactory> factory;
        COSGRendererFactory::GetInstance(&factory);
        Ref<qvl::IObject> object;
        EXPECT_EQ(0, factory->CreateObject(object.OutParam()));
        Ref<vk::IFastGenericOSGRenderer> renderer = qvl::QueryRef<vk::IFastGenericOSGRenderer>(object.Get());
        EXPECT_EQ(0, renderer->SetModel(model.Get()));
        return qvl::QueryRef<vk::I3DRenderer1>(object.Get());
    }
    // The notifications of this thread delivered, as the event loop does.
    static void Deliver()
    {
        // The condition never holds, so Pump goes on to its limit instead of stopping at the first
        // event.
        Pump([] { return false; }, 5);
    }
    // Names the base through which the view becomes an IObject, so that each selection passes the
    // same face of it.
    qvl::IObject* View(CCountingView* view) { return static_cast<vk::IInternalDataView*>(view); }
    int Entries() const { return host->accordion->entries; }

    // Declared ahead of the model and the plug-in, so the folder is destroyed after them.
    qvltest::ScratchFolder folder{"renderer-gui"};
    Ref<vk::ITriModel1> model;
    Ref<CSelectingArea> area{new CSelectingArea};
    Ref<CDockHost> host{new CDockHost};
    Ref<COSGRendererGUI> gui;
    Ref<CModelLayer> layer{new CModelLayer};
    Ref<CCountingView> view{new CCountingView};
};

// One 3D model layer of the scene graph's renderer brings the panel, in the
// view's dock tab; a layer of another kind, none, or several take it away.
TEST_F(RendererGuiTest, ThePanelIsThereWhileOneModelLayerOfTheSceneGraphIsSelected)
{
    area->Select(View(view.Get()), static_cast<vk::I3DModelDataViewLayer2*>(layer.Get()));
    Deliver();
    ASSERT_NE(nullptr, gui->Panel());
    EXPECT_EQ(1, Entries());
    // Title, panel id, order and folding state are compared literally; a change to one of them in
    // the plug-in shows up here.
    EXPECT_EQ((std::vector<std::string>{"Renderer settings|com.velquor.vk.client.panel.osgrenderersettings/1.0|100|"
                                        "expanded"}),
              host->accordion->added);
    // A single element also proves that the accordion was asked for only once for this one panel.
    EXPECT_EQ((std::vector<std::string>{"com.velquor.vk.client.view.data/1.0"}), host->dockTabs);

    Ref<tabstest::CTestLayer> picture(new tabstest::CTestLayer("picture"));
    area->Select(View(view.Get()), static_cast<vk::IDataViewLayer*>(picture.Get()));
    Deliver();
    EXPECT_EQ(nullptr, gui->Panel());
    // The plug-in must have dropped its entry as well as its panel: the counter falls from 1 to 0
    // only when the entry's last reference goes.
    EXPECT_EQ(0, Entries());

    // Brings the panel back first; without it the null check of the next case would pass even if
    // that selection had no effect.
    area->Select(View(view.Get()), static_cast<vk::I3DModelDataViewLayer2*>(layer.Get()));
    Deliver();
    ASSERT_NE(nullptr, gui->Panel());
    // Two layers at once: the message names no single layer.
    area->Select(View(view.Get()), nullptr);
    Deliver();
    EXPECT_EQ(nullptr, gui->Panel());
    EXPECT_EQ(0, Entries());

    area->Select(View(view.Get()), static_cast<vk::I3DModelDataViewLayer2*>(layer.Get()));
    Deliver();
    ASSERT_NE(nullptr, gui->Panel());
    // Another view became active: a selection without a message.
    area->Select(nullptr, nullptr);
    Deliver();
    EXPECT_EQ(nullptr, gui->Panel());
    EXPECT_EQ(0, Entries());
}

// Each selection builds a new panel, and the view's lock is followed through
// one subscription however often the layer was selected.
TEST_F(RendererGuiTest, EverySelectionBuildsANewPanelThatFollowsTheViewsLock)
{
    // Three selections of the same layer are sent before the event loop gets a turn.
    for (int i = 0; i < 3; ++i)
        area->Select(View(view.Get()), static_cast<vk::I3DModelDataViewLayer2*>(layer.Get()));
    Deliver();
    // A guarded pointer, because the next selection deletes this widget; it then reads as null
    // instead of dangling.
    QPointer<COSGRendererSettings> panel = gui->Panel();
    ASSERT_NE(nullptr, panel.data());
    // Three panels were added and two of their entries released again, which leaves the one
    // counted below.
    EXPECT_EQ(3u, host->accordion->added.size());
    EXPECT_EQ(1, Entries());
    area->Select(View(view.Get()), static_cast<vk::I3DModelDataViewLayer2*>(layer.Get()));
    Deliver();
    EXPECT_EQ(nullptr, panel.data());
    ASSERT_NE(nullptr, gui->Panel());

    // Forgets the reads made while panels were being built, so the numbers below come from the
    // lock changes alone.
    view->lockReads = 0;
    view->SetLayersLocked(true);
    Deliver();
    // The view has been selected four times by now; a subscription left over from each selection
    // would give 4 reads for this one change.
    EXPECT_EQ(1, view->lockReads);
    // Belongs to the current panel and is valid only until another selection replaces it, so the
    // last part of this test fetches the panel afresh.
    const Ui_COSGRendererSettings& ui = gui->Panel()->Ui();
    EXPECT_FALSE(ui.checkBoxAxis->isEnabled());
    EXPECT_FALSE(ui.checkBoxBackface->isEnabled());
    for (int mode = 0; mode < 5; ++mode)
        EXPECT_FALSE(gui->Panel()->ModeButton(mode)->isEnabled()) << mode;
    view->SetLayersLocked(false);
    Deliver();
    // The counter was not reset in between: one read for locking and one for unlocking.
    EXPECT_EQ(2, view->lockReads);
    EXPECT_TRUE(ui.checkBoxAxis->isEnabled());
    EXPECT_TRUE(gui->Panel()->ModeButton(2)->isEnabled());

    // A panel built for a locked view is locked at once.
    view->SetLayersLocked(true);
    // The lock was set before this selection, so the new panel has to read the state while it is
    // built and cannot wait for a change.
    area->Select(View(view.Get()), static_cast<vk::I3DModelDataViewLayer2*>(layer.Get()));
    Deliver();
    ASSERT_NE(nullptr, gui->Panel());
    EXPECT_FALSE(gui->Panel()->Ui().checkBoxAxis->isEnabled());
}

// A layer drawn by another kind of renderer has no panel until it switches
// to the scene graph's renderer, which brings one without a new selection.
TEST_F(RendererGuiTest, ALayerThatSwitchesToTheSceneGraphsRendererGetsThePanel)
{
    // Replaces the renderer from SetUp before the first selection, so no panel exists at this
    // point.
    layer->Use(Ref<vk::I3DRenderer1>(new COtherRenderer).Get());
    area->Select(View(view.Get()), static_cast<vk::I3DModelDataViewLayer2*>(layer.Get()));
    Deliver();
    EXPECT_EQ(nullptr, gui->Panel());
    EXPECT_EQ(0, Entries());
    // Kept in a variable because the test later changes the mode of this very renderer and expects
    // the panel to follow.
    Ref<vk::I3DRenderer1> renderer = NewRenderer();
    // Fires RendererUpdated only. The panel can appear only if the plug-in went on listening to
    // the layer while it had nothing to show for it.
    layer->Use(renderer.Get());
    Deliver();
    ASSERT_NE(nullptr, gui->Panel());
    EXPECT_EQ(1, Entries());
    // The panel is the renderer's: it shows the renderer's mode.
    Ref<vk::IFastGenericOSGRenderer>(renderer.Get())->SetRenderMode(3);
    // The mode reaches the panel through the event loop, so the test waits for the button and goes
    // on as soon as it is checked.
    ASSERT_TRUE(Pump([&] { return gui->Panel()->ModeButton(3)->isChecked(); }));
    // A selected layer that loses its renderer loses the panel too, again without a new selection.
    layer->Use(nullptr);
    Deliver();
    EXPECT_EQ(nullptr, gui->Panel());
}

// Uninitialize takes the panel out and ends every subscription: a later
// selection reaches no one.
TEST_F(RendererGuiTest, UninitializeLeavesNothingBehind)
{
    area->Select(View(view.Get()), static_cast<vk::I3DModelDataViewLayer2*>(layer.Get()));
    Deliver();
    // Makes sure there is something to take away; otherwise the checks after Uninitialize would
    // prove nothing.
    ASSERT_NE(nullptr, gui->Panel());
    EXPECT_EQ(0, gui->Uninitialize());
    EXPECT_EQ(nullptr, gui->Panel());
    EXPECT_EQ(0, Entries());
    // This and the next two calls fire each source the plug-in listened to: the tab area, the
    // layer's renderer and the view's lock. A subscription left on the first could bring a panel
    // back.
    area->Select(View(view.Get()), static_cast<vk::I3DModelDataViewLayer2*>(layer.Get()));
    layer->Use(NewRenderer().Get());
    view->SetLayersLocked(true);
    Deliver();
    EXPECT_EQ(nullptr, gui->Panel());
    EXPECT_EQ(0, Entries());
}

}  // namespace
