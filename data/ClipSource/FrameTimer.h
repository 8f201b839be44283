// Times one step of the frame path: the line of the plug-in's block timer
// ("Executed [block] in [n ms]" on the "Performance" channel, the loader
// named as the source), written at DEBUG. These steps run for every frame
// shown; at INFO, the channel's default level, playback would print a line
// per frame and step.
#pragma once

#include "VideoDataLoader.h"

#include <qvl/helpers/Logger.h>

#include <chrono>

namespace clipsource {

class FrameTimer {
public:
    explicit FrameTimer(const char* block) : m_start(Clock::now()), m_block(block) {}
    ~FrameTimer()
    {
        const std::chrono::duration<double, std::milli> elapsed = Clock::now() - m_start;
        QVL_LOG(vk::CVideoDataLoader, "Performance", qvl::LOG_DEBUG)
            << "Executed [" << m_block << "] in [" << elapsed.count() << " ms]";
    }
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_start;
    const char* m_block;
};

}  // namespace clipsource
