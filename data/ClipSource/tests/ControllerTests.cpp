// The playback position of a video: stepping, wrapping, half range, the
// frames-shift limits, events, view states and the image-set read-ahead.
#include "ClipSourceWiring.h"
#include "VideoData.h"

#include <ImageFactory.h>

#include <qvl/helpers/Connect.h>
#include <qvl/interfaces/IVariant.h>

#include <gtest/gtest.h>

#include <QThreadPool>

#include <map>
#include <string>
#include <vector>

namespace {

using vk::IVideoDataController3;
using vk::IVideoDataViewState;

// Frames of 4 x 4 pixels; counts the frames read per index.
class CountingVideo : public clipsource::CVideoData {
public:
    explicit CountingVideo(int frames) : m_frames(frames) {}
    int GetFrameCount() override { return m_frames; }
    int GetFrameSize(int* w, int* h) override
    {
        *w = *h = 4;
        return 1;
    }
    // The count goes up under the mutex because read-ahead tasks on the thread pool can ask for
    // frames while the test thread does. The image keeps whatever pixels the factory gives it,
    // since the tests look at the counts and not at the picture.
    int getColorDataInternal(unsigned index, qvl::IConstImage** out) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            ++reads[index];
        }
        qvl::Ref<qvl::ImageFactory> factory;
        qvl::ImageFactory::GetInstance(&factory);
        qvl::Ref<qvl::IImage> image;
        factory->CreateImage(4, 4, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_TOPLEFT, image.OutParam());
        return factory->ToConstImage(image.Get(), out);
    }
    // Raw reads go through the colour path, so both kinds of read add to the same count for an
    // index.
    int getRawDataInternal(unsigned index, qvl::IConstImage** out) override { return getColorDataInternal(index, out); }
    int GetFrameMetadataInternal(unsigned, qvl::ISimpleMap**) override { return -7; }
    // For an index that was not read, operator[] inserts a zero entry, so even asking writes to
    // the map and needs the lock. The answer is then 0.
    int Reads(unsigned index)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return reads[index];
    }

private:
    int m_frames;
    std::mutex m_mutex;
    std::map<unsigned, int> reads;
};

// The test cases fill this by position, so the order of the fields matters: {2, false, false, 3}
// means split type 2, no round, no half range, shift 3.
struct RigSetup {
    int split = 1;
    bool round = false;
    bool half = false;
    int shift = 0;
};

// A controller on a fresh video of n frames, standing on key.
struct Rig {
    // Round and half range go to the video before its controller exists, while split type and
    // shift follow after the walk, through a view state. With shift 3 set first, a walk to key 8
    // of 10 would stop at 6, because key 7 would need partner 10 and the last key is 9.
    Rig(int n, const RigSetup& setup, int key = 0) : video(new CountingVideo(n))
    {
        video->SetRound(setup.round, false);
        video->SetHalfTime(setup.half, false);
        controller = cliptest::AttachController(video.Get());
        // Walk to the key side by side, where every key can be reached.
        for (int i = 0; i < key; ++i)
            controller->StepForward(false, false);
        cliptest::ChangeView(controller.Get(), [&](IVideoDataViewState* state) {
            state->SetSplitType(setup.split, false);
            state->SetMonoFramesShift(setup.shift, false);
            state->SetRound(setup.round);
        });
    }
    qvl::Ref<CountingVideo> video;
    qvl::Ref<IVideoDataController3> controller;
};

using Events = cliptest::EventLog;

// Connects one log to three events. The manual-mode event belongs to another interface, so its
// member pointer has a different type and cannot join the loop's list. The connections go into the
// caller's vector, which the tests disconnect at their end. An entry reads like "FrameIndexChanged
// 6".
qvl::Ref<Events> Listen(IVideoDataController3* controller, std::vector<qvl::Ref<qvl::IConnection>>* connections)
{
    qvl::Ref<Events> events(new Events());
    for (auto operation :
         {&vk::IVideoDataController::FrameIndexChangedEvent, &vk::IVideoDataController::FrameNumberChangedEvent}) {
        qvl::Ref<qvl::IConnection> c;
        qvl::Connect<vk::IVideoDataController>(controller, operation, events.Get(), &Events::On, 0,
                                               qvl::DELIVERY_DIRECT, c.OutParam());
        connections->push_back(c);
    }
    qvl::Ref<qvl::IConnection> c;
    qvl::Connect<vk::IVideoDataController2>(controller, &vk::IVideoDataController2::ManualModeChangedEvent,
                                            events.Get(), &Events::On, 0, qvl::DELIVERY_DIRECT, c.OutParam());
    connections->push_back(c);
    return events;
}

// The half range of 10 frames is keys 0 to 5, so stepping back from 0 lands on 5. With shift 3,
// key 6 is the last that has a partner (9); with shift -2, key 2 is the first that has one (0).
TEST(VideoDataController, StepsWrapWithRoundAndStopWithout)
{
    struct Case {
        const char* name;
        RigSetup setup;
        int start;
        bool forward;
        bool moved;
        int key;
    } cases[] = {
        {"end, not round", {1, false}, 9, true, false, 9},
        {"end, round", {1, true}, 9, true, true, 0},
        {"first, not round, back", {1, false}, 0, false, false, 0},
        {"first, round, back", {1, true}, 0, false, true, 9},
        {"half range end wraps to the first", {1, true, true}, 5, true, true, 0},
        {"half range first wraps to the middle", {1, true, true}, 0, false, true, 5},
        {"frames-shift 3 from 5", {2, false, false, 3}, 5, true, true, 6},
        {"frames-shift 3 from 6 refused", {2, false, false, 3}, 6, true, false, 6},
        {"frames-shift -2 back from 3", {2, false, false, -2}, 3, false, true, 2},
        {"frames-shift -2 back from 2 refused", {2, false, false, -2}, 2, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(10, c.setup, c.start);
        ASSERT_EQ(c.start, rig.controller->GetFrameIndex());
        std::vector<qvl::Ref<qvl::IConnection>> connections;
        // Connected after the walk to the start key, so the log holds just what the one step below
        // announces.
        auto events = Listen(rig.controller.Get(), &connections);
        const bool moved = c.forward ? rig.controller->StepForward(false) : rig.controller->StepBackward(false);
        EXPECT_EQ(c.moved, moved);
        EXPECT_EQ(c.key, rig.controller->GetFrameIndex());
        // A refused frames-shift step announces nothing; any other step does.
        const bool refused = c.setup.split == 2 && !c.moved;
        // Side by side, a step that cannot move still announces the unchanged key: "end, not
        // round" expects "FrameIndexChanged 9" although StepForward returns false.
        EXPECT_EQ(refused ? std::vector<std::string>{}
                          : std::vector<std::string>{"FrameIndexChanged " + std::to_string(c.key)},
                  events->log);
        for (auto& connection : connections)
            connection->Disconnect();
    }
}

TEST(VideoDataController, FrameNumberAndHalfRange)
{
    EXPECT_EQ(10, Rig(10, {}).controller->GetFrameNumber());
    // Half of 10 frames counts 6, keys 0 to 5 with the middle included, and a video of one frame
    // keeps that frame.
    EXPECT_EQ(6, Rig(10, {1, true, true}).controller->GetFrameNumber());
    EXPECT_EQ(1, Rig(1, {1, true, true}).controller->GetFrameNumber());
    // Without frames there is no current key: the index reads as -1 rather than 0, and a step is
    // refused.
    Rig empty(0, {});
    EXPECT_EQ(-1, empty.controller->GetFrameIndex());
    EXPECT_FALSE(empty.controller->StepForward(false));

    // Switching half time on through a view state moves to the first frame.
    Rig rig(10, {}, 7);
    std::vector<qvl::Ref<qvl::IConnection>> connections;
    auto events = Listen(rig.controller.Get(), &connections);
    cliptest::ChangeView(rig.controller.Get(), [](IVideoDataViewState* state) { state->SetHalfTime(true); });
    EXPECT_EQ(0, rig.controller->GetFrameIndex());
    EXPECT_EQ(6, rig.controller->GetFrameNumber());
    // The index is announced before the new frame count, and the comparison fixes that order. The
    // extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<std::string>{"FrameIndexChanged 0", "FrameNumberChanged 6"}), events->log);
    for (auto& connection : connections)
        connection->Disconnect();
}

TEST(VideoDataController, ReadingTheIndexPullsThePositionIntoRange)
{
    // Frames-shift, not round, shift 3, standing on key 8: the partner would
    // lie past the end, so the index reads as 6 and key 6 becomes current.
    Rig rig(10, {2, false, false, 3}, 8);
    EXPECT_EQ(6, rig.controller->GetFrameIndex());
    // Frame 6 is shown with its own partner, 9, not with key 8's.
    EXPECT_EQ(9, rig.controller->GetShiftedFrameIndex());
    // The first read has moved the position, so reading again gives the same 6. A step forward
    // from there would need partner 10 and is refused; a step back gives 5 with partner 8.
    EXPECT_EQ(6, rig.controller->GetFrameIndex());
    EXPECT_FALSE(rig.controller->StepForward(false));
    EXPECT_TRUE(rig.controller->StepBackward(false));
    EXPECT_EQ(5, rig.controller->GetFrameIndex());
    EXPECT_EQ(8, rig.controller->GetShiftedFrameIndex());

    // The same at the other end: key 1 with shift -2 would need partner -1, so the index reads as
    // 2, whose partner is 0.
    Rig back(10, {2, false, false, -2}, 1);
    EXPECT_EQ(2, back.controller->GetFrameIndex());
    // With round the partner wraps and the key stays: 8 + 3 = 11 becomes 1 among 10 frames.
    Rig round(10, {2, true, false, 3}, 8);
    EXPECT_EQ(8, round.controller->GetFrameIndex());
    EXPECT_EQ(1, round.controller->GetShiftedFrameIndex());
}

// A command line that knows one option, "play", in three states: absent, given without a value,
// and given with one. For an absent option HasOption succeeds and answers false, while both value
// methods return -1. The value pointer is kept and its text is not copied, so it must outlive the
// object; the test passes string literals.
class Options : public vk::ICommandLineParameters, public qvl::ObjectImpl {
public:
    Options(bool has, const char* value) : m_has(has), m_value(value) {}
    QVL_IMPLEMENT_OBJECT(Options)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out, {qvl::QueryPart<vk::ICommandLineParameters>(vk::ICommandLineParameters::IID(), this)});
    }
    int GetPositionalArguments(qvl::ICollection**) override { return -1; }
    int HasOption(const char* name, bool* out) override
    {
        *out = m_has && std::string(name) == "play";
        return 0;
    }
    int HasOptionValue(const char* name, bool* out) override
    {
        if (!m_has || std::string(name) != "play")
            return -1;
        *out = m_value != nullptr;
        return 0;
    }
    int GetOptionValue(const char* name, qvl::IString** out) override
    {
        if (!m_has || m_value == nullptr || std::string(name) != "play")
            return -1;
        *out = qvl::String::Create(m_value);
        return 0;
    }
    int GetOptionsIterator(vk::ICommandLineOptionsIterator**) override { return -1; }

private:
    bool m_has;
    const char* m_value;
};

TEST(VideoDataController, PlayOptionOfTheCommandLine)
{
    cliptest::Wire();
    // The values "false" and "0" keep the video from playing. The comparison minds case, so
    // "FALSE" plays just as "1" does. The bare option plays too, and without the option nothing
    // plays.
    const struct {
        bool has;
        const char* value;
        bool playing;
    } cases[] = {{true, "false", false}, {true, "0", false},    {true, "FALSE", true},
                 {true, "1", true},      {true, nullptr, true}, {false, nullptr, false}};
    qvl::Ref<vk::CVideoDataControllerFactory> factory;
    vk::CVideoDataControllerFactory::GetInstance(&factory);
    for (const auto& c : cases) {
        qvl::Ref<CountingVideo> video(new CountingVideo(3));
        qvl::Ref<Options> options(new Options(c.has, c.value));
        qvl::Ref<vk::IVideoDataController> controller;
        ASSERT_EQ(0, factory->CreateController(video.Get(), options.Get(), controller.OutParam()));
        qvl::Ref<IVideoDataViewState> state;
        ASSERT_EQ(0, controller->GetViewState(state.OutParam()));
        // Streaming a null character pointer is undefined, so the case without a value gets a text
        // of its own.
        EXPECT_EQ(c.playing, state->GetPlay()) << (c.value ? c.value : "(none)");
    }
    qvl::Ref<vk::IVideoDataController> none;
    EXPECT_EQ(-4, factory->CreateController(nullptr, none.OutParam()));
}

TEST(VideoDataController, ManualModeAnnouncesOnlyChanges)
{
    Rig rig(3, {});
    std::vector<qvl::Ref<qvl::IConnection>> connections;
    auto events = Listen(rig.controller.Get(), &connections);
    // Manual mode is off to begin with, so this call changes nothing. Of the three calls the
    // second is the one change, which gives the single entry expected below.
    rig.controller->SetManualMode(false);
    rig.controller->SetManualMode(true);
    rig.controller->SetManualMode(true);
    bool manual = false;
    EXPECT_EQ(0, rig.controller->GetManualMode(&manual));
    EXPECT_TRUE(manual);
    EXPECT_EQ(-7, rig.controller->GetManualMode(nullptr));
    EXPECT_EQ(std::vector<std::string>{"ManualModeChanged true"}, events->log);
    for (auto& connection : connections)
        connection->Disconnect();
}

TEST(VideoDataController, ViewStatesAreCopiesUntilSetBack)
{
    Rig rig(10, {}, 4);
    qvl::Ref<IVideoDataViewState> state;
    ASSERT_EQ(0, rig.controller->GetViewState(state.OutParam()));
    EXPECT_EQ(4, state->GetBaseFrame());  // a copy follows the current frame
    state->SetFps(50);
    qvl::Ref<IVideoDataViewState> other;
    // This second copy is taken while the first already holds 50, and it still shows the
    // controller's 20. After SetViewState a new copy shows 50.
    rig.controller->GetViewState(other.OutParam());
    EXPECT_EQ(20, other->GetFps());
    ASSERT_EQ(0, rig.controller->SetViewState(state.Get()));
    rig.controller->GetViewState(other.OutParam());
    EXPECT_EQ(50, other->GetFps());
    EXPECT_EQ(-4, rig.controller->SetViewState(nullptr));
    // Without its video the controller refuses states and frames.
    rig.video.Reset();
    // The Rig has let go of its video, and the -4 shows that the controller does not keep the
    // video alive by itself. The state passed in is the one accepted above.
    EXPECT_EQ(-4, rig.controller->SetViewState(state.Get()));
    qvl::Ref<vk::server::IConstFramePile> frame;
    EXPECT_EQ(-4, rig.controller->GetCurrentFrame(true, frame.OutParam()));
}

TEST(VideoDataController, ImageSetsReadOneFrameAhead)
{
    // Two image-set videos standing on frame 0: the last read-ahead index is
    // one for all tasks, so the second video's task for frame 1 reads nothing.
    Rig a(5, {1, true}), b(5, {1, true});
    for (Rig* rig : {&a, &b})
        rig->video->SetSourceFormat(vk::VIDEO_SOURCE_JPG);
    qvl::Ref<vk::server::IConstFramePile> frame;
    ASSERT_EQ(0, a.controller->GetCurrentFrame(true, frame.OutParam()));
    // The read-ahead runs in the global thread pool. Waiting here lets the first video's task
    // finish and record its index before the second video starts, and the counts below are
    // compared once the tasks are done.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_EQ(0, b.controller->GetCurrentFrame(true, frame.OutParam()));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(1, a.video->Reads(1));
    EXPECT_EQ(0, b.video->Reads(1));
    // A paused view redrawing the same frame starts tasks that read nothing,
    // even when the frame ahead has left the cache.
    a.video->ClearCache();
    // After the cache is cleared, the first of these redraws reads frame 0 again, which takes its
    // count to 2, and the other two find it in the cache. Frame 1 stays at 1 because the last
    // read-ahead index is still 1.
    for (int i = 0; i < 3; ++i)
        a.controller->GetCurrentFrame(true, frame.OutParam());
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(1, a.video->Reads(1));
    EXPECT_EQ(2, a.video->Reads(0));
    // Movies read ahead on their own: no task.
    Rig movie(5, {1, true});
    movie.video->SetSourceFormat(vk::VIDEO_SOURCE_MP4);
    movie.controller->GetCurrentFrame(true, frame.OutParam());
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(0, movie.video->Reads(1));
}

}  // namespace
