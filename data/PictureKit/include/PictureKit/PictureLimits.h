// The bounds that every reader of picture files keeps, whatever the format:
// a header may claim any size, and a file name may stand for a pipe or a
// device, so nothing is allocated or read beyond these.
#pragma once

#include <cstdint>

namespace PictureKit {

// Pictures beyond this many pixels are refused before their pixels are
// allocated (a 16-bit RGBA picture of this size already takes 2 GiB).
constexpr uint64_t kMaxPicturePixels = 1ull << 28;
// Files beyond this many bytes are no picture that this system reads.
constexpr uint64_t kMaxPictureFileBytes = 512ull << 20;

}  // namespace PictureKit
