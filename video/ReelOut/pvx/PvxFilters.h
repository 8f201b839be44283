// Filters over pvx images: the in-place channel swap between RGB and BGR and
// the resampling of a frame to the output size.
#pragma once

#include "PvxImage.h"

namespace pvx {

// Whether ConvertFormat can turn one format into the other.
bool CanConvert(int from, int to);

// Converts in place (through a temporary when the pixel size changes, which
// a wrapper refuses: it is then left not valid). 8-bit samples.
bool ConvertFormat(Image& image, int format);

// Resamples into the destination at the target size, keeping the source's
// layout. Kernel 1 nearest neighbour, 2 bilinear; 8-bit samples.
class FilterResize {
public:
    FilterResize(int targetWidth, int targetHeight, int kernel = 2)
        : m_width(targetWidth), m_height(targetHeight), m_kernel(kernel)
    {
    }
    void SetSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    bool Apply(const Image& source, Image& destination) const;

private:
    int m_width;
    int m_height;
    int m_kernel;
};

}  // namespace pvx
