// Work that may take long (ffmpeg reading a whole movie), kept off the GUI
// thread: called there, the work runs on a thread of its own while the GUI
// thread goes on with its events, and past a moment a progress dialog says
// what is being done and offers to cancel it. Called on any other thread, or
// without a GUI, the work runs on the caller's thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace CaptionTagsInline {

// Returns when the work has ended; `cancel` turns true when the user asks to
// stop it, and the work is to end soon after.
void RunAnswering(const std::string& text, const std::function<void(const std::atomic<bool>& cancel)>& work);

}  // namespace CaptionTagsInline
