// Whether a window of this process can be shown: OpenCV's windows end the whole
// process when they cannot reach a display, so they are asked for only after this.
#pragma once

namespace EpipolarFit {

// True when the X display named by DISPLAY opens.
bool DisplayOpens();

}  // namespace EpipolarFit
