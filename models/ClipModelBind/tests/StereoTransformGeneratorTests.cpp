/*
 * Checks the stereo eye cameras that GenerateEyeCamera derives from a main camera and the display
 * settings. Accepted calls are compared with what osg::DisplaySettings computes for the same
 * matrices and an expected separation scale, so the tests pin how mode, fusion value and eye
 * become that scale, not the stereo formula itself. Refused calls are judged by their return code
 * and by matrices saved beforehand.
 */
#include "StereoTransformGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using clipmodelbind::GenerateEyeCamera;

osg::ref_ptr<osg::Camera> MainCamera()
{
    osg::ref_ptr<osg::Camera> camera = new osg::Camera;
    // The camera stands 300 units from the origin along -Y and looks at it with +Z up.
    camera->setViewMatrix(osg::Matrixd::lookAt(osg::Vec3d(0, -300, 0), osg::Vec3d(), osg::Vec3d(0, 0, 1)));
    camera->setProjectionMatrix(osg::Matrixd::ortho(-1, 1, -1, 1, -1000, 1000) * osg::Matrixd::scale(100, 100, 1));
    camera->setCullMask(0xff);
    return camera;
}

osg::ref_ptr<osg::DisplaySettings> Settings(float screenDistance)
{
    osg::ref_ptr<osg::DisplaySettings> settings = new osg::DisplaySettings;
    settings->setScreenDistance(screenDistance);
    return settings;
}

TEST(StereoTransformGenerator, EyeAndSeparationFollowFusionModeAndEye)
{
    struct Case {
        int fusionMode;
        double fusionValue;
        double eye;
        bool left;
        double separationScale;
    };
    const float screen = 0.5f;
    // Mode 0 divides the fusion value by the screen distance, mode 1 takes it as it stands and
    // modes 2 and 5 ignore it; the size of eye then multiplies the result. Mode 0 with value 1.0
    // gives 1.0 / 0.5 * 1 = 2.0, mode 5 with eye -3 gives 3.0. A negative eye is the left one;
    // zero counts as right.
    const Case cases[] = {
        {0, 0.5, -1.0, true, 1.0},  {1, 2.0, 1.0, false, 2.0},  {2, 77.0, 1.0, false, 1.0},
        {5, 77.0, -3.0, true, 3.0}, {0, 0.25, 0.0, false, 0.0}, {0, 1.0, 1.0, false, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.fusionMode << " value " << c.fusionValue << " eye " << c.eye);
        osg::ref_ptr<osg::DisplaySettings> settings = Settings(screen);
        osg::ref_ptr<osg::Camera> main = MainCamera();
        osg::ref_ptr<osg::Camera> eye = new osg::Camera;
        // The two masks differ from each other and from the main camera's 0xff, so the check below
        // shows which of the eye camera's own masks was taken.
        eye->setCullMaskLeft(0x10);
        eye->setCullMaskRight(0x20);
        ASSERT_EQ(0, GenerateEyeCamera(main.get(), eye.get(), c.fusionMode, c.fusionValue, c.eye, settings.get()));
        const osg::Matrixd& view = main->getViewMatrix();
        const osg::Matrixd& projection = main->getProjectionMatrix();
        EXPECT_EQ(c.left ? settings->computeLeftEyeViewImplementation(view, c.separationScale)
                         : settings->computeRightEyeViewImplementation(view, c.separationScale),
                  eye->getViewMatrix());
        EXPECT_EQ(c.left ? settings->computeLeftEyeProjectionImplementation(projection)
                         : settings->computeRightEyeProjectionImplementation(projection),
                  eye->getProjectionMatrix());
        EXPECT_EQ(c.left ? 0x10u : 0x20u, eye->getCullMask());
    }
}

// Only a separation that no number holds is refused: a screen behind the
// viewer still gives eyes, the separation scaled by the fusion distance over
// that screen distance.
TEST(StereoTransformGenerator, AScreenBehindTheViewerStillGivesEyes)
{
    struct Case {
        int fusionMode;
        double fusionValue;
        double separationScale;
    };
    // In mode 0 the scale turns negative, 0.5 / -0.5 = -1, and must be passed on with its sign;
    // modes 1 and 2 give the same scale as with a screen in front.
    for (const Case& c : {Case{0, 0.5, -1.0}, Case{1, 2.0, 2.0}, Case{2, 77.0, 1.0}}) {
        SCOPED_TRACE(c.fusionMode);
        osg::ref_ptr<osg::DisplaySettings> settings = Settings(-0.5f);
        osg::ref_ptr<osg::Camera> main = MainCamera();
        osg::ref_ptr<osg::Camera> eye = new osg::Camera;
        ASSERT_EQ(0, GenerateEyeCamera(main.get(), eye.get(), c.fusionMode, c.fusionValue, 1.0, settings.get()));
        EXPECT_EQ(settings->computeRightEyeViewImplementation(main->getViewMatrix(), c.separationScale),
                  eye->getViewMatrix());
    }
}

TEST(StereoTransformGenerator, RefusesMissingCamerasAndAScreenAtDistanceZero)
{
    osg::ref_ptr<osg::Camera> main = MainCamera();
    const osg::Matrixd mainView = main->getViewMatrix();
    osg::ref_ptr<osg::Camera> eye = new osg::Camera;
    // Saved before any call, so that a refused call can be shown to have left the eye camera's
    // view as it was.
    const osg::Matrixd eyeView = eye->getViewMatrix();

    EXPECT_EQ(-7, GenerateEyeCamera(nullptr, eye.get(), 0, 1.0, 1.0, Settings(0.5f).get()));
    EXPECT_EQ(-7, GenerateEyeCamera(main.get(), nullptr, 0, 1.0, 1.0, Settings(0.5f).get()));
    EXPECT_EQ(mainView, main->getViewMatrix());

    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(-1, GenerateEyeCamera(main.get(), eye.get(), mode, 1.0, -1.0, Settings(0.0f).get()));
        EXPECT_EQ(eyeView, eye->getViewMatrix());
        // A division by the zero distance would show up here as an infinity or a NaN in the
        // projection.
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(eye->getProjectionMatrix().ptr()[i]));
    }
}

}  // namespace
