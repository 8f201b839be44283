#include "StereoTransformGenerator.h"

#include <qvl/Result.h>

#include <cmath>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "CStereoTransformGenerator";
}  // namespace

namespace clipmodelbind {

int GenerateEyeCamera(osg::Camera* mainCamera, osg::Camera* eyeCamera, int fusionMode, double fusionValue, double eye,
                      const osg::DisplaySettings* displaySettings)
{
    QVL_CHECK_PRECOND_AT(mainCamera != nullptr, kCheckSource, __LINE__);
    QVL_CHECK_PRECOND_AT(eyeCamera != nullptr, kCheckSource, __LINE__);

    const double screenDistance = displaySettings->getScreenDistance();
    double fusionDistance = screenDistance;
    if (fusionMode == 0)
        fusionDistance = fusionValue;
    else if (fusionMode == 1)
        fusionDistance = fusionValue * screenDistance;
    // A screen distance of 0 would push the eyes infinitely far apart and
    // write non-finite cameras into every linked layer's state; the eye
    // camera keeps its last good pose instead.
    const double separationScale = std::fabs(eye) * (fusionDistance / screenDistance);
    QVL_RETURN_FAIL_IF_AT(!std::isfinite(separationScale), kCheckSource, __LINE__);

    const bool left = eye < 0.0;
    eyeCamera->inheritCullSettings(*mainCamera, eyeCamera->getInheritanceMask());
    eyeCamera->setCullMask(left ? eyeCamera->getCullMaskLeft() : eyeCamera->getCullMaskRight());
    const osg::Matrixd& projection = mainCamera->getProjectionMatrix();
    eyeCamera->setProjectionMatrix(left ? displaySettings->computeLeftEyeProjectionImplementation(projection)
                                        : displaySettings->computeRightEyeProjectionImplementation(projection));
    const osg::Matrixd& view = mainCamera->getViewMatrix();
    eyeCamera->setViewMatrix(left ? displaySettings->computeLeftEyeViewImplementation(view, separationScale)
                                  : displaySettings->computeRightEyeViewImplementation(view, separationScale));
    return 0;
}

}  // namespace clipmodelbind
