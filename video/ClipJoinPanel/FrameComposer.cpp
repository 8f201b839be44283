#include "FrameComposer.h"

#include <qvl/helpers/Ref.h>
#include <vk/IVideoDataController.h>
#include <vk/server/IFramePile.h>

#include <opencv2/imgproc.hpp>
#include <tbb/parallel_for.h>

#include <atomic>
#include <mutex>

namespace {

// A source view as 8-bit RGB, top row first.
cv::Mat ViewPixels(qvl::IConstImage* image)
{
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const void* data = image->GetData();
    if (width <= 0 || height <= 0 || data == nullptr)
        return {};
    int stride = image->GetStride();
    if (stride < width * 4)
        stride = width * 4;
    const cv::Mat rgba(height, width, CV_8UC4, const_cast<void*>(data), size_t(stride));
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    if (image->GetOrientation() != qvl::IO_TOPLEFT)
        cv::flip(rgb, rgb, 0);
    return rgb;
}

// Scales the view by `scale` and centres it in `cell`, clipped to it.
void Place(const cv::Mat& view, double scale, cv::Mat cell)
{
    cv::Mat scaled;
    const cv::Size size(std::max(1, int(view.cols * scale)), std::max(1, int(view.rows * scale)));
    cv::resize(view, scaled, size, 0, 0, scale > 1.0 ? cv::INTER_CUBIC : cv::INTER_AREA);
    const int w = std::min(scaled.cols, cell.cols);
    const int h = std::min(scaled.rows, cell.rows);
    const int x = (cell.cols - w) / 2;
    const int y = (cell.rows - h) / 2;
    scaled(cv::Rect(0, 0, w, h)).copyTo(cell(cv::Rect(x, y, w, h)));
}

}  // namespace

bool ComposeFrame(const std::vector<qvl::IObject*>& controllers, const ComposeGrid& grid, cv::Mat& canvas)
{
    const bool stereo = grid.splitType != 0;
    const int cellW = canvas.cols / int(grid.columns) / (stereo ? 2 : 1);
    const int cellH = canvas.rows / int(grid.rows);
    const size_t cells = std::min<size_t>(controllers.size(), size_t(grid.columns) * grid.rows);
    std::mutex frameLock;
    std::atomic<bool> complete{true};
    tbb::parallel_for(size_t(0), cells, [&](size_t i) {
        if (controllers[i] == nullptr)
            return;
        qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(controllers[i]);
        cv::Mat left, right;
        {
            // The controllers and their frames are asked one at a time.
            std::lock_guard<std::mutex> guard(frameLock);
            qvl::Ref<vk::server::IConstFramePile> pile;
            if (controller)
                controller->GetCurrentFrame(true, pile.OutParam());
            qvl::Ref<qvl::IConstImage> first, second;
            if (pile) {
                pile->GetConstImage(0, first.OutParam());
                if (stereo)
                    pile->GetConstImage(1, second.OutParam());
            }
            if (first)
                left = ViewPixels(first.Get());
            if (stereo)
                right = second ? ViewPixels(second.Get()) : left;
        }
        if (left.empty() || (stereo && right.empty())) {
            complete = false;
            return;
        }
        const int x0 = int(i % grid.columns) * cellW;
        const int y0 = int(i / grid.columns) * cellH;
        Place(left, grid.scale, canvas(cv::Rect(x0, y0, cellW, cellH)));
        if (stereo)
            Place(right, grid.scale, canvas(cv::Rect(canvas.cols / 2 + x0, y0, cellW, cellH)));
        std::lock_guard<std::mutex> guard(frameLock);
        controller->StepForward(false);
    });
    return complete;
}

bool SqueezeToHalfWidth(const cv::Mat& stereo, cv::Mat& target)
{
    if (stereo.cols / 2 > target.cols || stereo.rows > target.rows)
        return false;
    const int half = stereo.cols / 2;
    const int targetHalf = target.cols / 2;
    const int viewW = std::max(1, half / 2);
    const int y = (target.rows - stereo.rows) / 2;
    const int x = (targetHalf - viewW) / 2;
    for (int eye = 0; eye < 2; ++eye) {
        cv::Mat squeezed;
        cv::resize(stereo(cv::Rect(eye * half, 0, half, stereo.rows)), squeezed, cv::Size(viewW, stereo.rows), 0, 0,
                   cv::INTER_AREA);
        squeezed.copyTo(target(cv::Rect(eye * targetHalf + x, y, viewW, stereo.rows)));
    }
    return true;
}
