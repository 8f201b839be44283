// Work that may take long (ffmpeg reading a whole movie), kept off the GUI
// thread: called there, the work runs on a thread of its own while the GUI
// thread repaints and takes the user's input, and past a moment a modal
// progress dialog says what is being done, shows the time spent against the
// time the work may take, and offers to cancel it. Timers do not fire
// meanwhile: the caller waits inside a call that gives its answer only at
// the end, and whatever a timer starts (opening the next file, a step that
// waits for this one) would run halfway through it. Called on any other
// thread, or without a GUI, the work runs on the caller's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace CaptionTagsInline {

// Returns when the work has ended; `cancel` turns true when the user asks to
// stop it, and the work is to end soon after.
void RunAnswering(const std::string& text, std::chrono::milliseconds limit,
                  const std::function<void(const std::atomic<bool>& cancel)>& work);

}  // namespace CaptionTagsInline
