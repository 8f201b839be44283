// One frame synchronisation of the video locker over video layers whose
// controllers and layers are small stand-ins, with the real view state: the
// other layers follow the master, and a layer without a controller ends the
// synchronisation.
#include "VideoLockerPlugin.h"

#include "VideoDoubles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace cliptest;

std::vector<Ref<vk::IVideoDataViewLayer1>> Layers(std::initializer_list<CLayer*> layers)
{
    std::vector<Ref<vk::IVideoDataViewLayer1>> list;
    for (CLayer* layer : layers)
        list.emplace_back(static_cast<vk::IVideoDataViewLayer1*>(layer));
    return list;
}

TEST(VideoLocker, OtherLayersFollowTheMaster)
{
    Ref<CController> master = Movie(30, 7, true);
    master->state->SetBack(true)->SetFps(25);
    Ref<CLayer> own(new CLayer(master.Get()));
    Ref<CLayer> playing(new CLayer(Movie(30, 2, true).Get()));
    Ref<CLayer> aligned(new CLayer(Movie(30, 7).Get()));
    Ref<CLayer> shorter(new CLayer(Movie(5, 3).Get()));
    Ref<CLayer> shorterPlaying(new CLayer(Movie(5, 3, true).Get()));

    CVideoLockerPlugin::FollowFrames(
        master.Get(), Layers({own.Get(), playing.Get(), aligned.Get(), shorter.Get(), shorterPlaying.Get()}));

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

TEST(VideoLocker, ALayerWithoutAControllerEndsTheSynchronisation)
{
    Ref<CController> master = Movie(30, 7);
    Ref<CLayer> before(new CLayer(Movie(30, 2).Get()));
    Ref<CLayer> bare(new CLayer(nullptr));
    Ref<CLayer> after(new CLayer(Movie(30, 2).Get()));
    testing::internal::CaptureStdout();
    CVideoLockerPlugin::FollowFrames(master.Get(), Layers({before.Get(), bare.Get(), after.Get()}));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("QVL_ASSERT_AND_RETURN_IF_NULL: [src/VideoLockerPlugin:"),
              0u);
    EXPECT_EQ(before->controller->index, 7);
    EXPECT_EQ(after->applied, 0);
    EXPECT_EQ(after->controller->index, 2);

    master->manual = true;
    CVideoLockerPlugin::FollowManualMode(master.Get(), Layers({before.Get(), bare.Get(), after.Get()}));
    EXPECT_TRUE(before->controller->manual);
    EXPECT_FALSE(after->controller->manual);
}

TEST(VideoLocker, ManualModeReachesEveryOtherController)
{
    Ref<CController> master = Movie(30, 0);
    master->manual = true;
    Ref<CLayer> other(new CLayer(Movie(30, 0).Get()));
    CVideoLockerPlugin::FollowManualMode(master.Get(), Layers({new CLayer(master.Get()), other.Get()}));
    EXPECT_TRUE(other->controller->manual);
}

}  // namespace
