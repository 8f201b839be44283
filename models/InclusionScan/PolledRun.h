// A slice-parallel run that the caller can stop: the slices run on the scan
// arena while the calling thread asks the caller's cancel test every 100 ms,
// so a progress dialog on that thread stays the one that is asked.
#pragma once

#include <vk/IProgressBar.h>

#include <functional>

namespace inclusionscan {

// A progress callback of the polygoniser that shows the percentage on the
// bar and asks it; `stopped` turns true once the bar reports a cancel. A null
// bar is neither told nor asked.
std::function<bool(int)> ReportTo(vk::IProgressBar* bar, bool& stopped);

// body(z) for first <= z < last. Once `cancelled` answers true, slices not yet
// started are skipped and the run returns false after the started ones have
// finished. An exception of a body is raised again here after the run.
bool RunOnSlicesPolled(int first, int last, const std::function<void(int)>& body,
                       const std::function<bool()>& cancelled);

// The same for work that is not split by slices: `work` receives a test that
// tells it whether it has been cancelled.
bool RunPolled(const std::function<void(const std::function<bool()>&)>& work, const std::function<bool()>& cancelled);

}  // namespace inclusionscan
