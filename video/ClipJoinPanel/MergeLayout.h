// How big a merged movie is: the composed picture of all cells (both views
// side by side for stereo sources), the frame written (squeezed to 16:9 on
// request), the scale of each cell, and how many frames fit in memory.
#pragma once

#include <cstdint>

struct MergeLayoutInput {
    int splitType = 0;          // 0 mono, 1 side by side, 2 frame shift
    unsigned sourceWidth = 0;   // largest source frame width
    unsigned sourceHeight = 0;  // largest source frame height
    unsigned columns = 1;
    unsigned rows = 1;
    unsigned monoFrameHeight = 0;
    bool force16x9 = false;
    bool naturalSize = false;
};

struct MergeLayout {
    int contentWidth = 0;   // W: the composed picture
    int contentHeight = 0;  // H
    int outputWidth = 0;    // the frame handed to the movie writer
    int outputHeight = 0;
    int viewWidth = 0;  // one source view (half a side-by-side frame)
    double cellScale = 0.0;
};

// False when no picture can be made: an empty grid, an unknown split type,
// a source without size, or an output height of 0 without natural size.
bool ComputeMergeLayout(const MergeLayoutInput& in, MergeLayout* out);

// The largest frame the merge takes on: 100 MiB.
constexpr uint64_t kMaxFrameBytes = 100ull * 1024 * 1024;

// The most the process may hold while it merges: 1 GiB. What it holds
// beyond that ends a run as a memory overflow.
constexpr uint64_t kMergeMemoryLimit = 1024ull * 1024 * 1024;

// The working set (resident memory) of a process in bytes; 0 when it cannot
// be read.
uint64_t GetProcessWorkingSet(int pid);
