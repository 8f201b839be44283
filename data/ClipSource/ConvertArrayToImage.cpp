/*
 * Copies an 8-bit gray or BGR frame into a new RGBA image from the caller's factory, one row at a
 * time and upside down, then passes the image through ToConstImage to out.
 */
#include "ConvertArrayToImage.h"

#include "VideoDataLoader.h"

#include <qvl/helpers/Ref.h>
#include <qvl/Result.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace clipsource {

int ConvertArrayToImage(qvl::IImageFactory* factory, const std::shared_ptr<FrameBuffer>& source, qvl::IConstImage** out)
{
    ::qvl::internal::HPFTimer<vk::CVideoDataLoader> timer("ConvertArrayToImage");
    QVL_RETURN_EPOINTER_IF_NULL(source.get());
    const int width = source->Width();
    const int height = source->Height();
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass for an
    // empty frame.
    QVL_RETURN_FAIL_IF(static_cast<int64_t>(width) * height == 0);
    QVL_RETURN_EPOINTER_IF_NULL(factory);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::IImage> image;
    QVL_FORWARD_FAILURE(
        factory->CreateImage(width, height, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT, image.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(image.Get());
    image->LockForWrite();
    auto* target = static_cast<unsigned char*>(image->GetData());
    // Without pixel memory the copy is skipped, but the image is still unlocked before the failure
    // is returned.
    if (target != nullptr) {
        const int code = source->IsOneChannel() ? cv::COLOR_GRAY2RGBA : cv::COLOR_BGR2RGBA;
        const int type = source->IsOneChannel() ? CV_8UC1 : CV_8UC3;
        const cv::Mat from(height, width, type, const_cast<unsigned char*>(source->Data()),
                           static_cast<size_t>(source->Stride()));
        // The image is stored bottom row first: the top source row goes last.
        for (int r = 0; r < height; ++r) {
            // With height 4, source row 0 lands in row 3. The header already has the size and type
            // cvtColor produces, so it writes straight into the image.
            cv::Mat to(1, width, CV_8UC4, target + static_cast<size_t>(height - 1 - r) * image->GetStride());
            cv::cvtColor(from.row(r), to, code);
        }
    }
    image->Unlock();
    QVL_RETURN_FAIL_IF_NULL(target);
    return factory->ToConstImage(image.Get(), out);
}

}  // namespace clipsource
