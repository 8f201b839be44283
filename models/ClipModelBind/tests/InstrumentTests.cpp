// The "Trackball Navigation" instrument over a real trackball linked to a
// real 3D model layer: which mouse events it takes, and when it is offered.
#include "TrackballNavigatorInstrument.h"

#include "EventLog.h"
#include "ModelLayerRig.h"

#include "views/MouseEvent.h"

#include <QCursor>
#include <QString>

namespace {

using clipmodelbind::CMultiLayerTrackballController;
using clipmodelbind::CTrackballNavigatorInstrument;
using qvl::Ref;

// Modifier values that Send passes on to the event; the drag cases hold one at a time, and 0 means
// that no key is held.
const int kShift = 1, kCtrl = 2;

class InstrumentTest : public clipmodelbindtest::ModelLayerTest {
protected:
    // The base SetUp must come first, because NewLayer builds from the model it loads. The
    // instrument is left without a controller, so a test that needs one hands it over itself.
    void SetUp() override
    {
        ModelLayerTest::SetUp();
        layer = NewLayer();
        controller = Ref<CMultiLayerTrackballController>(new CMultiLayerTrackballController());
        // This link is what makes a drag visible to the tests: the trackball moves the camera of
        // the layers it was given, and MainCamera reads it back from the layer.
        controller->SetLayers({Ref<qvl::IObject>(layer.Get())});
        instrument = Ref<CTrackballNavigatorInstrument>(new CTrackballNavigatorInstrument());
    }

    // Sends one event; true when the instrument marked it handled.
    bool Send(int kind, int buttons, int modifiers, int x, int y)
    {
        Ref<CMouseEvent> event(new CMouseEvent(nullptr, &x, &y, &buttons, &modifiers, kind));
        Ref<layertest::CContext> context(new layertest::CContext(0));
        // The result is 0 for a refused event as well, so IsHandled is the one sign of whether the
        // instrument took it.
        EXPECT_EQ(0, instrument->OnMouseEvent(event.Get(), context.Get()));
        return event->IsHandled();
    }

    bool IsVisible()
    {
        bool visible = false;
        EXPECT_EQ(0, instrument->IsVisible(&visible));
        return visible;
    }

    Ref<vk::I3DModelDataViewLayer7> layer;
    Ref<CMultiLayerTrackballController> controller;
    Ref<CTrackballNavigatorInstrument> instrument;
};

// A drag is press (1), drag moves (6) and its end (7); the end may come
// without buttons.
TEST_F(InstrumentTest, OnlyAPlainLeftDragTurnsTheModel)
{
    instrument->SetController(controller.Get());
    struct Case {
        const char* name;
        int buttons;
        int modifiers;
        bool taken;
    };
    // The buttons have to equal BUTTON_LEFT, not just contain it: left and right together are
    // refused. One held modifier is enough to refuse the left button too.
    const Case cases[] = {
        {"left", vk::BUTTON_LEFT, 0, true},
        {"left with Ctrl", vk::BUTTON_LEFT, kCtrl, false},
        {"left with Shift", vk::BUTTON_LEFT, kShift, false},
        {"right", vk::BUTTON_RIGHT, 0, false},
        {"middle", vk::BUTTON_MIDDLE, 0, false},
        {"left and right", vk::BUTTON_LEFT | vk::BUTTON_RIGHT, 0, false},
    };
    for (const Case& c : cases) {
        // Read anew for each case, since the first case leaves the camera turned.
        const osg::Matrixd before = clipmodelbindtest::MainCamera(layer.Get());
        EXPECT_EQ(c.taken, Send(1, c.buttons, c.modifiers, 400, 300)) << c.name;
        EXPECT_EQ(c.taken, Send(6, c.buttons, c.modifiers, 430, 320)) << c.name;
        // The end of every drag is taken, so that no turn is left open.
        EXPECT_TRUE(Send(7, 0, c.modifiers, 450, 330)) << c.name;
        // Compared exactly, without a tolerance: a refused drag must leave the camera as it was,
        // even though its end event is handled.
        EXPECT_EQ(c.taken, !(before == clipmodelbindtest::MainCamera(layer.Get()))) << c.name;
    }
    // Without a trackball the plain left drag is still taken, and dropped.
    instrument->SetController(nullptr);
    const osg::Matrixd before = clipmodelbindtest::MainCamera(layer.Get());
    EXPECT_TRUE(Send(1, vk::BUTTON_LEFT, 0, 400, 300));
    EXPECT_TRUE(Send(6, vk::BUTTON_LEFT, 0, 450, 300));
    EXPECT_TRUE(Send(7, 0, 0, 450, 300));
    // Handled events must not reach the layer through the trackball set earlier, which the fixture
    // still keeps alive.
    EXPECT_EQ(before, clipmodelbindtest::MainCamera(layer.Get()));
}

TEST_F(InstrumentTest, IsOfferedWhileTheActiveViewHasATrackball)
{
    Ref<shelltest::CEventLog> log(new shelltest::CEventLog);
    // The last argument true subscribes the log, and false at the end of the test takes it off
    // again.
    instrument->ActiveStateChangedEvent(log.Get(), 0, true);
    EXPECT_FALSE(IsVisible());
    struct Step {
        CMultiLayerTrackballController* controller;
        int events;
        bool visible;
    };
    Ref<CMultiLayerTrackballController> other(new CMultiLayerTrackballController());
    // The counts run on over the steps: the first controller gives 1, the same one again adds
    // nothing, another gives 2, null gives 3, and null again stays at 3. So the event tells of a
    // change of controller, not of a call.
    const Step steps[] = {{controller.Get(), 1, true},
                          {controller.Get(), 1, true},
                          {other.Get(), 2, true},
                          {nullptr, 3, false},
                          {nullptr, 3, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(0, instrument->SetController(s.controller));
        EXPECT_EQ(s.events, log->Count("ActiveStateChanged"));
        EXPECT_EQ(s.visible, IsVisible());
    }
    // A trackball that goes away takes the offer with it.
    instrument->SetController(other.Get());
    // The test holds this trackball's one lasting reference, so releasing it has to destroy the
    // trackball. The instrument may watch it but must not keep it alive.
    other.Reset();
    EXPECT_FALSE(IsVisible());
    instrument->ActiveStateChangedEvent(log.Get(), 0, false);
}

// Each event goes to the subscribers of the version that declares it.
TEST_F(InstrumentTest, EachEventIsRaisedToItsOwnSubscribers)
{
    using Raise = void (CTrackballNavigatorInstrument::*)(qvl::IObject*);
    using Connect = void (CTrackballNavigatorInstrument::*)(qvl::INotifiable3*, uintptr_t, bool);
    struct Case {
        const char* name;
        Connect connect;
        Raise raise;
    };
    const Case cases[] = {
        {"Updated", &CTrackballNavigatorInstrument::UpdatedEvent, &CTrackballNavigatorInstrument::RaiseUpdated},
        {"ActiveStateChanged", &CTrackballNavigatorInstrument::ActiveStateChangedEvent,
         &CTrackballNavigatorInstrument::RaiseActiveStateChanged},
        {"Started", &CTrackballNavigatorInstrument::StartedEvent, &CTrackballNavigatorInstrument::RaiseStarted},
        {"Finished", &CTrackballNavigatorInstrument::FinishedEvent, &CTrackballNavigatorInstrument::RaiseFinished},
        {"FinishRequested", &CTrackballNavigatorInstrument::FinishRequestedEvent,
         &CTrackballNavigatorInstrument::RaiseFinishRequested},
        {"CursorChanged", &CTrackballNavigatorInstrument::CursorChangedEvent,
         &CTrackballNavigatorInstrument::RaiseCursorChanged},
    };
    for (const Case& c : cases) {
        Ref<shelltest::CEventLog> log(new shelltest::CEventLog);
        (instrument.Get()->*c.connect)(log.Get(), 0, true);
        // All six events are raised while one is subscribed. With Started subscribed, the log must
        // hold one Started and none of the other five.
        for (const Case& raised : cases)
            (instrument.Get()->*raised.raise)(nullptr);
        (instrument.Get()->*c.connect)(log.Get(), 0, false);
        for (const Case& other : cases)
            EXPECT_EQ(&other == &c ? 1 : 0, log->Count(other.name)) << c.name << " subscribed, " << other.name;
    }
}

TEST_F(InstrumentTest, DescribesItselfAndWantsModelsOnly)
{
    const QString* name = nullptr;
    ASSERT_EQ(0, instrument->GetName(&name));
    EXPECT_EQ("Trackball Navigation", name->toStdString());
    const QCursor* cursor = nullptr;
    ASSERT_EQ(0, instrument->GetCursor(&cursor));
    EXPECT_EQ(Qt::PointingHandCursor, cursor->shape());
    const QCursor* current = nullptr;
    EXPECT_EQ(0, instrument->GetCurrentCursor(&current));
    EXPECT_EQ(nullptr, current);
    int order = -1;
    EXPECT_EQ(0, instrument->GetOrder(&order));
    EXPECT_EQ(0, order);

    Ref<vk::IData> data;
    ASSERT_EQ(0, qvl::QueryRef<vk::IDataViewLayer>(layer.Get())->GetData(data.OutParam()));
    // A picture without an image is enough here, as its data only has to be something other than a
    // model.
    Ref<layertest::CPicture> picture(new layertest::CPicture(nullptr));
    struct Case {
        vk::IData* data;
        bool exclusive;
    };
    for (const Case& c : {Case{data.Get(), true}, Case{picture->Data(), false}}) {
        // Preset to the opposite of what is expected, so a call that returns 0 without writing the
        // answer fails: for the model it starts as false and must become true.
        bool exclusive = !c.exclusive;
        EXPECT_EQ(0, instrument->IsExclusiveFor(c.data, &exclusive));
        EXPECT_EQ(c.exclusive, exclusive);
    }
    bool exclusive = false;
    // A null on either side, data or answer, gives -7.
    EXPECT_EQ(-7, instrument->IsExclusiveFor(nullptr, &exclusive));
    EXPECT_EQ(-7, instrument->IsExclusiveFor(data.Get(), nullptr));
    for (auto query : {&CTrackballNavigatorInstrument::IsVisible})
        EXPECT_EQ(-7, (instrument.Get()->*query)(nullptr));
    EXPECT_EQ(-2, instrument->Draw(nullptr, nullptr));
    EXPECT_EQ(-2, instrument->Deactivate());
    EXPECT_EQ(0, instrument->Activate(nullptr));
}

}  // namespace
