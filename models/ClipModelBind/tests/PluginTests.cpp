// The plug-in object over real data views holding real 3D model layers: the
// linker every view gets, the trackball the instrument is handed, and the
// linkers bound again after a view was copied, moved or swapped.
#include "ClipModelBindPlugin.h"
#include "TrackballNavigatorInstrument.h"

#include "ModelLayerRig.h"

#include "AccordionDouble.h"
#include "HostDouble.h"

#include "views/DataView.h"

#include <Collection.h>
#include <VariantFactory.h>

#include <QToolButton>

#include <functional>
#include <string>

namespace {

using clipmodelbind::CClipModelBindPlugin;
using clipmodelbind::CLayers3DSpaceLinker;
using clipmodelbind::CTrackballNavigatorInstrument;
using clipmodelbindtest::SamePose;
using qvl::Ref;

osg::Matrixd ModelCamera(const Ref<vk::IDataViewLayer>& layer)
{
    return clipmodelbindtest::MainCamera(qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer.Get()).Get());
}

// The plug-in and the instrument are the shared instances that GetInstance gives, so what one test
// leaves in them would reach the next. SetUp gives the plug-in a variant factory but no
// application, which the derived fixture adds.
class PluginTest : public clipmodelbindtest::ModelLayerTest {
protected:
    void SetUp() override
    {
        ModelLayerTest::SetUp();
        CClipModelBindPlugin::GetInstance(&plugin);
        Ref<qvl::VariantFactory> variants;
        qvl::VariantFactory::GetInstance(&variants);
        plugin->SetImport("VariantFactory",
                          layertest::ProxyOf(static_cast<qvl::IVariantFactory*>(variants.Get())).Get());
        CTrackballNavigatorInstrument::GetInstance(&instrument);
    }
    void TearDown() override
    {
        // The instrument lets go of its trackball first; the imports go last, so that Uninitialize
        // still has them.
        instrument->SetController(nullptr);
        plugin->Uninitialize();
        plugin->ReleaseImports();
    }

    // A view holding one active model layer.
    Ref<CDataView> ViewWithModel(Ref<vk::IDataViewLayer>* layerOut = nullptr)
    {
        // The view is not announced to the plug-in here, so it has no linker until a test sends
        // OnViewAdded.
        Ref<CDataView> view(new CDataView());
        Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(NewLayer().Get());
        EXPECT_EQ(0, Data(view)->AddLayer(layer.Get()));
        EXPECT_EQ(0, Data(view)->ActivateLayer(layer.Get()));
        if (layerOut != nullptr)
            *layerOut = layer;
        return view;
    }
    static vk::IDataView2* Data(const Ref<CDataView>& view) { return static_cast<vk::IDataView2*>(view.Get()); }
    static qvl::IObject* Object(const Ref<CDataView>& view) { return static_cast<vk::IDataView2*>(view.Get()); }

    void Send(void (CClipModelBindPlugin::*handler)(qvl::NotifyData&), qvl::IObject* argument)
    {
        // The handler is called directly and gets just the argument, so its work is done when Send
        // returns, apart from what it leaves to the event loop.
        qvl::NotifyData data{nullptr, nullptr, nullptr, argument, 0};
        (plugin.Get()->*handler)(data);
    }

    static CLayers3DSpaceLinker* LinkerOf(qvl::IObject* view)
    {
        Ref<vk::IView3DSpaceGenerator> found = CClipModelBindPlugin::FindLinker(view);
        // The pointer is borrowed: found releases its reference on return, and from then on the
        // view's own entry keeps the linker alive. It is null for a view without linker and stale
        // once OnViewAdded or SetUserData replaces the entry.
        return static_cast<CLayers3DSpaceLinker*>(found.Get());
    }

    static Ref<vk::I3DSpaceTrackballViewController> OfferedBy(qvl::IObject* view)
    {
        Ref<vk::I3DSpaceTrackballViewController> trackball;
        // An empty result means either that there is no linker or that the linker has nothing to
        // offer.
        if (CLayers3DSpaceLinker* linker = LinkerOf(view))
            linker->GetTrackballController(trackball.OutParam());
        return trackball;
    }

    // What the tab area does before it announces a transfer: the target
    // view's entry becomes a clone of the source view's linker.
    static void CloneLinkerInto(qvl::IObject* from, qvl::IObject* to)
    {
        Ref<qvl::IObject> clone;
        // The source view must already have a linker. Storing the clone replaces the target's
        // entry, so a test that still needs the target's former linker has to hold it.
        ASSERT_EQ(0, static_cast<qvl::ICloneable*>(LinkerOf(from))->Clone(clone.OutParam()));
        qvl::QueryRef<qvl::IUserDataContainer>(to)->SetUserData(CClipModelBindPlugin::LinkerKey(), clone.Get());
    }

    static Ref<qvl::ICollection> Pair(std::vector<qvl::IObject*> items)
    {
        Ref<qvl::ICollection> collection(new qvl::Collection);
        for (qvl::IObject* item : items)
            collection->Add(item);
        return collection;
    }

    static std::string Printed(const std::function<void()>& call)
    {
        // Google Test allows one capture of the output at a time, so calls to Printed must not be
        // nested.
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }
    static bool EndsWith(const std::string& text, const std::string& tail)
    {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    static void Pump()
    {
        renderertest::Pump([] { return false; }, 5);
    }

    Ref<CClipModelBindPlugin> plugin;
    Ref<CTrackballNavigatorInstrument> instrument;
};

TEST_F(PluginTest, EveryAddedViewGetsItsOwnLinkerAndNothingElseDoes)
{
    Ref<vk::IDataViewLayer> layer;
    Ref<CDataView> view = ViewWithModel(&layer);
    struct Case {
        const char* name;
        qvl::IObject* argument;
        bool linked;
    };
    for (const Case& c : {Case{"data view", Object(view), true}, Case{"model layer", layer.Get(), false},
                          Case{"nothing", nullptr, false}}) {
        Send(&CClipModelBindPlugin::OnViewAdded, c.argument);
        Ref<qvl::IObject> found;
        // A missing linker is no error: a layer and a null argument give 0 with an empty result,
        // and -4 is kept for a missing out pointer.
        EXPECT_EQ(0, plugin->GetViewSpaceGenerator(c.argument, found.OutParam())) << c.name;
        EXPECT_EQ(c.linked, static_cast<bool>(qvl::QueryRef<vk::IView3DSpaceGenerator>(found.Get()))) << c.name;
    }
    EXPECT_EQ(-4, plugin->GetViewSpaceGenerator(Object(view), nullptr));

    // Announced again, the view gets a new linker in place of the old one.
    CLayers3DSpaceLinker* first = LinkerOf(Object(view));
    // This reference keeps the replaced linker alive, so the new one cannot come up at the same
    // address and the count can still be read.
    Ref<qvl::IObject> watched(static_cast<vk::IView3DSpaceGenerator*>(first));
    const int32_t heldBefore = watched->GetRefCount();
    Send(&CClipModelBindPlugin::OnViewAdded, Object(view));
    EXPECT_NE(first, LinkerOf(Object(view)));
    // Exactly one reference fewer: the view's entry has let go of the old linker.
    EXPECT_EQ(heldBefore - 1, watched->GetRefCount());
    EXPECT_TRUE(OfferedBy(Object(view)));
}

TEST_F(PluginTest, TheInstrumentFollowsTheTrackballOfTheActiveView)
{
    Ref<CDataView> withModel = ViewWithModel();
    Ref<CDataView> empty(new CDataView());
    Ref<CDataView> unlinked = ViewWithModel();
    // The view named unlinked is left out on purpose: it has an active model but no linker, so
    // activating it must leave the instrument without a trackball.
    for (auto* view : {Object(withModel), Object(empty)})
        Send(&CClipModelBindPlugin::OnViewAdded, view);
    struct Case {
        const char* name;
        qvl::IObject* activated;
        bool controller;
    };
    // The step that is no view lies between two activations of the same view, to show the
    // trackball taken away and handed back.
    for (const Case& c :
         {Case{"view with a model", Object(withModel), true}, Case{"not a view", nullptr, false},
          Case{"view with a model again", Object(withModel), true}, Case{"view without models", Object(empty), false},
          Case{"view without linker", Object(unlinked), false}}) {
        Send(&CClipModelBindPlugin::OnViewActivated, c.activated);
        Pump();
        Ref<clipmodelbind::CMultiLayerTrackballController> held = instrument->GetController();
        EXPECT_EQ(c.controller, static_cast<bool>(held)) << c.name;
        if (c.controller) {
            EXPECT_EQ(static_cast<vk::I3DSpaceTrackballViewController*>(held.Get()), OfferedBy(c.activated).Get())
                << c.name;
        }
    }
    // Without the shell's application there is no accordion for the panel.
    EXPECT_EQ(nullptr, plugin->Panel());
    int result = 0;
    // No application import was set, so Initialize stops with -4. The tail of the printed text is
    // compared, which leaves room for output before it.
    const std::string printed = Printed([&] { result = plugin->Initialize(); });
    EXPECT_EQ(-4, result);
    EXPECT_TRUE(EndsWith(printed, "QVL_RETURN_EPOINTER_IF_NULL: [Src/ClipModelBindPlugin:69]\n")) << printed;
}

TEST_F(PluginTest, TransferredLinkersAreBoundToTheViewsThatHoldThemAndKeepTheirPose)
{
    Ref<vk::IDataViewLayer> sourceLayer, targetLayer;
    Ref<CDataView> source = ViewWithModel(&sourceLayer), target = ViewWithModel(&targetLayer);
    for (auto* view : {Object(source), Object(target)})
        Send(&CClipModelBindPlugin::OnViewAdded, view);
    // Two different poses show whose linker ended up where: top belongs to the source and left to
    // the target.
    LinkerOf(Object(source))->GetTrackball()->ViewTop();
    LinkerOf(Object(target))->GetTrackball()->ViewLeft();
    const osg::Matrixd top = LinkerOf(Object(source))->GetTrackball()->GetViewInverseMatrix();
    const osg::Matrixd left = LinkerOf(Object(target))->GetTrackball()->GetViewInverseMatrix();

    using Handler = void (CClipModelBindPlugin::*)(qvl::NotifyData&);
    struct Case {
        const char* name;
        Handler handler;
    };
    for (const Case& c :
         {Case{"copy", &CClipModelBindPlugin::OnViewCopied}, Case{"move", &CClipModelBindPlugin::OnViewMoved}}) {
        // Gives the target a new linker, or the move would start with the top pose that the copy
        // left there.
        Send(&CClipModelBindPlugin::OnViewAdded, Object(target));
        CloneLinkerInto(Object(source), Object(target));
        // A clone belongs to no view until it is bound.
        EXPECT_FALSE(OfferedBy(Object(target))) << c.name;
        Send(c.handler, Pair({Object(source), Object(target)}).Get());
        ASSERT_TRUE(OfferedBy(Object(target))) << c.name;
        EXPECT_TRUE(SamePose(top, ModelCamera(targetLayer))) << c.name;
    }

    // A swap exchanges the views' linkers through clones.
    Send(&CClipModelBindPlugin::OnViewAdded, Object(target));
    LinkerOf(Object(target))->GetTrackball()->ViewLeft();
    // Held because the next line replaces the source view's entry, which could otherwise be the
    // end of its linker; the clone for the target is made from it below.
    Ref<qvl::IObject> sourceEntry(static_cast<vk::IView3DSpaceGenerator*>(LinkerOf(Object(source))));
    CloneLinkerInto(Object(target), Object(source));
    qvl::Ref<qvl::IObject> swappedIn;
    // CloneLinkerInto cannot serve here, since the source view's entry is by now a clone of the
    // target's linker. The cast goes back through the IView3DSpaceGenerator part by which the
    // entry was taken.
    ASSERT_EQ(0, static_cast<qvl::ICloneable*>(
                     static_cast<CLayers3DSpaceLinker*>(static_cast<vk::IView3DSpaceGenerator*>(sourceEntry.Get())))
                     ->Clone(swappedIn.OutParam()));
    qvl::QueryRef<qvl::IUserDataContainer>(Object(target))
        ->SetUserData(CClipModelBindPlugin::LinkerKey(), swappedIn.Get());
    Send(&CClipModelBindPlugin::OnViewSwapped, Pair({Object(source), Object(target)}).Get());
    EXPECT_TRUE(SamePose(left, ModelCamera(sourceLayer)));
    EXPECT_TRUE(SamePose(top, ModelCamera(targetLayer)));
    EXPECT_TRUE(OfferedBy(Object(source)));
    EXPECT_TRUE(OfferedBy(Object(target)));

    // A transfer of one or three views, or from a view without linker, binds
    // nothing; only the wrong count is told.
    Ref<CDataView> bare(new CDataView());
    struct Refusal {
        std::vector<qvl::IObject*> views;
        const char* printed;
    };
    for (const Refusal& c : {Refusal{{Object(target)}, "QVL_ASSERT_AND_RETURN_IF: [Src/ClipModelBindPlugin:240]\n"},
                             Refusal{{Object(source), Object(target), Object(source)},
                                     "QVL_ASSERT_AND_RETURN_IF: [Src/ClipModelBindPlugin:240]\n"},
                             Refusal{{Object(bare), Object(target)}, ""}}) {
        // Puts an unbound clone into the target before each refusal, so a trackball offered
        // afterwards could only come from a binding the plug-in has to refuse.
        CloneLinkerInto(Object(source), Object(target));
        // The whole output is compared, so the view without linker has to be passed over in
        // silence.
        EXPECT_EQ(c.printed, Printed([&] { Send(&CClipModelBindPlugin::OnViewCopied, Pair(c.views).Get()); }))
            << c.views.size();
        EXPECT_FALSE(OfferedBy(Object(target))) << c.views.size();
    }
    // A source view whose entry is no linker of ours, or a target without
    // one, is told with the line of its step.
    Ref<CDataView> stranger(new CDataView());
    Ref<qvl::ICollection> notALinker(new qvl::Collection);
    Ref<qvl::IObject> entry = qvl::QueryRef<qvl::IObject>(notALinker.Get());
    Send(&CClipModelBindPlugin::OnViewAdded, Object(source));
    // The source is in order, but stranger was never announced, so the target holds no linker to
    // bind.
    EXPECT_EQ("QVL_ASSERT_AND_RETURN_IF_NULL: [Src/ClipModelBindPlugin:254]\n", Printed([&] {
                  Send(&CClipModelBindPlugin::OnViewMoved, Pair({Object(source), Object(stranger)}).Get());
              }));
    EXPECT_EQ("QVL_ASSERT_AND_RETURN_IF_NULL: [Src/ClipModelBindPlugin:244]\n", Printed([&] {
                  Send(&CClipModelBindPlugin::OnViewSwapped, Pair({entry.Get(), Object(source)}).Get());
              }));
    // A bare view instead of a collection stops the handler before it gets to count the views.
    EXPECT_EQ("QVL_ASSERT_AND_RETURN_IF_NULL: [Src/ClipModelBindPlugin:239]\n",
              Printed([&] { Send(&CClipModelBindPlugin::OnViewCopied, Object(source)); }));
}

// The shell's accordion of the data view dock, and nothing else.
class CAccordionHost : public shelltest::CHostDouble {
public:
    int GetAccordion(const char* id, vk::IAccordion** out) override
    {
        // Another id gets -1 and leaves out untouched. For the known one the temporary Ref adds a
        // reference and Detach hands it to the caller, while the host keeps its own.
        if (std::string(id) != "com.velquor.vk.client.view.data/1.0")
            return -1;
        *out = Ref<vk::IAccordion>(accordion.Get()).Detach();
        return 0;
    }
    Ref<toolstest::CAccordion> accordion{new toolstest::CAccordion};
};

class PanelPluginTest : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        // Set after the base SetUp, which fetches the plug-in. The base TearDown releases the
        // import while host still exists.
        plugin->SetImport("Application", layertest::ProxyOf(static_cast<vk::IApplication8*>(host.Get())).Get());
    }
    // The navigation panels standing in the accordion.
    int Panels() const { return host->accordion->area.findChildren<QWidget*>("Navigation3DSpaceSettings").size(); }
    Ref<CAccordionHost> host{new CAccordionHost};
};

TEST_F(PanelPluginTest, ThePanelStandsWhileTheActiveViewHasATrackball)
{
    // A view whose linker has no trackball yet: no panel, no controller,
    // until its first model arrives and the linker tells.
    Ref<CDataView> view(new CDataView());
    Send(&CClipModelBindPlugin::OnViewAdded, Object(view));
    Send(&CClipModelBindPlugin::OnViewActivated, Object(view));
    Pump();
    EXPECT_EQ(0, Panels());
    EXPECT_FALSE(instrument->GetController());
    Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(NewLayer().Get());
    ASSERT_EQ(0, Data(view)->AddLayer(layer.Get()));
    ASSERT_EQ(0, Data(view)->ActivateLayer(layer.Get()));
    // The view's change makes the linker relink from the event loop, and its notification is what
    // brings up the panel; the view is not activated again.
    Pump();
    EXPECT_EQ(1, Panels());
    EXPECT_EQ("3D Navigation", host->accordion->titles.back());
    EXPECT_EQ("com.velquor.vk.client.panel.3dnavigation/1.0", host->accordion->ids.back());
    EXPECT_TRUE(instrument->GetController());

    // Activated again: the panel is built anew, and stands once.
    QPointer<C3DSpaceNavigationSettings> first = plugin->Panel();
    Send(&CClipModelBindPlugin::OnViewActivated, Object(view));
    Pump();
    EXPECT_EQ(1, Panels());
    // A QPointer turns null when its object is destroyed, so the old panel was deleted and not
    // just taken out of the accordion.
    EXPECT_TRUE(first.isNull());

    // Locked layers disable the panel's controls, unlocked enable them.
    for (bool locked : {true, false}) {
        // The lock is set on the view, and the plug-in passes it on to the panel.
        ASSERT_EQ(0, Data(view)->SetLayersLocked(locked));
        Pump();
        ASSERT_NE(nullptr, plugin->Panel());
        EXPECT_EQ(!locked, plugin->Panel()->ModeBox()->isEnabled()) << locked;
    }

    // What is no data view takes the panel and the controller away.
    Send(&CClipModelBindPlugin::OnViewActivated, layer.Get());
    Pump();
    EXPECT_EQ(0, Panels());
    EXPECT_FALSE(instrument->GetController());
}

TEST_F(PanelPluginTest, APanelLeftByItsDestroyedViewDoesNothing)
{
    Ref<vk::IDataViewLayer> layer;
    Ref<CDataView> view = ViewWithModel(&layer);
    Send(&CClipModelBindPlugin::OnViewAdded, Object(view));
    Send(&CClipModelBindPlugin::OnViewActivated, Object(view));
    Pump();
    ASSERT_EQ(1, Panels());
    const osg::Matrixd before = ModelCamera(layer);
    // The plug-in is sent no deactivation, so the panel stays up over a view that is gone. The
    // layer lives on through the test's own reference, and its camera can still be read.
    view.Reset();
    Pump();
    ASSERT_EQ(1, Panels());
    QToolButton* top = plugin->Panel()->ViewButton("toolButtonViewTop");
    ASSERT_NE(nullptr, top);
    // Raised directly as pressed, the signal the view buttons act on.
    emit top->pressed();
    plugin->Panel()->ModeBox()->setCurrentIndex(0);
    EXPECT_EQ(before, ModelCamera(layer));
}

}  // namespace
