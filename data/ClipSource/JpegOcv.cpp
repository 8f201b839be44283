#include "JpegOcv.h"

#include "JpegPicture.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

namespace JpegOcv {

namespace {

bool Decode(int& width, int& height, const unsigned char* data, int size, unsigned char* out, bool colour)
{
    if (data == nullptr || size <= 0 || out == nullptr)
        return false;
    // The header says how large the picture will be; refuse a size the
    // caller's buffer was not made for before the decoder allocates it.
    int headerWidth = 0, headerHeight = 0, components = 0;
    if (!JpegPicture::ProbeMemory(data, static_cast<size_t>(size), &headerWidth, &headerHeight, &components))
        return false;
    if ((width > 0 || height > 0) && (headerWidth != width || headerHeight != height))
        return false;
    try {
        std::vector<unsigned char> bytes(data, data + size);
        cv::Mat image = cv::imdecode(bytes, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
        if (image.empty() || image.rows == 0 || image.cols == 0)
            return false;
        if ((width > 0 || height > 0) && (image.cols != width || image.rows != height))
            return false;
        if (image.type() != (colour ? CV_8UC3 : CV_8UC1))
            return false;
        if (colour)
            cv::cvtColor(image, image, cv::COLOR_BGR2RGB);
        const size_t rowBytes = static_cast<size_t>(image.cols) * image.elemSize();
        for (int r = 0; r < image.rows; ++r)
            std::memcpy(out + static_cast<size_t>(r) * rowBytes, image.ptr(r), rowBytes);
        width = image.cols;
        height = image.rows;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool readGrayImage(int& width, int& height, const unsigned char* data, int size, unsigned char* out)
{
    return Decode(width, height, data, size, out, false);
}

bool readColorImage(int& width, int& height, const unsigned char* data, int size, unsigned char* out)
{
    return Decode(width, height, data, size, out, true);
}

}  // namespace JpegOcv
