// Filters over pvx images: conversions between the four pixel formats,
// resampling with a choice of three kernels, and chains of filters. Filters
// keep no state while they run, so one filter serves any number of images.
#pragma once

#include "PvxImage.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pvx {

class ImageFilter : public SmartObject {
public:
    ~ImageFilter() override = default;
    // In place: through a temporary image whose result is assigned back,
    // re-creating the image with the result's geometry.
    virtual void Apply(Image& image);
    virtual void Apply(const Image& source, Image& destination);
    // The filters of this set have no parameters, no dialog and no preview.
    virtual void GetParameterNames(std::vector<std::string>& names) const { names.clear(); }
    virtual bool HasDialog() const { return false; }
    virtual bool HasPreview() const { return false; }
};

// Kernels: 1 nearest neighbour, 2 bilinear, 3 cubic B-spline.
class FilterResize : public ImageFilter {
public:
    FilterResize(int width, int height, int kernelCode) : kernel(kernelCode), targetWidth(width), targetHeight(height)
    {
    }
    using ImageFilter::Apply;
    void Apply(const Image& source, Image& destination) override;
    void SetSize(int width, int height, int kernelCode)
    {
        targetWidth = width;
        targetHeight = height;
        kernel = kernelCode;
    }

    int kernel;
    int targetWidth;
    int targetHeight;
};

// Applies its filters in order; intermediate results stay in temporaries.
class CompoundFilter : public ImageFilter {
public:
    using ImageFilter::Apply;
    void Apply(const Image& source, Image& destination) override;
    void AddFilter(ImageFilter* filter) { filters.emplace_back(filter); }

    std::vector<Ref<ImageFilter>> filters;
};

// Converts from one pixel format to another through the converter of its
// own pair of formats, whatever the format of the image it is given.
class ChangeFormatFilter : public ImageFilter {
public:
    ChangeFormatFilter(int from, int to);
    using ImageFilter::Apply;
    void Apply(const Image& source, Image& destination) override;
    bool CanConvert() const { return converters.count({fromFormat, toFormat}) != 0; }

    int fromFormat;
    int toFormat;
    std::map<std::pair<int, int>, Ref<ImageFilter>> converters;
};

// Luminance of a 3- or 4-channel image: 0.587 G + 0.299 R + 0.114 B.
class FilterGrayscale : public ImageFilter {
public:
    using ImageFilter::Apply;
    void Apply(const Image& source, Image& destination) override;
};

// The first channel of each pixel into all three of an RGB image.
class FilterLum2RGB : public ImageFilter {
public:
    using ImageFilter::Apply;
    void Apply(const Image& source, Image& destination) override;
};

// Swaps the first and third channels: RGB to BGR and back.
class FilterRGB2BGR : public ImageFilter {
public:
    using ImageFilter::Apply;
    void Apply(const Image& source, Image& destination) override;
};

// Adds an opaque alpha channel, transparent for the key colour when set.
class FilterRGB2RGBA : public ImageFilter {
public:
    using ImageFilter::Apply;
    void Apply(const Image& source, Image& destination) override;

    uint8_t keyColour[3] = {255, 255, 255};
    bool useKey = false;
};

// Drops the alpha channel without blending.
class FilterRGBA2RGB : public ImageFilter {
public:
    using ImageFilter::Apply;
    void Apply(const Image& source, Image& destination) override;
};

// Runs the filter from the source into the destination and marks the
// destination valid.
void ApplyFilter(Image& destination, const Image& source, ImageFilter& filter);

// Converts the image to the format in place; false when no converter exists
// or the image cannot be re-created (a wrapper asked to change its pixel
// size, which is then left not valid).
bool ConvertFormat(Image& image, int format);

}  // namespace pvx
