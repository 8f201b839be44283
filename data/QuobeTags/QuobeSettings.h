// The stereo playback settings ("CommonSettings/1.0") that follow from the
// Quobe device's recording settings ("Quobe/1.0").
#pragma once

#include <qvl/interfaces/ISimpleMap.h>

namespace QuobeTags {

// Writes StereoSplitType, StereoInvertedFrames, FramesShift and HalfTime as
// the stage, trajectory, stereo flag, frame count and amplitude ask; writes
// nothing when the map already holds the key "CommonSettings".
int MapQuobeSettings(qvl::ISimpleMap* map);

}  // namespace QuobeTags
