// The left-eye and right-eye cameras of a view, derived from its main camera
// with OpenSceneGraph's stereo display settings.
#pragma once

#include <osg/Camera>
#include <osg/DisplaySettings>

namespace clipmodelbind {

// fusionMode: 0 takes fusionValue as the fusion distance, 1 scales the screen
// distance by it, anything else uses the screen distance. The sign of eye
// picks the eye (negative: left), its magnitude scales the separation.
// 0; -7 without a camera; -1 when the display settings give no finite
// separation (a screen distance of 0), the eye camera then left as it was.
int GenerateEyeCamera(osg::Camera* mainCamera, osg::Camera* eyeCamera, int fusionMode, double fusionValue, double eye,
                      const osg::DisplaySettings* displaySettings);

}  // namespace clipmodelbind
