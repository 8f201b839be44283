#include "Image32f.h"

#include <opencv2/imgproc.hpp>

namespace pvx {

bool CImage32f::FromGray8(const uint8_t* data, int32_t width, int32_t height, int32_t stride, CImage32f& image)
{
    if (!data || width <= 0 || height <= 0 || stride < width)
        return false;
    const cv::Mat gray(height, width, CV_8UC1, const_cast<uint8_t*>(data), static_cast<size_t>(stride));
    cv::Mat1f pixels;
    gray.convertTo(pixels, CV_32F);
    image = CImage32f(pixels);
    return true;
}

CImage32f CImage32f::FilterSeparable(const CKernel& rowKernel, const CKernel& columnKernel) const
{
    cv::Mat1f result;
    cv::sepFilter2D(m_pixels, result, CV_32F, rowKernel.Coefficients(), columnKernel.Coefficients().t(),
                    cv::Point(rowKernel.Anchor(), columnKernel.Anchor()), 0.0, cv::BORDER_REPLICATE);
    return CImage32f(result);
}

CImage32f CImage32f::GaussianBlur(float sigma, float radiusFactor) const
{
    CKernel gauss;
    if (!gauss.Build(CKernel::Kind::Gaussian, sigma, radiusFactor))
        return CImage32f();
    return FilterSeparable(gauss, gauss);
}

CImage32f CImage32f::HalfSize() const
{
    const int w = Width() / 2, h = Height() / 2;
    if (w <= 0 || h <= 0)
        return CImage32f();
    // OpenCV's linear resize at a factor of exactly 0.5 samples source
    // position 2j + 0.5, the mean of pixels 2j and 2j + 1.
    cv::Mat1f result;
    cv::resize(m_pixels(cv::Rect(0, 0, 2 * w, 2 * h)), result, cv::Size(w, h), 0.5, 0.5, cv::INTER_LINEAR);
    return CImage32f(result);
}

float CImage32f::Sample(float x, float y) const
{
    // Reused so that the many samples of the isotropy test allocate nothing.
    thread_local cv::Mat1f patch(1, 1);
    cv::getRectSubPix(m_pixels, cv::Size(1, 1), cv::Point2f(x, y), patch, CV_32F);
    return patch(0, 0);
}

}  // namespace pvx
