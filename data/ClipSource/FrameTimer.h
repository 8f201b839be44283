// Times one step of the frame path with the plug-in's block timer (the
// loader named as the source) on the "Performance" channel.
#pragma once

#include "VideoDataLoader.h"

#include <qvl/helpers/Logger.h>

namespace clipsource {

class FrameTimer : public qvl::internal::HPFTimer<vk::CVideoDataLoader> {
public:
    explicit FrameTimer(const char* block) : HPFTimer(block) {}
};

}  // namespace clipsource
