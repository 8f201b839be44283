#include "FrameComposer.h"

#include <qvl/Result.h>
#include <qvl/helpers/Ref.h>
#include <vk/IVideoDataController.h>
#include <vk/server/IFramePile.h>

#include <opencv2/imgproc.hpp>
#include <tbb/parallel_for.h>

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

namespace {

struct CellViews {
    cv::Mat left;
    cv::Mat right;
};

// Takes the current views of one cell's movie, one caller at a time. A step
// that fails writes its check line and leaves the views empty.
void TakeViews(vk::IVideoDataController* controller, bool stereo, std::mutex& frameLock, CellViews& views)
{
    std::lock_guard<std::mutex> guard(frameLock);
    qvl::Ref<vk::server::IConstFramePile> pile;
    QVL_ASSERT_AND_RETURN_IF_FAILED(controller->GetCurrentFrame(true, pile.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(pile);
    const int count = pile->GetCount();
    QVL_ASSERT_AND_RETURN_IF(count <= 0);
    qvl::Ref<qvl::IConstImage> left;
    qvl::Ref<qvl::IConstImage> right;
    pile->GetConstImage(0, left.OutParam());
    pile->GetConstImage(count >= 2 ? 1 : 0, right.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(left);
    QVL_ASSERT_AND_RETURN_IF_NULL(right);
    views.left = ViewPixels(left.Get());
    if (stereo)
        views.right = right.Get() == left.Get() ? views.left : ViewPixels(right.Get());
}

}  // namespace

void ComposeFrame(const std::vector<qvl::IObject*>& controllers, const ComposeGrid& grid, cv::Mat& canvas)
{
    const bool stereo = grid.splitType != 0;
    const int cellW = canvas.cols / int(grid.columns) / (stereo ? 2 : 1);
    const int cellH = canvas.rows / int(grid.rows);
    const size_t cells = std::min<size_t>(controllers.size(), size_t(grid.columns) * grid.rows);
    std::mutex frameLock;
    tbb::parallel_for(size_t(0), cells, [&](size_t i) {
        if (controllers[i] == nullptr)
            return;
        qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(controllers[i]);
        QVL_ASSERT_AND_RETURN_IF_NULL(controller);
        CellViews views;
        TakeViews(controller.Get(), stereo, frameLock, views);
        // A cell without its frame keeps its last picture and is not
        // stepped, so it stays one frame behind the others.
        if (views.left.empty() || (stereo && views.right.empty()))
            return;
        const int x0 = int(i % grid.columns) * cellW;
        const int y0 = int(i / grid.columns) * cellH;
        Place(views.left, grid.scale, canvas(cv::Rect(x0, y0, cellW, cellH)));
        if (stereo)
            Place(views.right, grid.scale, canvas(cv::Rect(canvas.cols / 2 + x0, y0, cellW, cellH)));
        std::lock_guard<std::mutex> guard(frameLock);
        controller->StepForward(false);
    });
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
