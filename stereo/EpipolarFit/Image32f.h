// Single-precision one-channel image of the calibration library: the imaging
// steps of the scale space and the contrast normalisation, on top of OpenCV.
#pragma once

#include "Kernel.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>

namespace pvx {

class CImage32f {
public:
    CImage32f() = default;
    explicit CImage32f(cv::Mat1f pixels) : m_pixels(std::move(pixels)) {}

    // Copies an 8-bit grey buffer of width x height pixels, rows stride bytes
    // apart, keeping the values 0 to 255.
    static bool FromGray8(const uint8_t* data, int32_t width, int32_t height, int32_t stride, CImage32f& image);

    bool Empty() const { return m_pixels.empty(); }
    int Width() const { return m_pixels.cols; }
    int Height() const { return m_pixels.rows; }
    cv::Mat1f& Pixels() { return m_pixels; }
    const cv::Mat1f& Pixels() const { return m_pixels; }

    // Rows with rowKernel, then columns with columnKernel; outside pixels
    // repeat the nearest edge pixel.
    CImage32f FilterSeparable(const CKernel& rowKernel, const CKernel& columnKernel) const;
    // The separable filter with G(sigma, radiusFactor) both ways; empty when
    // the kernel cannot be built.
    CImage32f GaussianBlur(float sigma, float radiusFactor) const;
    // Linear interpolation at exactly one half each way, to floor(w/2) x floor(h/2):
    // reduced pixel j lies over source pixels 2j and 2j + 1.
    CImage32f HalfSize() const;
    // Bilinear sample at (x, y), pixel centres at integers, edges repeated.
    float Sample(float x, float y) const;

private:
    cv::Mat1f m_pixels;
};

}  // namespace pvx
