// The data view object: its layer stack, selection, overlays, events and
// display state, with the rendering cache, pass context, locking overlay,
// camera and viewport it relies on.
#include "ViewTestRig.h"

#include "views/DataViewContext.h"
#include "views/LockingOverlay.h"
#include "renderer/OSGCameraRTI.h"
#include "views/RenderingLayersCache.h"
#include "renderer/SimpleCamera.h"
#include "renderer/SimpleViewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace viewtest;

namespace {

// GoogleTest builds a new fixture object for each test, so the wiring is constructed again before
// every test body and destroyed after it.
class DataViewTest : public ::testing::Test {
protected:
    Wiring wiring{false};
};

// Takes the getter as a member pointer, so one helper serves the full, the selected and the
// visible list. The returned pointers carry no reference: they are good for comparing only while
// the test or the view holds the layers. A null list gives an empty vector.
std::vector<vk::IDataViewLayer*> LayersOf(CDataView* view, int (CDataView::*getter)(qvl::ICollection**))
{
    qvl::Ref<qvl::ICollection> list;
    EXPECT_GE((view->*getter)(list.OutParam()), 0);
    std::vector<vk::IDataViewLayer*> layers;
    for (int i = 0; list && i < list->GetCount(); ++i)
        layers.push_back(list->GetItemRef<vk::IDataViewLayer>(i).Get());
    return layers;
}

// Returns a copy of the text, so the result outlives the string object that the view handed out. A
// null title reads as empty.
std::string Title(CDataView* view)
{
    qvl::Ref<qvl::IString> title;
    EXPECT_EQ(view->GetTitle(title.OutParam()), 0);
    return title ? title->GetString() : "";
}

qvl::Ref<qvl::ICollection> ListOf(std::initializer_list<CTestLayer*> layers)
{
    qvl::Ref<qvl::ICollection> list(new qvl::Collection());
    for (CTestLayer* layer : layers)
        list->Add(layer->AsLayer());
    return list;
}

}  // namespace

// The first layer added to an empty view selects itself and raises the selection events after the
// add events; the next one raises only the add events. AddLayerEx with false suppresses the
// selection even for a first layer.
TEST_F(DataViewTest, FirstLayerIsSelectedAndLaterOnesAreNot)
{
    qvl::Ref<CDataView> view = NewView();
    qvl::Ref<CEventLog> events = Listen(view.Get());
    auto a = MakeLayer("A");
    auto b = MakeLayer("B");
    auto c = MakeLayer("C");
    ASSERT_EQ(view->AddLayer(a->AsLayer()), 0);
    EXPECT_EQ(events->events,
              (std::vector<std::string>{"LayerAdded", "TitleChanged", "LayersSelected", "LayerSelected"}));
    // Arguments are recorded in step with the event names, so index 3 belongs to LayerSelected.
    EXPECT_EQ(events->arguments[3].Get(), static_cast<qvl::IObject*>(a->AsLayer()));
    EXPECT_EQ(a->attached, 1);
    events->Clear();
    ASSERT_EQ(view->AddLayer(b->AsLayer()), 0);
    EXPECT_EQ(events->events, (std::vector<std::string>{"LayerAdded", "TitleChanged"}));

    qvl::Ref<CDataView> other = NewView();
    ASSERT_EQ(other->AddLayerEx(c->AsLayer(), false), 0);
    qvl::Ref<vk::IDataViewLayer> selected;
    other->GetSelectedLayer(selected.OutParam());
    EXPECT_FALSE(selected);
    EXPECT_EQ(Title(view.Get()), "A, B");
    EXPECT_EQ(Title(NewView().Get()), "No data");
}

// The stack is listed from bottom to top, and every insertion has a defined place even when its
// reference layer is missing.
TEST_F(DataViewTest, InsertionsAndMovesAtTheEdgesOfTheStack)
{
    qvl::Ref<CDataView> view = NewView();
    auto a = MakeLayer("A");
    auto b = MakeLayer("B");
    auto x = MakeLayer("X");
    auto y = MakeLayer("Y");
    auto z = MakeLayer("Z");
    view->AddLayer(a->AsLayer());
    view->AddLayer(b->AsLayer());
    // Starting from A, B, the three insertions give A, B, X, then A, B, X, Y, then Z, A, B, X, Y.
    view->InsertLayerBefore(z->AsLayer(), x->AsLayer());  // z is not in the view: x goes on top
    view->InsertLayerAfter(x->AsLayer(), y->AsLayer());   // after the top layer: on top
    view->InsertLayerBefore(a->AsLayer(), z->AsLayer());
    EXPECT_EQ(LayersOf(view.Get(), &CDataView::GetLayers),
              (std::vector<vk::IDataViewLayer*>{z->AsLayer(), a->AsLayer(), b->AsLayer(), x->AsLayer(), y->AsLayer()}));

    qvl::Ref<CEventLog> events = Listen(view.Get());
    // Moving the top layer up or the bottom layer down succeeds without changing anything, and so
    // raises no event.
    EXPECT_EQ(view->MoveLayerUp(y->AsLayer()), 0);
    EXPECT_EQ(view->MoveLayerDown(z->AsLayer()), 0);
    EXPECT_TRUE(events->events.empty());
    // A trades places with B, its upper neighbour. The title lists the names in stack order, so it
    // changes with the move.
    EXPECT_EQ(view->MoveLayerUp(a->AsLayer()), 0);
    EXPECT_EQ(events->events, (std::vector<std::string>{"LayerMoved", "TitleChanged"}));
    EXPECT_EQ(Title(view.Get()), "Z, B, A, X, Y");
}

// Covers both ways of selecting several layers: adding to the selection and, with true as the last
// argument, replacing it.
TEST_F(DataViewTest, SelectionEventsFollowTheChange)
{
    qvl::Ref<CDataView> view = NewView();
    auto a = MakeLayer("A");
    auto b = MakeLayer("B");
    // Both are added unselected so that SelectLayer alone decides the starting state, and the log
    // is attached only afterwards to keep these steps out of it.
    view->AddLayerEx(a->AsLayer(), false);
    view->AddLayerEx(b->AsLayer(), false);
    view->SelectLayer(b->AsLayer());
    qvl::Ref<CEventLog> events = Listen(view.Get());

    view->SelectLayers(ListOf({a.Get()}).Get(), false);
    // The selection comes back in stack order, A before B, although B was selected first.
    EXPECT_EQ(LayersOf(view.Get(), &CDataView::GetSelectedLayers),
              (std::vector<vk::IDataViewLayer*>{a->AsLayer(), b->AsLayer()}));
    EXPECT_EQ(events->events, (std::vector<std::string>{"LayersSelected", "LayerSelected"}));
    // LayerSelected names a layer only when exactly one is selected; with two it still fires, but
    // carries null.
    EXPECT_EQ(events->arguments[1].Get(), nullptr);  // two selected

    events->Clear();
    view->SelectLayers(ListOf({a.Get()}).Get(), true);
    // Replacing the selection reports the layer that leaves it before the new state is announced,
    // and B is detached in the same step.
    EXPECT_EQ(events->events, (std::vector<std::string>{"LayerDeselected", "LayersSelected", "LayerSelected"}));
    EXPECT_EQ(events->arguments[0].Get(), static_cast<qvl::IObject*>(b->AsLayer()));
    EXPECT_EQ(events->arguments[2].Get(), static_cast<qvl::IObject*>(a->AsLayer()));
    EXPECT_EQ(b->detached, 1);

    events->Clear();
    // Selecting what is already the whole selection is a no-op, so listeners do not see a repeated
    // event.
    view->SelectLayers(ListOf({a.Get()}).Get(), true);
    EXPECT_TRUE(events->events.empty());

    qvl::Ref<vk::IDataViewLayer> current;
    view->GetCurrentLayer(current.OutParam());
    EXPECT_EQ(current.Get(), a->AsLayer());
    // Null is a valid argument here: it clears the selection.
    view->SelectLayer(nullptr);
    EXPECT_TRUE(LayersOf(view.Get(), &CDataView::GetSelectedLayers).empty());
}

// The selection must not be left empty while layers remain, and the canvas geometry must not
// outlive the last layer.
TEST_F(DataViewTest, RemovingLayersSelectsAnotherOrResetsTheCanvas)
{
    qvl::Ref<CDataView> view = NewView();
    auto a = MakeLayer("A");
    auto b = MakeLayer("B");
    auto c = MakeLayer("C");
    view->AddLayer(a->AsLayer());
    view->AddLayer(b->AsLayer());
    view->AddLayer(c->AsLayer());
    const float shift[2] = {3.0f, -4.0f};
    // Scale and shift are moved off their defaults first; otherwise the reset at the end would
    // change nothing and raise no events.
    ASSERT_EQ(view->SetScale(2.0f), 0);
    ASSERT_EQ(view->SetCanvasShift(shift), 0);

    // A was the selected layer, having been added first. Of the remaining B and C, the top one, C,
    // takes over the selection.
    ASSERT_EQ(view->RemoveLayer(a->AsLayer()), 0);
    EXPECT_EQ(LayersOf(view.Get(), &CDataView::GetSelectedLayers), (std::vector<vk::IDataViewLayer*>{c->AsLayer()}));
    EXPECT_EQ(a->detached, 1);

    qvl::Ref<CEventLog> events = Listen(view.Get());
    // Two layers are left, so there are two LayerDeleted events, but the canvas is reset once for
    // the whole call and not once per layer.
    ASSERT_EQ(view->RemoveAllLayers(), 0);
    EXPECT_EQ(events->Count("LayerDeleted"), 2);
    EXPECT_EQ(events->Count("ScaleChanged"), 1);
    EXPECT_EQ(events->Count("CanvasShiftChanged"), 1);
    float scale = 0.0f;
    // Preset to 1 so that the zeros below have to come from the view.
    float now[2] = {1.0f, 1.0f};
    view->GetScale(&scale);
    view->GetCanvasShift(now);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(now[0], 0.0f);
    EXPECT_EQ(now[1], 0.0f);
}

// Overlays are sorted by their order number, and those with equal numbers stay in the order in
// which they were added.
TEST_F(DataViewTest, OverlaysKeepTheirOrderAndAreHeldOnce)
{
    qvl::Ref<CDataView> view = NewView();
    qvl::Ref<CTestOverlay> first(new CTestOverlay()), veil(new CTestOverlay()), second(new CTestOverlay());
    view->AddOverlay(first.Get(), 5);
    view->AddOverlay(veil.Get(), -100);
    view->AddOverlay(second.Get(), 5);
    // The overlay is already held, so this call neither adds it again nor moves it: order -200
    // would otherwise have put it in front of the veil.
    view->AddOverlay(first.Get(), -200);
    qvl::Ref<qvl::ICollection> overlays;
    // The collection is live: the counts below follow the view's changes without another
    // GetOverlays call.
    view->GetOverlays(overlays.OutParam());
    ASSERT_EQ(overlays->GetCount(), 3);
    EXPECT_EQ(overlays->GetItemRef<vk::IOverlay>(0).Get(), veil.Get());
    EXPECT_EQ(overlays->GetItemRef<vk::IOverlay>(1).Get(), first.Get());
    EXPECT_EQ(overlays->GetItemRef<vk::IOverlay>(2).Get(), second.Get());

    ASSERT_EQ(view->SetLockMode(true), 0);
    // Locking a view that is already locked adds no second overlay, so the count goes from 3 to 4
    // and not to 5.
    ASSERT_EQ(view->SetLockMode(true), 0);
    EXPECT_EQ(overlays->GetCount(), 4);
    // After the overlay of the same order added before it.
    qvl::Ref<vk::IOverlay3> locking = overlays->GetItemRef<vk::IOverlay3>(1);
    EXPECT_TRUE(locking);
    // Unlocking takes out only the locking overlay; the three added by the test remain.
    ASSERT_EQ(view->SetLockMode(false), 0);
    EXPECT_EQ(overlays->GetCount(), 3);
    EXPECT_EQ(view->RemoveOverlay(veil.Get()), 0);
    EXPECT_EQ(overlays->GetCount(), 2);
}

// Listeners that react to LayerUpdated must already find the layer out of the visible list, which
// is why the order of the two events matters.
TEST_F(DataViewTest, LayerThatHidesItselfIsHiddenBeforeItsUpdateIsRaised)
{
    qvl::Ref<CDataView> view = NewView();
    auto a = MakeLayer("A");
    view->AddLayer(a->AsLayer());
    qvl::Ref<CEventLog> events = Listen(view.Get());
    // The flag is changed silently; the view notices it only when the layer fires its update.
    a->visible = false;
    a->FireUpdated();
    EXPECT_EQ(events->events, (std::vector<std::string>{"LayerHidden", "LayerUpdated"}));
    EXPECT_TRUE(LayersOf(view.Get(), &CDataView::GetVisibleLayers).empty());

    // Once the widget is gone the handlers do nothing.
    delete view->Widget();
    // The view object outlives its widget here. A layer update that still arrives must have no
    // effect, and an explicit UpdateView reports a failed precondition.
    events->Clear();
    a->FireUpdated();
    EXPECT_TRUE(events->events.empty());
    EXPECT_EQ(view->UpdateView(true), qvl::STATUS_PRECONDITION);
}

// Without a layer SetScale reports success but raises nothing; with one it raises ScaleChanged and
// StateChanged once each.
TEST_F(DataViewTest, ScaleIsChangedOnlyWithLayersAndOnlyToUsableValues)
{
    qvl::Ref<CDataView> view = NewView();
    qvl::Ref<CEventLog> events = Listen(view.Get());
    EXPECT_EQ(view->SetScale(2.0f), 0);
    EXPECT_TRUE(events->events.empty());
    auto a = MakeLayer("A");
    view->AddLayer(a->AsLayer());
    // Drops the events of adding the layer, so the counts below belong to SetScale alone.
    events->Clear();
    EXPECT_EQ(view->SetScale(2.0f), 0);
    EXPECT_EQ(events->Count("ScaleChanged"), 1);
    EXPECT_EQ(events->Count("StateChanged"), 1);

    // The canvas mappings divide by the scale: it stays positive and finite.
    events->Clear();
    // The list covers zero, negative, infinite and NaN. NaN needs its own check in an
    // implementation, because every ordered comparison with it is false.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
        EXPECT_EQ(view->SetScale(bad), qvl::STATUS_PRECONDITION) << bad;
    const float badShift[2] = {std::nanf(""), 0.0f};
    EXPECT_EQ(view->SetCanvasShift(badShift), qvl::STATUS_PRECONDITION);
    EXPECT_TRUE(events->events.empty());
    // The rejected values must leave the earlier 2.0 in place, not fall back to 1.0.
    float scale = 0.0f;
    view->GetScale(&scale);
    EXPECT_EQ(scale, 2.0f);
}

// Adopting a state compares it with the current one and raises one event per property that
// differs, so an equal state passes silently.
TEST_F(DataViewTest, AdoptedStatesRaiseOnlyWhatChanged)
{
    qvl::Ref<CDataView> view = NewView();
    qvl::Ref<CEventLog> events = Listen(view.Get());
    qvl::Ref<vk::IDataViewState> same;
    ASSERT_EQ(view->GetState(same.OutParam()), 0);
    ASSERT_EQ(view->SetState(same.Get()), 0);
    EXPECT_TRUE(events->events.empty());

    qvl::Ref<vk::IDataViewState1> nudged = qvl::QueryRef<vk::IDataViewState1>(same.Get());
    // Scale 1.00005 is carried into the clone through the same state object; adopting that clone
    // must not raise ScaleChanged.
    nudged->SetScale(1.0f + 5e-5f);
    qvl::Ref<vk::IDataViewState> copy;
    nudged->Clone(copy.OutParam());
    ASSERT_EQ(view->SetState(copy.Get()), 0);
    EXPECT_TRUE(events->events.empty());

    // A fresh state is altered in three properties. Their events come in a fixed order, invert
    // mode, mono option, scale, and the untouched stereo flag and shift raise none.
    qvl::Ref<vk::IDataViewState1> changed(new CDataViewState());
    changed->SetInvertMode(true);
    changed->SetMonoOption(2);
    changed->SetScale(3.0f);
    ASSERT_EQ(view->SetState(changed.Get()), 0);
    EXPECT_EQ(events->events, (std::vector<std::string>{"InvertModeChanged", "MonoFrameChanged", "ScaleChanged"}));
}

// A state that arrives from outside is adopted only if its format id is the view's own and its
// scale can be used; anything else is dropped without an event.
TEST_F(DataViewTest, CooperativeStatesAreReadOnlyFromTheViewStateFormatWithUsableValues)
{
    qvl::Ref<CDataView> view = NewView();
    qvl::Ref<CEventLog> events = Listen(view.Get());
    // Feeds the text to the view the way a StateChanged notification would. Adopt takes over the
    // reference that Create returns, so the string is released once, when the lambda ends.
    auto deliver = [&view](const std::string& text) {
        qvl::Ref<qvl::IString> argument = qvl::Ref<qvl::IString>::Adopt(qvl::String::Create(text));
        qvl::NotifyData data{nullptr, coop::ICooperable::IID(), "StateChanged", argument.Get(), 0};
        view->SetCooperativeState(data);
    };
    // Wraps the members in the envelope that names the format, so one set of members can be sent
    // under a right and a wrong id.
    auto document = [](const char* serid, const char* members) {
        return std::string("{\"obj\":{\"serid\":\"") + serid + "\"," + members + "}}";
    };
    // The mono option 1 differs from the view's current value, so an accepted document is bound to
    // show as an event. Without that difference the refusal under the wrong id would prove
    // nothing.
    const char* kMembers =
        "\"stereo\":false,\"mono_option\":1,\"invert_mode\":false,\"scale\":1.0,"
        "\"shift_x\":0.0,\"shift_y\":0.0";
    deliver("");
    EXPECT_TRUE(events->events.empty());

    // Well formed, but naming another format (here the tab state's): refused.
    deliver(document(vk::kViewTabStateSerId, kMembers));
    // A scale the view cannot map through: refused.
    for (const char* bad : {"\"stereo\":false,\"mono_option\":0,\"invert_mode\":false,\"scale\":0.0,"
                            "\"shift_x\":0.0,\"shift_y\":0.0",
                            "\"stereo\":false,\"mono_option\":0,\"invert_mode\":false,\"scale\":-2.0,"
                            "\"shift_x\":0.0,\"shift_y\":0.0"})
        deliver(document(vk::kDataViewStateSerId, bad));
    // One check covers all the refused documents, since none of them may have raised anything.
    EXPECT_TRUE(events->events.empty());

    // These are the same members as in the refused document, now under the right id: only the mono
    // option differs from the view, so only its event appears.
    deliver(document(vk::kDataViewStateSerId, kMembers));
    EXPECT_EQ(events->events, (std::vector<std::string>{"MonoFrameChanged"}));
    EXPECT_EQ(events->IntOf("MonoFrameChanged"), 1);
    // A mono option the views do not know is taken: such a view shows nothing.
    events->Clear();
    deliver(document(vk::kDataViewStateSerId,
                     "\"stereo\":false,\"mono_option\":7,\"invert_mode\":false,"
                     "\"scale\":1.0,\"shift_x\":0.0,\"shift_y\":0.0"));
    EXPECT_EQ(events->IntsOf("MonoFrameChanged"), (std::vector<int>{7}));
}

// An unknown stored mode leaves the view at its default of 3, while a known one, 4, is taken over.
TEST_F(DataViewTest, StoredStereoModeOutsideTheKnownModesIsIgnored)
{
    // The setting has to be in place before the view is created, and a second view is created to
    // pick up the second value.
    wiring.Config().values["VideoSettings\\StereoMode"] = "7";
    qvl::Ref<CDataView> view = NewView();
    int mode = -1;
    view->GetStereoMode(&mode);
    EXPECT_EQ(mode, 3);
    wiring.Config().values["VideoSettings\\StereoMode"] = "4";
    qvl::Ref<CDataView> stored = NewView();
    stored->GetStereoMode(&mode);
    EXPECT_EQ(mode, 4);
}

// ------------------------------------------------------------------ cache

TEST(RenderingLayersCacheTest, MatchesKeysReplacesAndForgets)
{
    // The test follows one layer through a miss, a store, a replacement and a removal, with two
    // distinct data objects to tell the stored results apart.
    qvl::Ref<CRenderingLayersCache> cache(new CRenderingLayersCache());
    auto layer = MakeLayer("A");
    qvl::Ref<qvl::IObject> data(new qvl::Collection());
    qvl::Ref<qvl::IObject> other(new qvl::Collection());
    EXPECT_FALSE(cache->GetLayerData(layer.Get(), {1, 2}));
    cache->SetLayerData(layer->AsLayer(), data.Get(), {1, 2});
    EXPECT_EQ(cache->GetLayerData(layer->AsLayer(), {1, 2}).Get(), data.Get());
    // A key matches only as a whole: a prefix, the same codes in another order, a longer key and
    // an empty key all miss.
    for (const std::vector<int>& key : {std::vector<int>{1}, {2, 1}, {1, 2, 3}, {}})
        EXPECT_FALSE(cache->GetLayerData(layer->AsLayer(), key));
    EXPECT_FALSE(cache->GetOverlayData(layer->AsLayer(), {1, 2}));  // separate lists

    // A layer has one entry, so storing under {4} replaces the data for {1, 2} and the count stays
    // at 1.
    cache->SetLayerData(layer->AsLayer(), other.Get(), {4});
    EXPECT_FALSE(cache->GetLayerData(layer->AsLayer(), {1, 2}));
    EXPECT_EQ(cache->GetLayerData(layer->AsLayer(), {4}).Get(), other.Get());
    EXPECT_EQ(cache->LayerEntryCount(), 1u);
    cache->RemoveLayerData(layer->AsLayer());
    EXPECT_FALSE(cache->GetLayerData(layer->AsLayer(), {4}));
    // Removal leaves an entry with an empty key behind, so this lookup does match it, but finds
    // null data.
    EXPECT_FALSE(cache->GetLayerData(layer->AsLayer(), {}));
    EXPECT_EQ(cache->SetLayerData(nullptr, data.Get(), {1}), qvl::STATUS_NULL_POINTER);
}

// Dead entries are dropped lazily by Find, and only those that it reaches before its match.
TEST(RenderingLayersCacheTest, EntriesOfDestroyedLayersGoWhenALookupPassesThem)
{
    qvl::Ref<CRenderingLayersCache> cache(new CRenderingLayersCache());
    auto a = MakeLayer("A");
    auto b = MakeLayer("B");
    auto c = MakeLayer("C");
    qvl::Ref<qvl::IObject> data(new qvl::Collection());
    cache->SetLayerData(a->AsLayer(), data.Get(), {1});
    cache->SetLayerData(b->AsLayer(), data.Get(), {1});
    cache->SetLayerData(c->AsLayer(), data.Get(), {1});
    // Releases the test's reference to B. The cache holds layers weakly, so B is destroyed
    // although its entry is still listed.
    b.Reset();
    EXPECT_TRUE(cache->GetLayerData(a->AsLayer(), {1}));  // stops before b
    EXPECT_EQ(cache->LayerEntryCount(), 3u);
    cache->SetLayerData(a->AsLayer(), data.Get(), {1});  // stores never prune
    EXPECT_EQ(cache->LayerEntryCount(), 3u);
    // C is the third entry, so the search passes the dead B, erases it and leaves 2 of the 3
    // entries.
    EXPECT_TRUE(cache->GetLayerData(c->AsLayer(), {1}));  // walks past b
    EXPECT_EQ(cache->LayerEntryCount(), 2u);
}

// ------------------------------------------------------------------ context, overlay, camera

TEST(DataViewContextTest, MappingsAreInversesAboutThePassCentre)
{
    // A pass of 1000 x 600 at offset (10, 20) with scale 2 and no shift, so offset, size and scale
    // each show up separately in the results.
    qvl::Ref<CDataViewContext> context(new CDataViewContext(4, 1, vk::RectF{10, 20, 1000, 600}, 2.0f, 0.0f, 0.0f));
    float canvas[2] = {1, 1};
    // The canvas origin lies at x = 10 + 500 = 510 and y = 20 + 300 - 1 = 319, one pixel less than
    // half the height.
    context->ScreenToCanvas(vk::PointF{10 + 500, 20 + 300 - 1}, canvas);
    EXPECT_FLOAT_EQ(canvas[0], 0.0f);
    EXPECT_FLOAT_EQ(canvas[1], 0.0f);
    float screen[2] = {0, 0};
    context->CanvasToScreen(vk::PointF{0, 0}, screen);
    EXPECT_FLOAT_EQ(screen[0], 510.0f);
    EXPECT_FLOAT_EQ(screen[1], 319.0f);
    vk::RectF visible{};
    // The visible size is the pass divided by the scale, 1000 / 2 = 500 by 600 / 2 = 300, centred
    // on the origin, so the corner is (-250, -150).
    context->GetVisibleCanvasRect(&visible);
    EXPECT_FLOAT_EQ(visible.width, 500.0f);
    EXPECT_FLOAT_EQ(visible.height, 300.0f);
    EXPECT_FLOAT_EQ(visible.x, -250.0f);
    EXPECT_FLOAT_EQ(visible.y, -150.0f);
    // Shifted: the inverse still holds for any point.
    qvl::Ref<CDataViewContext> shifted(new CDataViewContext(1, 4, vk::RectF{0, 0, 640, 480}, 1.5f, 7.0f, -3.0f));
    shifted->CanvasToScreen(vk::PointF{12.5f, -40.0f}, screen);
    shifted->ScreenToCanvas(vk::PointF{screen[0], screen[1]}, canvas);
    // The round trip goes through float arithmetic with a scale of 1.5, so the result is compared
    // with a tolerance.
    EXPECT_NEAR(canvas[0], 12.5f, 1e-4);
    EXPECT_NEAR(canvas[1], -40.0f, 1e-4);
    EXPECT_EQ(shifted->ScreenToCanvas(vk::PointF{0, 0}, nullptr), qvl::STATUS_PRECONDITION);
}

namespace {

// A renderer that draws nothing: it keeps the last colour and the last filled rectangle for the
// test to compare, and accepts the other calls without recording them.
class CRecording2D : public stereoout::IBasic2DRenderer, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_REFCOUNT(CRecording2D)
    int QueryInterface(const char*, void**) override { return -3; }
    int SetColor4f(float r, float g, float b, float a) override
    {
        colour = {r, g, b, a};
        return 0;
    }
    int SetColor3f(float, float, float) override { return 0; }
    int Reserved() override { return -2; }
    int FillRect(float x, float y, float w, float h) override
    {
        filled = {x, y, w, h};
        return 0;
    }
    int DrawRect(float, float, float, float) override { return 0; }
    int DrawLines(const float*, unsigned) override { return 0; }
    int DrawText(float, float, const char*) override { return 0; }
    int DrawCircle(float, float, float) override { return 0; }
    std::vector<float> colour, filled;
};

}  // namespace

// Checks the veil against the rectangle that the context itself reports, then against the worked
// numbers.
TEST(LockingOverlayTest, VeilsTheVisibleCanvasAndTakesNoInput)
{
    qvl::Ref<CLockingOverlay> veil(new CLockingOverlay());
    // Scale 1 over a 300 x 200 pass whose visible corner is (-10, 20).
    qvl::Ref<CDataViewContext> context(new CDataViewContext(4, 1, vk::RectF{0, 0, 300, 200}, 1.0f, -140.0f, -120.0f));
    vk::RectF visible{};
    // Half the pass is 150 x 100, and the shift is subtracted from the negative half: -150 + 140 =
    // -10 and -100 + 120 = 20.
    context->GetVisibleCanvasRect(&visible);
    qvl::Ref<CRecording2D> renderer(new CRecording2D());
    EXPECT_EQ(veil->Draw(renderer.Get(), context.Get()), 0);
    EXPECT_EQ(renderer->colour, (std::vector<float>{0, 0, 0, 0.5f}));
    EXPECT_EQ(renderer->filled, (std::vector<float>{visible.x, visible.y, 300, 200}));
    EXPECT_FLOAT_EQ(visible.x, -10.0f);
    EXPECT_FLOAT_EQ(visible.y, 20.0f);
    EXPECT_EQ(veil->Draw(nullptr, context.Get()), qvl::STATUS_PRECONDITION);
    // Input handlers answer "not implemented" even for null arguments, which they never look at.
    EXPECT_EQ(veil->OnMouseEvent(nullptr, nullptr), -2);
    EXPECT_EQ(veil->OnMouseWheel(0, 120, nullptr), -2);
    EXPECT_EQ(veil->OnMouseWheelEvent(nullptr, nullptr), -2);
    EXPECT_EQ(veil->OnKeyEvent(nullptr, nullptr), -2);
    // A marker address that is only compared, never dereferenced. RenderToImage reports success
    // yet must leave the output alone, so a caller cannot take success to mean that there is an
    // image.
    qvl::IImage* untouched = reinterpret_cast<qvl::IImage*>(0x1);
    EXPECT_EQ(veil->RenderToImage(context.Get(), &untouched, nullptr), 0);
    EXPECT_EQ(untouched, reinterpret_cast<qvl::IImage*>(0x1));
}

// The setters do not compare old and new values: each successful call raises its event, even when
// the matrix is the one already set.
TEST(SimpleCameraTest, SettersRaiseTheirEventEvenForEqualValues)
{
    double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    qvl::Ref<CSimpleCamera> camera(new CSimpleCamera(identity, identity));
    qvl::Ref<CEventLog> events(new CEventLog());
    camera->ViewTransformChangedEvent(events.Get(), 0, true);
    camera->ProjectionTransformChangedEvent(events.Get(), 0, true);
    EXPECT_EQ(camera->SetViewMatrix(identity), 0);
    EXPECT_EQ(camera->SetProjectionMatrix(identity), 0);
    // The null matrix is refused before any event, which is why the log below holds exactly one
    // entry per successful setter.
    EXPECT_EQ(camera->SetViewMatrix(nullptr), qvl::STATUS_PRECONDITION);
    EXPECT_EQ(events->events, (std::vector<std::string>{"ViewTransformChanged", "ProjectionTransformChanged"}));

    // Built from a size alone, the viewport starts at the origin; SetViewport then replaces all
    // four values, including the position.
    qvl::Ref<CSimpleViewport> viewport(new CSimpleViewport(640, 480));
    int rect[4] = {};
    viewport->GetViewport(rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{0, 0, 640, 480}));
    // Subscribed only after the first read, so the single counted event belongs to SetViewport.
    viewport->ViewportChangedEvent(events.Get(), 0, true);
    const int changed[4] = {10, 10, 320, 240};
    viewport->SetViewport(changed);
    viewport->GetViewport(rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{10, 10, 320, 240}));
    EXPECT_EQ(events->Count("ViewportChanged"), 1);
}

// Everything checked here is set up without a graphics context having been realised: size,
// buffers, image format and render target all come from the traits and the constructor.
TEST(OSGCameraRTITest, BuiltFromTraitsAndResizedBeforeAnyViewerDrew)
{
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits();
    traits->width = 640;
    traits->height = 480;
    traits->doubleBuffer = true;
    osg::ref_ptr<COSGCameraRTI> camera = new COSGCameraRTI(*traits);
    EXPECT_EQ(camera->getViewport()->width(), 640);
    EXPECT_EQ(camera->getViewport()->height(), 480);
    // A double-buffered context draws to and reads from the back buffer; the single-buffered one
    // at the end uses the front buffer.
    EXPECT_EQ(camera->getDrawBuffer(), static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(camera->getReadBuffer(), static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(camera->GetImage()->s(), 640);
    EXPECT_EQ(camera->GetImage()->t(), 480);
    EXPECT_EQ(camera->GetImage()->getPixelFormat(), static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(camera->getRenderTargetImplementation(), osg::Camera::FRAME_BUFFER_OBJECT);

    // No viewer has drawn yet, so the call returns a null-pointer status, but the image and the
    // viewport already have the new size. The status therefore does not mean that nothing changed.
    EXPECT_EQ(camera->Resize(800, 600), qvl::STATUS_NULL_POINTER);
    EXPECT_EQ(camera->GetImage()->s(), 800);
    EXPECT_EQ(camera->getViewport()->height(), 600);

    traits->doubleBuffer = false;
    osg::ref_ptr<COSGCameraRTI> single = new COSGCameraRTI(*traits);
    EXPECT_EQ(single->getDrawBuffer(), static_cast<GLenum>(GL_FRONT));
}

// Fitting divides the fit rectangle by the widget's size to get one ratio per axis; the scale is
// the inverse of the ratio chosen.
TEST_F(DataViewTest, FittingUsesTheFitRectangleAndNeverDividesByZero)
{
    qvl::Ref<CDataView> view = NewView();
    auto a = MakeLayer("A");
    view->AddLayer(a->AsLayer());
    // The widget's size is the divisor of both ratios, so it is fixed here to make the expected
    // scales exact.
    view->Widget()->resize(500, 500);
    float rect[4] = {};
    // Until a rectangle has been set there is none to return, and the call fails.
    EXPECT_EQ(view->GetFitRect(rect), qvl::STATUS_PRECONDITION);
    const float fit[4] = {100, 100, 200, 100};
    ASSERT_EQ(view->SetFitRect(fit), 0);
    ASSERT_EQ(view->GetFitRect(rect), 0);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), std::vector<float>(fit, fit + 4));

    float scale = 0.0f, shift[2] = {0.0f, 0.0f};
    // 200 / 500 = 0.4 and 100 / 500 = 0.2; the inverse of 0.4 is 2.5, at which the width just
    // fills the window.
    ASSERT_EQ(view->FitToWindow(), 0);  // ratios 0.4 and 0.2: the larger fits
    view->GetScale(&scale);
    view->GetCanvasShift(shift);
    EXPECT_FLOAT_EQ(scale, 2.5f);
    // The shift brings the rectangle's centre to the middle of the view: -(100 + 200 / 2) = -200
    // and -(100 + 100 / 2) = -150.
    EXPECT_FLOAT_EQ(shift[0], -200.0f);
    EXPECT_FLOAT_EQ(shift[1], -150.0f);
    // Filling takes the smaller ratio instead, 0.2, so the scale is 5 and the width extends beyond
    // the window.
    ASSERT_EQ(view->FillWindow(), 0);
    view->GetScale(&scale);
    EXPECT_FLOAT_EQ(scale, 5.0f);

    // Content without width: the height decides instead of a division by 0.
    const float flat[4] = {0, 0, 0, 100};
    view->SetFitRect(flat);
    // The width's ratio is 0 and is passed over; the height's ratio, 100 / 500 = 0.2, gives 5
    // again.
    ASSERT_EQ(view->FillWindow(), 0);
    view->GetScale(&scale);
    EXPECT_TRUE(std::isfinite(scale));
    EXPECT_FLOAT_EQ(scale, 5.0f);
    // Null clears the rectangle, after which reading it fails as it did at the start.
    view->SetFitRect(nullptr);
    EXPECT_EQ(view->GetFitRect(rect), qvl::STATUS_PRECONDITION);
}
