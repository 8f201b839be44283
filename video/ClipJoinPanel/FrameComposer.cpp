#include "FrameComposer.h"

#include <qvl/Result.h>
#include <qvl/helpers/Ref.h>
#include <vk/IVideoData.h>
#include <vk/IVideoDataController.h>
#include <vk/server/IFramePile.h>

#include <opencv2/imgproc.hpp>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <mutex>

namespace {

// The check lines of the composition name the merge job's source, whose
// part the composition is.
constexpr const char* kFile = "src/MovieMergerAgent";

// What one view of a frame stack offers: its shape and its pixels, which
// stay valid while the stack is held.
struct ViewData {
    int width = 0;
    int height = 0;
    int stride = 0;
    const void* data = nullptr;
    bool topLeft = true;
};

ViewData ReadView(qvl::IConstImage* image)
{
    ViewData view;
    view.width = image->GetWidth();
    view.height = image->GetHeight();
    view.stride = image->GetStride();
    view.data = image->GetData();
    view.topLeft = image->GetOrientation() == qvl::IO_TOPLEFT;
    return view;
}

// A source view as 8-bit RGB, top row first.
cv::Mat ViewPixels(const ViewData& view)
{
    if (view.width <= 0 || view.height <= 0 || view.data == nullptr)
        return {};
    const int stride = std::max(view.stride, view.width * 4);
    const cv::Mat rgba(view.height, view.width, CV_8UC4, const_cast<void*>(view.data), size_t(stride));
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    if (!view.topLeft)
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

struct CellViews {
    qvl::Ref<vk::server::IConstFramePile> pile;
    ViewData left;
    ViewData right;
    bool sameView = true;
};

// Takes the current views of one cell's movie: every call into the frame
// controllers and their images goes through here, one caller at a time. A
// step that fails writes its check line and leaves no stack.
void TakeViews(vk::IVideoDataController* controller, std::mutex& frameLock, CellViews& views)
{
    std::lock_guard<std::mutex> guard(frameLock);
    qvl::Ref<vk::server::IConstFramePile> pile;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(controller->GetCurrentFrame(true, pile.OutParam()), kFile, 510);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(pile, kFile, 511);
    const int count = pile->GetCount();
    QVL_ASSERT_AND_RETURN_IF_AT(count <= 0, kFile, 512);
    qvl::Ref<qvl::IConstImage> left;
    qvl::Ref<qvl::IConstImage> right;
    pile->GetConstImage(0, left.OutParam());
    pile->GetConstImage(count >= 2 ? 1 : 0, right.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(left, kFile, 516);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(right, kFile, 517);
    views.left = ReadView(left.Get());
    views.sameView = right.Get() == left.Get();
    views.right = views.sameView ? views.left : ReadView(right.Get());
    views.pile = pile;
}

// The frame controller that a cell's movie uses now, asked for at every
// frame; left null, after its check line, when there is none.
void CellController(vk::IVideoData* video, qvl::Ref<vk::IVideoDataController>& controller)
{
    qvl::Ref<qvl::IObject> object;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(video->GetController(object.OutParam()), kFile, 488);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(object, kFile, 489);
    controller = qvl::QueryRef<vk::IVideoDataController>(object.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(controller, kFile, 491);
}

}  // namespace

void ComposeFrame(const std::vector<vk::IVideoData*>& videos, const ComposeGrid& grid, cv::Mat& canvas)
{
    const bool stereo = grid.splitType != 0;
    const int cellW = canvas.cols / int(grid.columns) / (stereo ? 2 : 1);
    const int cellH = canvas.rows / int(grid.rows);
    const size_t cells = std::min<size_t>(videos.size(), size_t(grid.columns) * grid.rows);
    std::mutex frameLock;
    tbb::parallel_for(size_t(0), cells, [&](size_t i) {
        if (videos[i] == nullptr)
            return;
        qvl::Ref<vk::IVideoDataController> controller;
        CellController(videos[i], controller);
        if (!controller)
            return;
        CellViews views;
        TakeViews(controller.Get(), frameLock, views);
        // The pixels are copied outside the lock, while the stack is held.
        cv::Mat left;
        cv::Mat right;
        if (views.pile) {
            left = ViewPixels(views.left);
            if (stereo)
                right = views.sameView ? left : ViewPixels(views.right);
        }
        views.pile.Reset();
        // A cell without its frame keeps its last picture and is not
        // stepped, so it stays one frame behind the others.
        if (left.empty() || (stereo && right.empty()))
            return;
        const int x0 = int(i % grid.columns) * cellW;
        const int y0 = int(i / grid.columns) * cellH;
        Place(left, grid.scale, canvas(cv::Rect(x0, y0, cellW, cellH)));
        if (stereo)
            Place(right, grid.scale, canvas(cv::Rect(canvas.cols / 2 + x0, y0, cellW, cellH)));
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
