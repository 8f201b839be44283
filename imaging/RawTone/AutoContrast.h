// The automatic black and white points of the Gamma converter: found from a
// 200-bin histogram of each converted image, so that 1% of the pixels fall
// below the black point and 0.5% above the white point.
#pragma once

#include "SampleMapping.h"

namespace rawtone {

struct Points {
    double black;
    double white;
};

// `previous` is kept where the histogram never reaches a limit. The result
// always has black below white: where the clamped points would cross, as
// for an image whose pixels crowd into one middle bin, the points are that
// bin's edges in their order. -1 for a channel count other than 1, 3 or 4.
int FindAutoContrastPoints(const SampleRegion& region, int bits, Points previous, Points* out);

}  // namespace rawtone
