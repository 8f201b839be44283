// Evens out brightness and contrast before blob detection, so that the fixed
// response thresholds of the detector hold in dim and bright parts alike.
#pragma once

#include "Image32f.h"

namespace EpipolarFit {

// O = 255 * (2.4 * (I - B) / (4 * C + 0.6) + 0.4 + 0.2 * B), clamped to 0..255,
// with I the input on the scale 0..1 and B and C its Gaussian-weighted local
// mean and standard deviation at sigma. The input is rescaled in place.
bool NormalizeLocalContrast(pvx::CImage32f& image, float sigma, pvx::CImage32f& output);

}  // namespace EpipolarFit
