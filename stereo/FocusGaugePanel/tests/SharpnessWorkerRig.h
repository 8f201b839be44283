// What the sharpness worker's tests start from: the Correlator plug-in's own
// objects, real images of the core value types, and stereo pairs made here.
#pragma once

#include "SharpnessWorker.h"

#include <ImageFactory.h>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <string>
#include <utility>

namespace sharpnesstest {

inline qvl::Ref<qvl::ImageFactory> Images()
{
    qvl::Ref<qvl::ImageFactory> factory;
    qvl::ImageFactory::GetInstance(&factory);
    return factory;
}

// A real image of the pixels of `pixels` (8-bit, 1, 3 or 4 channels, or
// 16-bit gray), stored top-down or bottom-up.
inline qvl::Ref<qvl::IConstImage> MakeImage(const cv::Mat& pixels, int orientation = qvl::IO_TOPLEFT)
{
    int format = qvl::IF_GRAY;
    if (pixels.channels() == 3)
        format = qvl::IF_RGB;
    else if (pixels.channels() == 4)
        format = qvl::IF_RGBA;
    const int repres = pixels.depth() == CV_16U ? qvl::IR_16U : qvl::IR_8U;
    qvl::Ref<qvl::IImage> image;
    if (Images()->CreateImage(pixels.cols, pixels.rows, format, repres, orientation, image.OutParam()) < 0)
        return {};
    image->LockForWrite();
    auto* data = static_cast<unsigned char*>(image->GetData());
    for (int y = 0; y < pixels.rows; ++y)
        std::memcpy(data + static_cast<size_t>(y) * image->GetStride(), pixels.ptr(y), pixels.cols * pixels.elemSize());
    image->Unlock();
    qvl::Ref<qvl::IConstImage> result;
    Images()->ToConstImage(image.Get(), result.OutParam());
    return result;
}

// A textured left image and the same texture moved 4 pixels to the left.
inline std::pair<cv::Mat, cv::Mat> TexturedPair(int width = 400, int height = 300)
{
    cv::Mat noise(height, width + 8, CV_8UC1);
    cv::RNG rng(7);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(noise, noise, cv::Size(3, 3), 0.8);
    cv::Mat left, right;
    cv::cvtColor(noise(cv::Rect(4, 0, width, height)), left, cv::COLOR_GRAY2RGB);
    cv::cvtColor(noise(cv::Rect(0, 0, width, height)), right, cv::COLOR_GRAY2RGB);
    return {left, right};
}

inline bool SamePixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a.reshape(1) != b.reshape(1)) == 0;
}

}  // namespace sharpnesstest
