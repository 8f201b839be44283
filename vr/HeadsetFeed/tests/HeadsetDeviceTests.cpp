// The headset device over the real headset layer (an emulated headset), its
// key handler, the distortion mesh and the frame thread.
#include "HeadsetTesting.h"
#include "OculusDevice.h"
#include "OculusEventHandler.h"
#include "ViewerFrameThread.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osgGA/EventQueue>
#include <osgViewer/CompositeViewer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The layer folder is set before the device is built, so the headset comes from the build's layer.
// The final true turns timewarp on, the argument the timewarp test below varies.
osg::ref_ptr<OculusDevice> Device(float pixelsPerDisplayPixel = 1.0f)
{
    headsettest::UseBuildLayer();
    return new OculusDevice(0.1f, 10.0f, pixelsPerDisplayPixel, true);
}

TEST(HeadsetDevice, EmulatesAHeadsetWithItsPanelLensesAndWindow)
{
    osg::ref_ptr<OculusDevice> device = Device();
    ASSERT_TRUE(device->valid());
    EXPECT_EQ(device->panelWidth(), 1280);
    EXPECT_EQ(device->panelHeight(), 800);
    EXPECT_GT(device->targetWidth(), 0);
    EXPECT_GT(device->targetHeight(), 0);
    EXPECT_FALSE(device->leftProjectionMatrix().isIdentity());
    // The lenses sit nearer the panel's middle: each eye sees more outward.
    EXPECT_NE(device->leftProjectionMatrix()(2, 0), 0.0);
    // Entry (2, 0) holds the sideways offset of an off-centre projection. The two eyes mirror each
    // other, so the offsets are equal in size and opposite in sign.
    EXPECT_DOUBLE_EQ(device->leftProjectionMatrix()(2, 0), -device->rightProjectionMatrix()(2, 0));
    // The shift is applied to the view matrix, which moves the scene and not the eye: an eye to
    // the left of the head's middle sees the scene moved right, hence the positive x.
    EXPECT_GT(device->leftEyeShiftMatrix().getTrans().x(), 0.0);
    EXPECT_LT(device->rightEyeShiftMatrix().getTrans().x(), 0.0);
    EXPECT_EQ(device->renderSlotOf(0), 0);
    EXPECT_EQ(device->renderSlotOf(1), 1);
    EXPECT_EQ(device->headsetScreenIndex(), -1);
    EXPECT_TRUE(device->frameTimingActive());

    osg::ref_ptr<osg::GraphicsContext::Traits> traits = device->windowTraits();
    ASSERT_TRUE(traits.valid());
    EXPECT_EQ(traits->width, 1280);
    EXPECT_EQ(traits->height, 800);
    EXPECT_EQ(traits->x, 0);
    EXPECT_EQ(traits->y, 0);
    EXPECT_FALSE(traits->windowDecoration);
    EXPECT_TRUE(traits->doubleBuffer);
    EXPECT_TRUE(traits->vsync);

    // Rendering more pixels than the panel has makes larger eye textures.
    osg::ref_ptr<OculusDevice> finer = Device(1.5f);
    EXPECT_GT(finer->targetWidth(), device->targetWidth());
    EXPECT_GT(finer->targetHeight(), device->targetHeight());
}

TEST(HeadsetDevice, FollowsTheReplayedHeadAndRecentresOnTheKeyROnly)
{
    // The pose has to be in place before the device is made, because the layer replays it for
    // headsets created while this object lives. The quaternion is of unit length: 0.36 + 0.64 = 1.
    headsettest::ReplayedPose pose("0 0.6 0 0.8 0.1 0.2 0.3");
    osg::ref_ptr<OculusDevice> device = Device();
    ASSERT_TRUE(device->valid());
    osg::ref_ptr<OculusEventHandler> handler = new OculusEventHandler(device.get());
    osg::ref_ptr<osgGA::EventQueue> events = new osgGA::EventQueue;
    osgViewer::CompositeViewer viewer;
    osgViewer::View* view = new osgViewer::View;
    viewer.addView(view);

    // The lower-case press has to stay last. Once it recentres, the head position is zero and the
    // stillTracked check of any later case would fail.
    struct Case {
        const char* name;
        bool press;
        int key;
        bool consumed;
    } cases[] = {
        {"release of r", false, 'r', false}, {"R", true, 'R', false}, {"x", true, 'x', false}, {"r", true, 'r', true}};
    for (const Case& c : cases) {
        device->sampleHeadPose(0);
        // Taken before the key is handled, this shows that the earlier cases left the origin
        // alone.
        const bool stillTracked = device->headPosition().length() > 0.0f;
        osg::ref_ptr<osgGA::GUIEventAdapter> event = c.press ? events->keyPress(c.key) : events->keyRelease(c.key);
        EXPECT_EQ(handler->handle(*event, *view), c.consumed) << c.name;
        device->sampleHeadPose(0);
        if (c.consumed) {
            // The pose of the moment becomes the origin.
            EXPECT_NEAR(device->headPosition().length(), 0.0f, 1e-6f) << c.name;
            // A quaternion and its negation describe the same rotation, so w = -1 is the identity,
            // just as w = 1 would be.
            EXPECT_NEAR(device->headOrientation().w(), -1.0, 1e-6) << c.name;
        } else {
            ASSERT_TRUE(stillTracked) << c.name;
            // The inverse of the tracked pose.
            EXPECT_NEAR(device->headPosition().x(), -0.1f, 1e-6f) << c.name;
            EXPECT_NEAR(device->headPosition().y(), -0.2f, 1e-6f) << c.name;
            EXPECT_NEAR(device->headPosition().z(), -0.3f, 1e-6f) << c.name;
            // The inverse of (0, 0.6, 0, 0.8) is (0, -0.6, 0, 0.8). The device reports it negated,
            // as (0, 0.6, 0, -0.8), which is the same rotation.
            EXPECT_NEAR(device->headOrientation().y(), 0.6, 1e-6) << c.name;
            EXPECT_NEAR(device->headOrientation().w(), -0.8, 1e-6) << c.name;
        }
    }
}

TEST(HeadsetDevice, SpreadsEachEyesMeshOverItsViewportWhenSplit)
{
    osg::ref_ptr<OculusDevice> device = Device();
    osg::ref_ptr<osg::Program> program = device->makeWarpProgram();
    // Unsplit, the eyes share one clip space from -1 to 1 and meet at 0. Split, each eye has a
    // viewport of its own and its mesh spans the full width.
    struct Case {
        int eye;
        bool split;
        float left, right;
    } cases[] = {{0, false, -1.0f, 0.0f}, {1, false, 0.0f, 1.0f}, {0, true, -1.0f, 1.0f}, {1, true, -1.0f, 1.0f}};
    for (const Case& c : cases) {
        osg::ref_ptr<osg::Geode> mesh = device->makeWarpMesh(c.eye, program.get(), 0, 0, device->targetWidth() / 2,
                                                             device->targetHeight(), c.split);
        osg::Geometry* geometry = mesh->getDrawable(0)->asGeometry();
        ASSERT_NE(geometry, nullptr);
        // Attribute 0 carries the positions and attribute 1 the colours. The casts give null if
        // either array changes its type, which the assertion below catches.
        auto* positions = dynamic_cast<osg::Vec2Array*>(geometry->getVertexAttribArray(0));
        auto* colours = dynamic_cast<osg::Vec4Array*>(geometry->getVertexAttribArray(1));
        ASSERT_TRUE(positions && colours && !positions->empty());
        // Both start values lie outside the clip range of -1 to 1, so the first vertex replaces
        // them.
        float lo = 2.0f, hi = -2.0f;
        for (const osg::Vec2& p : *positions) {
            lo = std::min(lo, p.x());
            hi = std::max(hi, p.x());
        }
        EXPECT_FLOAT_EQ(lo, c.left) << c.eye << c.split;
        EXPECT_FLOAT_EQ(hi, c.right) << c.eye << c.split;
        // The vignette darkens the mesh's rim to black.
        float darkest = 1.0f, brightest = 0.0f;
        for (const osg::Vec4& colour : *colours) {
            darkest = std::min(darkest, colour.r());
            brightest = std::max(brightest, colour.r());
        }
        EXPECT_FLOAT_EQ(darkest, 0.0f);
        EXPECT_FLOAT_EQ(brightest, 1.0f);
        // The tangents at the middle of the field land inside the eye texture.
        EXPECT_GT(device->uvScale(c.eye).x, 0.0f);
        // The vertical scale is negative because the texture coordinate falls as the vertical
        // tangent grows.
        EXPECT_LT(device->uvScale(c.eye).y, 0.0f);
    }
}

TEST(HeadsetDevice, CorrectsForHeadTurnsDuringTheFrameOnlyWithTimewarp)
{
    headsettest::UseBuildLayer();
    for (bool timewarp : {false, true}) {
        osg::ref_ptr<OculusDevice> device = new OculusDevice(0.1f, 10.0f, 1.0f, timewarp);
        osg::ref_ptr<osg::Program> program = device->makeWarpProgram();
        ASSERT_EQ(program->getNumShaders(), 2u);
        // The shaders are read by index, so the order in which the program gets them matters:
        // vertex first, fragment second.
        const std::string vertex = program->getShader(0)->getShaderSource();
        // Searching backwards from position 0 can match only at the very start, where GLSL wants
        // its version directive.
        EXPECT_EQ(vertex.rfind("#version 110", 0), 0u);
        EXPECT_EQ(vertex.find("EyeRotationStart") != std::string::npos, timewarp);
        EXPECT_EQ(program->getShader(1)->getType(), osg::Shader::FRAGMENT);

        osg::ref_ptr<osg::Geode> mesh = device->makeWarpMesh(0, program.get(), 0, 0, 100, 100, true);
        osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D;
        osg::StateSet* state = mesh->getOrCreateStateSet();
        device->bindWarpUniforms(state, program.get(), texture.get(), 0);
        for (const char* name : {"Texture", "EyeToSourceUVScale", "EyeToSourceUVOffset"})
            EXPECT_NE(state->getUniform(name), nullptr) << name;
        // The rotation uniforms have to come and go together with their use in the vertex shader.
        for (const char* name : {"EyeRotationStart", "EyeRotationEnd"})
            EXPECT_EQ(state->getUniform(name) != nullptr, timewarp) << name;
    }
}

TEST(HeadsetFrameThread, CountsReferencesAndAnswersOnlyItsRootFace)
{
    osg::ref_ptr<osgViewer::CompositeViewer> viewer = new osgViewer::CompositeViewer;
    auto* thread = new ViewerFrameThread(viewer.get());
    // A new thread object starts with no references, so the raw pointer needs the AddRef below
    // before anything may release it.
    EXPECT_EQ(thread->GetRefCount(), 0);
    thread->AddRef();
    EXPECT_TRUE(thread->IsUnique());
    void* out = nullptr;
    // An unknown id is refused with -3 and the out pointer stays null.
    EXPECT_EQ(thread->QueryInterface("com.velquor.general.qvl.IObject/1.0", &out), -3);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(thread->QueryInterface(qvl::IObjectBase::IID(), &out), 0);
    // The class has two bases, so the expected address is that of its IObjectBase part. The
    // successful query also added a reference, which the Release below gives back.
    EXPECT_EQ(out, static_cast<qvl::IObjectBase*>(thread));
    EXPECT_FALSE(thread->IsUnique());
    thread->Release();

    // Cancelled before it starts, the loop ends at once, without a frame,
    // and lets go of the viewer as it ends; cancelling again does nothing.
    int frames = 0;
    thread->setPerFrameCallback([&] { ++frames; });
    // One reference is the local one, the other is the thread's.
    EXPECT_EQ(viewer->referenceCount(), 2);
    // This raises the viewer's done flag, so run() finds it set at the first loop test and never
    // calls the callback.
    EXPECT_EQ(thread->cancel(), 0);
    thread->startThread();
    // Joining first means the counter and the reference count are read after run() has returned.
    thread->join();
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(viewer->referenceCount(), 1);
    // The thread's viewer reference is null by now, so cancel() skips the flag and still returns
    // 0.
    EXPECT_EQ(thread->cancel(), 0);
    EXPECT_EQ(thread->Release(), 0);
}

}  // namespace
