// One frame synchronisation of the video locker over video layers whose
// controllers and layers are small stand-ins, with the real view state: a
// layer without a controller is passed over, and the others follow.
#include "VideoLockerPlugin.h"

#include <VideoDataState.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using qvl::Ref;

#define LOCKERTEST_STUB(signature)                                                                                     \
    signature override { return -2; }
#define LOCKERTEST_EVENT(Iface, Name) QVL_IMPLEMENT_EVENT(vk::Iface, Name, #Name)

// Stands on a frame of a movie of `frames` frames and keeps the state given.
class CController : public vk::IVideoDataController2, public qvl::ObjectImpl {
public:
    CController(int frames, int index) : frames(frames), index(index) {}
    QVL_IMPLEMENT_OBJECT(CController)
    int QueryInterface(const char* id, void** out) override
    {
        using vk::IVideoDataController2;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IVideoDataController2>(IVideoDataController2::IID(), this),
                                    qvl::QueryPart<IVideoDataController2>(vk::IVideoDataController1::IID(), this),
                                    qvl::QueryPart<IVideoDataController2>(vk::IVideoDataController::IID(), this),
                                    qvl::QueryPart<IVideoDataController2>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IVideoDataController2>(qvl::IObjectBase::IID(), this)});
    }
    LOCKERTEST_STUB(int GetCurrentFrame(bool, vk::server::IConstFramePile**))
    int GetFrameNumber() override { return frames; }
    int GetFrameIndex() override { return index; }
    bool StepForward(bool) override { return false; }
    bool StepBackward(bool) override { return false; }
    int GetViewState(vk::IVideoDataViewState** out) override
    {
        *out = Ref<vk::IVideoDataViewState>(state).Detach();
        return state ? 0 : -4;
    }
    int SetViewState(vk::IVideoDataViewState* next) override
    {
        state = next;
        if (next->GetBaseFrame() >= 0)
            index = next->GetBaseFrame();
        return 0;
    }
    LOCKERTEST_EVENT(IVideoDataController, SettingsStateChangedEvent)
    LOCKERTEST_EVENT(IVideoDataController, FrameNumberChangedEvent)
    LOCKERTEST_EVENT(IVideoDataController, FrameIndexChangedEvent)
    LOCKERTEST_STUB(int GetFrame(bool, int, vk::server::IConstFramePile**))
    int GetShiftedFrameIndex() override { return index; }
    int SetManualMode(bool on) override
    {
        manual = on;
        return 0;
    }
    int GetManualMode(bool* out) override
    {
        *out = manual;
        return 0;
    }
    LOCKERTEST_EVENT(IVideoDataController2, ManualModeChangedEvent)

    int frames;
    int index;
    bool manual = false;
    Ref<vk::IVideoDataViewState> state;
};

// A video layer over a controller (or none), counting the states applied.
class CLayer : public vk::IDataViewLayer, public vk::IVideoDataViewLayer1, public qvl::ObjectImpl {
public:
    explicit CLayer(CController* controller) : controller(controller) {}
    QVL_IMPLEMENT_OBJECT(CLayer)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataViewLayer>(vk::IDataViewLayer::IID(), this),
                                    qvl::QueryPart<vk::IVideoDataViewLayer1>(vk::IVideoDataViewLayer1::IID(), this),
                                    qvl::QueryPart<vk::IVideoDataViewLayer1>(vk::IVideoDataViewLayer::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayer>(qvl::IObjectBase::IID(), this)});
    }
    int GetController(qvl::IObject** out) override
    {
        *out = controller ? static_cast<vk::IVideoDataController2*>(Ref<CController>(controller).Detach()) : nullptr;
        return 0;
    }
    LOCKERTEST_STUB(int GetFrameText(bool, qvl::IString**))
    int GetState(vk::IDataViewLayerState** out) override
    {
        // A copy, attached to the controller, as the video layer hands out.
        Ref<vk::IDataViewLayerState> copy;
        qvl::QueryRef<vk::IDataViewLayerState>(controller->state.Get())->Clone(copy.OutParam());
        qvl::QueryRef<vk::IVideoDataViewState>(copy.Get())->SetController(controller.Get());
        *out = copy.Detach();
        return 0;
    }
    int SetState(vk::IDataViewLayerState* state) override
    {
        ++applied;
        return controller->SetViewState(qvl::QueryRef<vk::IVideoDataViewState>(state).Get());
    }
    LOCKERTEST_STUB(int OnAttachedToView(qvl::IObject*))
    LOCKERTEST_STUB(int OnDetachedFromView(qvl::IObject*))
    LOCKERTEST_STUB(int OnViewActivated())
    LOCKERTEST_STUB(int OnViewDeactivated())
    LOCKERTEST_STUB(int GetData(vk::IData**))
    LOCKERTEST_STUB(int GetTitle(qvl::IString**))
    LOCKERTEST_STUB(int RenderDefault(vk::IContext*, qvl::IImage**, vk::RectF*))
    LOCKERTEST_STUB(int OnMouseEvent(vk::IMouseEvent*, vk::IContext*))
    LOCKERTEST_STUB(int OnMouseWheel(vk::IMouseWheelEvent*, vk::IContext*))
    LOCKERTEST_STUB(int GetRectShift(float*))
    LOCKERTEST_STUB(int SetRectShift(const float*))
    LOCKERTEST_STUB(int GetOpacity(uint8_t*))
    LOCKERTEST_STUB(int SetOpacity(uint8_t))
    LOCKERTEST_EVENT(IDataViewLayer, TitleChanged)
    LOCKERTEST_EVENT(IDataViewLayer, Updated)
    LOCKERTEST_EVENT(IDataViewLayer, RectShiftChanged)
    LOCKERTEST_EVENT(IDataViewLayer, AlphaChanged)

    Ref<CController> controller;
    int applied = 0;
};

// A controller of a movie of `frames` frames on frame `index`, with a
// fresh real view state that plays when asked.
Ref<CController> Movie(int frames, int index, bool playing = false)
{
    Ref<CController> controller(new CController(frames, index));
    Ref<vk::IVideoDataViewState> state(static_cast<vk::IVideoDataViewState1*>(new vk::CVideoDataState()));
    state->SetController(controller.Get());
    state->SetPlay(playing);
    controller->state = state;
    return controller;
}

std::vector<Ref<vk::IVideoDataViewLayer1>> Layers(std::initializer_list<CLayer*> layers)
{
    std::vector<Ref<vk::IVideoDataViewLayer1>> list;
    for (CLayer* layer : layers)
        list.emplace_back(static_cast<vk::IVideoDataViewLayer1*>(layer));
    return list;
}

TEST(VideoLocker, LayersAfterOneWithoutAControllerStillFollowTheMaster)
{
    Ref<CController> master = Movie(30, 7, true);
    master->state->SetBack(true)->SetFps(25);
    Ref<CLayer> bare(new CLayer(nullptr));
    Ref<CLayer> own(new CLayer(master.Get()));
    Ref<CLayer> playing(new CLayer(Movie(30, 2, true).Get()));
    Ref<CLayer> aligned(new CLayer(Movie(30, 7).Get()));
    Ref<CLayer> shorter(new CLayer(Movie(5, 3).Get()));
    Ref<CLayer> shorterPlaying(new CLayer(Movie(5, 3, true).Get()));

    CVideoLockerPlugin::FollowFrames(
        master.Get(), Layers({bare.Get(), own.Get(), playing.Get(), aligned.Get(), shorter.Get(), shorterPlaying.Get()}));

    EXPECT_EQ(own->applied, 0) << "the master is not synchronised with itself";
    // Stopped, moved to the master's frame, with the master's hints.
    EXPECT_EQ(playing->applied, 1);
    EXPECT_EQ(playing->controller->index, 7);
    Ref<vk::IVideoDataViewState1> hints = qvl::QueryRef<vk::IVideoDataViewState1>(playing->controller->state.Get());
    EXPECT_FALSE(hints->GetPlay());
    EXPECT_TRUE(hints->GetSyncPlay());
    EXPECT_EQ(hints->GetSyncFramesCount(), 30);
    EXPECT_TRUE(hints->GetBack());
    EXPECT_EQ(hints->GetFps(), 25);
    // Already on the frame and not playing: left alone.
    EXPECT_EQ(aligned->applied, 0);
    // Shorter than the master's frame: keeps its frame, stopped if it played.
    EXPECT_EQ(shorter->applied, 0);
    EXPECT_EQ(shorterPlaying->applied, 1);
    EXPECT_EQ(shorterPlaying->controller->index, 3);
    EXPECT_FALSE(shorterPlaying->controller->state->GetPlay());
}

TEST(VideoLocker, ManualModeReachesEveryOtherController)
{
    Ref<CController> master = Movie(30, 0);
    master->manual = true;
    Ref<CLayer> bare(new CLayer(nullptr));
    Ref<CLayer> other(new CLayer(Movie(30, 0).Get()));
    CVideoLockerPlugin::FollowManualMode(master.Get(),
                                         Layers({bare.Get(), new CLayer(master.Get()), other.Get()}));
    EXPECT_TRUE(other->controller->manual);
}

}  // namespace
