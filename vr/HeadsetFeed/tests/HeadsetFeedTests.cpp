// The headset server and its viewer in process: the real headset layer (an
// emulated headset), a real window on the X display and the real frame
// thread.
#include "HeadsetFeed.h"
#include "HeadsetTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using qvl::Ref;

class HeadsetServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        headsettest::UseBuildLayer();
        CHeadsetFeed::GetInstance(&server);
    }
    void TearDown() override
    {
        if (server->ViewerManager())
            server->Stop();
    }
    Ref<CHeadsetFeed> server;
};

std::vector<unsigned char> Picture(int width, int height, int bytes, unsigned char seed)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * bytes);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(seed + i * 7);
    return pixels;
}

bool Holds(osg::Image* image, const std::vector<unsigned char>& pixels)
{
    return image->getTotalSizeInBytes() == pixels.size() &&
           std::memcmp(image->data(), pixels.data(), pixels.size()) == 0;
}

TEST_F(HeadsetServer, StartsAndStopsOnceEachAndStartsAfreshEveryTime)
{
    EXPECT_EQ(server->Stop(), -7);
    ASSERT_EQ(server->Start(), 0);
    COculusViewerManager* first = server->ViewerManager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(server->Start(), -7);
    EXPECT_EQ(server->ViewerManager(), first);
    EXPECT_EQ(server->SetFrameSize(GL_RGBA, 64, 32), 0);
    EXPECT_EQ(server->Stop(), 0);
    EXPECT_EQ(server->ViewerManager(), nullptr);
    EXPECT_EQ(server->Stop(), -7);

    ASSERT_EQ(server->Start(), 0);
    // A new viewer, with the first picture size again.
    osg::Image* image = server->ViewerManager()->FrameImage(0);
    EXPECT_EQ(image->s(), 400);
    EXPECT_EQ(image->t(), 300);
    EXPECT_EQ(image->getPixelFormat(), static_cast<GLenum>(GL_RGB));
    EXPECT_EQ(server->OnShutdown(), 0);
    EXPECT_EQ(server->ViewerManager(), nullptr);
}

TEST_F(HeadsetServer, IsAvailableWithoutAHeadset)
{
    // The build's layer drives no device: the emulated headset takes the output.
    EXPECT_TRUE(server->IsAvailable());
    ASSERT_EQ(server->Start(), 0);
    EXPECT_TRUE(server->IsAvailable());
}

TEST_F(HeadsetServer, DropsFramesWhileStopped)
{
    const std::vector<unsigned char> pixels = Picture(4, 4, 3, 1);
    EXPECT_EQ(server->SetFrameSize(GL_LUMINANCE, 4, 4), 0);
    EXPECT_EQ(server->SetMonoFrame(pixels.data()), 0);
    EXPECT_EQ(server->SetStereoFrame(nullptr, nullptr), 0);
}

TEST_F(HeadsetServer, TakesOnlyPixelFormatsItCanCopy)
{
    ASSERT_EQ(server->Start(), 0);
    struct Case {
        GLenum format;
        int width, height;
        int result;
    } cases[] = {
        {GL_RGB, 8, 4, 0},
        {GL_BGR, 8, 4, 0},
        {GL_RGBA, 8, 4, 0},
        {GL_BGRA, 8, 4, 0},
        {GL_LUMINANCE, 8, 4, -11},
        {GL_RED, 8, 4, -11},
        {GL_LUMINANCE_ALPHA, 8, 4, -11},
        {0, 8, 4, -11},
        {GL_RGB, 0, 4, -7},
        {GL_RGB, 8, -1, -7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server->SetFrameSize(c.format, c.width, c.height), c.result)
            << std::hex << c.format << std::dec << " " << c.width << "x" << c.height;
        // A refused size leaves the last one: a 4-byte picture of it copies
        // no more than the staging holds.
    }
    const std::vector<unsigned char> pixels = Picture(8, 4, 4, 3);
    EXPECT_EQ(server->SetMonoFrame(pixels.data()), 0);
    EXPECT_EQ(server->SetMonoFrame(nullptr), -4);
    EXPECT_EQ(server->SetStereoFrame(pixels.data(), nullptr), -4);
}

class HeadsetViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        headsettest::UseBuildLayer();
        manager = Ref<COculusViewerManager>(new COculusViewerManager);
        ASSERT_TRUE(manager->IsValid());
    }
    Ref<COculusViewerManager> manager;
};

TEST_F(HeadsetViewer, ShowsStereoPairsApartAndMonoPicturesToBothEyes)
{
    struct Case {
        GLenum format;
        int width, height, bytes;
        bool stereo;
    } cases[] = {
        {GL_RGB, 5, 3, 3, true}, {GL_BGR, 6, 2, 3, false}, {GL_RGBA, 3, 7, 4, true}, {GL_BGRA, 2, 2, 4, false}};
    for (const Case& c : cases) {
        const std::vector<unsigned char> left = Picture(c.width, c.height, c.bytes, 10);
        const std::vector<unsigned char> right = Picture(c.width, c.height, c.bytes, 99);
        ASSERT_EQ(manager->SetFrameSize(c.format, c.width, c.height), 0);
        ASSERT_EQ(c.stereo ? manager->SetStereoFrame(left.data(), right.data()) : manager->SetMonoFrame(left.data()),
                  0);
        manager->ApplyStagedFrames();
        EXPECT_EQ(manager->FrameImage(0)->getPixelFormat(), c.format);
        EXPECT_TRUE(Holds(manager->FrameImage(0), left)) << c.format;
        EXPECT_TRUE(Holds(manager->FrameImage(1), c.stereo ? right : left)) << c.format;
    }
}

TEST_F(HeadsetViewer, LeavesTheFrameImagesToTheFrameThreadUntilItTakesTheStagedPictures)
{
    const std::vector<unsigned char> first = Picture(400, 300, 3, 5);
    manager->SetMonoFrame(first.data());
    manager->ApplyStagedFrames();
    osg::Image* image = manager->FrameImage(0);
    const unsigned char* before = image->data();

    // A new size and picture from the GUI thread: the images the frame
    // thread uploads are neither re-allocated nor written yet.
    const std::vector<unsigned char> next = Picture(1920, 1080, 4, 9);
    ASSERT_EQ(manager->SetFrameSize(GL_RGBA, 1920, 1080), 0);
    ASSERT_EQ(manager->SetStereoFrame(next.data(), next.data()), 0);
    EXPECT_EQ(image->data(), before);
    EXPECT_EQ(image->s(), 400);
    EXPECT_TRUE(Holds(image, first));

    manager->UpdateEyeViews();
    EXPECT_EQ(image->s(), 1920);
    EXPECT_TRUE(Holds(image, next));
    // 0.0005 scene units per picture pixel.
    const osg::Vec3d scale = manager->FrameTransform().getScale();
    EXPECT_NEAR(scale.x(), 0.96, 1e-9);
    EXPECT_NEAR(scale.y(), 0.54, 1e-9);
}

TEST_F(HeadsetViewer, PlacesEachEyeFromTheBaseViewByItsShiftWhenTheHeadIsStill)
{
    manager->UpdateEyeViews();
    OculusDevice* device = manager->Device();
    const osg::Matrixd base = osg::Matrixd::lookAt(osg::Vec3d(0, 0, 0.4), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
    const osg::Matrixd expected[2] = {base * device->leftEyeShiftMatrix(), base * device->rightEyeShiftMatrix()};
    for (int eye = 0; eye < 2; ++eye) {
        const osg::Matrixd view = manager->TextureCamera(eye)->getViewMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(view(r, c), expected[eye](r, c), 1e-9) << eye << " " << r << c;
    }
    EXPECT_NE(manager->TextureCamera(0)->getViewMatrix(), manager->TextureCamera(1)->getViewMatrix());
}

TEST_F(HeadsetViewer, ChangesNothingForTheSizeItHas)
{
    osg::Image* image = manager->FrameImage(0);
    const unsigned char* before = image->data();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(manager->SetFrameSize(GL_RGB, 400, 300), 0);
    manager->ApplyStagedFrames();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(image->data(), before);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(manager->SetFrameSize(GL_BGR, 400, 300), 0);
    manager->ApplyStagedFrames();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "COculusManager::SetFrameSize\n");
    EXPECT_EQ(image->getPixelFormat(), static_cast<GLenum>(GL_BGR));
}

// The headset window leaves OpenSceneGraph's keys as they are: Escape ends the
// viewer's frames, r recentres (the handler's own test), other keys pass on.
TEST_F(HeadsetViewer, EscapeInTheHeadsetWindowEndsItsFrames)
{
    osgViewer::CompositeViewer* viewer = manager->GetViewer().get();
    for (const int key : {static_cast<int>('x'), static_cast<int>(osgGA::GUIEventAdapter::KEY_Escape)}) {
        viewer->getView(0)->getEventQueue()->keyPress(key);
        viewer->getView(0)->getEventQueue()->keyRelease(key);
        viewer->advance();  // the events are older than the frame that takes them
        viewer->eventTraversal();
        EXPECT_EQ(viewer->done(), key == osgGA::GUIEventAdapter::KEY_Escape) << key;
    }
}

// The GUI thread changes sizes and copies pictures while the frame thread
// renders and uploads: the frame thread ends with the last picture, whole.
TEST_F(HeadsetServer, KeepsSizeChangesAndCopiesApartFromTheFrameThread)
{
    ASSERT_EQ(server->Start(), 0);
    struct Shape {
        GLenum format;
        int width, height, bytes;
    } shapes[] = {{GL_RGB, 400, 300, 3}, {GL_RGBA, 64, 48, 4}, {GL_BGR, 1280, 720, 3}, {GL_BGRA, 7, 5, 4}};
    std::vector<unsigned char> left, right;
    for (int round = 0; round < 120; ++round) {
        const Shape& s = shapes[round % 4];
        left = Picture(s.width, s.height, s.bytes, static_cast<unsigned char>(round));
        right = Picture(s.width, s.height, s.bytes, static_cast<unsigned char>(round + 50));
        ASSERT_EQ(server->SetFrameSize(s.format, s.width, s.height), 0);
        ASSERT_EQ(server->SetStereoFrame(left.data(), right.data()), 0);
    }
    // Once the frame thread has ended, whatever it had not taken yet is
    // still staged whole.
    Ref<COculusViewerManager> manager(server->ViewerManager());
    EXPECT_EQ(server->Stop(), 0);
    manager->ApplyStagedFrames();
    EXPECT_TRUE(Holds(manager->FrameImage(0), left));
    EXPECT_TRUE(Holds(manager->FrameImage(1), right));
}

}  // namespace
