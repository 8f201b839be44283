// Colour planes of 16-bit RGB pixels: each plane gives the one value of a
// pixel that a tone table reshapes (V of HSV, L of HLS, L* of CIE L*u*v*, Y
// of PhotoYCC) and rebuilds the pixel from the reshaped value, keeping the
// pixel's other components. Samples are 0..65535; the plane value is on the
// same scale (L* x 655.35 for L*u*v*).
#pragma once

#include <cstdint>

namespace rawtone {

struct Rgb {
    double r, g, b;
};

// The plane value of a pixel and the rebuilt pixel for a new plane value;
// `Rebuild` gets the original pixel too, since the components kept are
// derived from it. Results are not rounded or clamped.
double HsvValue(Rgb p);
Rgb HsvRebuild(Rgb p, double value);
double HlsLightness(Rgb p);
Rgb HlsRebuild(Rgb p, double lightness);
double LuvLightness(Rgb p);
Rgb LuvRebuild(Rgb p, double lightness);
double YccLuma(Rgb p);
Rgb YccRebuild(Rgb p, double luma);

// PhotoYCC's luma reaches only 0.713 of full range: it is brought to the
// full range before the table and back after it, in 1/1024 steps.
constexpr int kYccExpand = 1436;
constexpr int kYccShrink = 730;

}  // namespace rawtone
