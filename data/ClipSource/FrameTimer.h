// Times one step of the frame path with the plug-in's block timer (the
// loader named as the source), at DEBUG: these steps run for every frame
// shown, and at INFO playback would print a line per frame and step.
#pragma once

#include "VideoDataLoader.h"

#include <qvl/helpers/Logger.h>

namespace clipsource {

class FrameTimer : public qvl::internal::HPFTimer<vk::CVideoDataLoader> {
public:
    explicit FrameTimer(const char* block) : HPFTimer(block, qvl::LOG_DEBUG) {}
};

}  // namespace clipsource
