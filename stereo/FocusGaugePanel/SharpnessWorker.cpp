/*
 * Runs one sharpness measurement per thread start and publishes its outcome. A pair goes in
 * through SetImages, run() measures it, UpdateResults and CollectPoints store the figures and
 * points, and a signal ends the pass. Two locks divide the state: m_lock covers the image copies,
 * the mode, the deferred changes and m_measuring, while the panel's result lock covers the
 * gradient figure, both lists and the tracker. No method here holds both at once; one that did
 * would need a fixed order.
 */
#include "SharpnessWorker.h"

#include <qvl/Result.h>
#include <qvl/ScopeGuard.h>

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace FocusGauge {
namespace {

const char* const kSource = "CParallelWorkingSharpnessMeasureAlg";

// The pair check's diagnostic, in a function that answers whether it took
// the pair.
#define REFUSE_PAIR_UNLESS(b) QVL_CONDITION_CHECK_AT_("QVL_ASSERT_AND_RETURN_IF_FALSE", !(b), false, kSource, __LINE__)

template <class T>
qvl::Ref<T> Adopted(T* created)
{
    // The exports hand objects over with no reference held.
    return qvl::Ref<T>(created);
}

}  // namespace

CParallelWorkingSharpnessMeasureAlg::CParallelWorkingSharpnessMeasureAlg()
    : QThread(nullptr), m_measurePlug(Adopted(CreateSharpnessMeasurePlug()))
{
    // Queued connections carry arguments as registered meta types; without this a
    // MessageFromTracker emitted on the worker's thread could not reach a slot of another thread.
    qRegisterMetaType<char*>("char*");
    if (m_measurePlug) {
        m_measurePlug1 = qvl::QueryRef<SharpnessMeasure::ISharpnessMeasurePlug1>(m_measurePlug.Get());
        m_measurePlug->SetNetSize(200, 200);
        m_measurePlug->SetDisparityRange(80);
    }
    m_tracker = Adopted(GetSharpnessTracker());
}

CParallelWorkingSharpnessMeasureAlg::~CParallelWorkingSharpnessMeasureAlg() { wait(); }

// One byte and 3 channels give CV_8UC3, 2 bytes and 1 channel CV_16UC1. Two channels give -1
// whatever the depth, and so do 3 or 8 bytes.
int CParallelWorkingSharpnessMeasureAlg::PixelTypeFor(int channels, int bytesPerChannel)
{
    if (channels != 1 && channels != 3 && channels != 4)
        return -1;
    switch (bytesPerChannel) {
    case 1:
        return CV_MAKETYPE(CV_8U, channels);
    case 2:
        return CV_MAKETYPE(CV_16U, channels);
    case 4:
        return CV_MAKETYPE(CV_32F, channels);
    default:
        return -1;
    }
}

bool CParallelWorkingSharpnessMeasureAlg::SetImages(const qvl::Ref<qvl::IConstImage>& first,
                                                    const qvl::Ref<qvl::IConstImage>& second)
{
    // The measurement reads the copies on the worker's thread: a pair
    // arriving meanwhile waits for the next idle moment instead.
    if (isRunning())
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!first || !second)
        return false;
    const int width = first->GetWidth();
    const int height = first->GetHeight();
    const int pixelSize = first->GetPixelSize();
    // With 1 byte per channel the pixel size in bytes is also the channel count, so sizes of 1, 3
    // and 4 pass and a 2-byte pixel is refused.
    const int type = PixelTypeFor(pixelSize, 1);
    REFUSE_PAIR_UNLESS(type >= 0);
    const auto* firstData = static_cast<const unsigned char*>(first->GetData());
    const auto* secondData = static_cast<const unsigned char*>(second->GetData());
    const size_t rowBytes = static_cast<size_t>(width) * pixelSize;
    // The rows of both images are read with the first image's geometry.
    const bool sameGeometry = second->GetWidth() == width && second->GetHeight() == height &&
                              second->GetPixelSize() == pixelSize &&
                              second->GetOrientation() == first->GetOrientation();
    // A stride may exceed the packed row: 641 pixels of 3 bytes make 1923 bytes, and a stride of
    // 1924 passes. The cast keeps the comparison signed, so a negative stride fails.
    const bool readable = width > 0 && height > 0 && firstData != nullptr && secondData != nullptr &&
                          first->GetStride() >= static_cast<int>(rowBytes) &&
                          second->GetStride() >= static_cast<int>(rowBytes);
    REFUSE_PAIR_UNLESS(sameGeometry && readable);

    m_firstImage = cv::Mat(height, width, type);
    m_secondImage = cv::Mat(height, width, type);
    // Stays set from the first accepted pair on, so a further start without a new pair measures
    // the same copies again.
    m_imagesHandedOver = true;
    // The copies are kept top row first. For a bottom-up image 480 rows high, i = 0 reads source
    // row 479 and i = 479 reads row 0. Each image steps by its own stride, since the two may be
    // padded differently.
    const bool bottomUp = first->GetOrientation() == qvl::IO_BOTTOMLEFT;
    for (int i = 0; i < height; ++i) {
        const int source = bottomUp ? height - 1 - i : i;
        std::memcpy(m_firstImage.ptr(i), firstData + static_cast<size_t>(source) * first->GetStride(), rowBytes);
        std::memcpy(m_secondImage.ptr(i), secondData + static_cast<size_t>(source) * second->GetStride(), rowBytes);
    }
    if (m_measurePlug1)
        m_measurePlug1->SetImages(m_firstImage.data, m_firstImage.channels(), m_firstImage.cols, m_firstImage.rows,
                                  m_firstImage.step, m_firstImage.type(), m_secondImage.data, m_secondImage.channels(),
                                  m_secondImage.cols, m_secondImage.rows, m_secondImage.step, m_secondImage.type());
    return true;
}

// Takes no lock, hence the need to call it before the first start. CollectPoints skips a null
// list; with a null lock the results are read and written unguarded.
void CParallelWorkingSharpnessMeasureAlg::SetResultSinks(
    const qvl::Ref<SharpnessMeasure::IPointsSharpness>& pointsSharpness,
    const qvl::Ref<SharpnessMeasure::IPoints>& points, std::mutex* resultLock)
{
    m_pointsSharpness = pointsSharpness;
    m_points = points;
    m_resultLock = resultLock;
}

void CParallelWorkingSharpnessMeasureAlg::SetTrackingMode(bool tracking)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_trackingMode = tracking;
}

bool CParallelWorkingSharpnessMeasureAlg::IsTrackingMode()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_trackingMode;
}

// The change runs with m_lock held, whether here or from run()'s guard, so it must not call a
// method that takes m_lock: std::mutex is not recursive. Testing m_measuring under the lock also
// keeps run() from beginning a measurement halfway through a change.
void CParallelWorkingSharpnessMeasureAlg::ApplyOrDefer(std::function<void()> change)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_measuring)
        m_pending.push_back(std::move(change));
    else
        change();
}

float CParallelWorkingSharpnessMeasureAlg::GetGradientSharpness()
{
    if (m_resultLock == nullptr)
        return m_gradientSharpness;
    std::lock_guard<std::mutex> guard(*m_resultLock);
    return m_gradientSharpness;
}

float CParallelWorkingSharpnessMeasureAlg::GetTrackerSharpness()
{
    if (!m_tracker)
        return -1.0f;
    if (m_resultLock == nullptr)
        return m_tracker->GetResult();
    std::lock_guard<std::mutex> guard(*m_resultLock);
    return m_tracker->GetResult();
}

float CParallelWorkingSharpnessMeasureAlg::GetWorkingTime()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_workingTimeMs;
}

void CParallelWorkingSharpnessMeasureAlg::ResetTracker()
{
    auto tracker = qvl::QueryRef<SharpnessMeasure::ISharpnessTracker1>(m_tracker.Get());
    if (!tracker)
        return;
    if (m_resultLock == nullptr) {
        tracker->Reset();
        return;
    }
    std::lock_guard<std::mutex> guard(*m_resultLock);
    tracker->Reset();
}

void CParallelWorkingSharpnessMeasureAlg::SetMonoMethod(const char* name)
{
    if (!m_measurePlug1 || name == nullptr)
        return;
    // The name is copied into the change because a deferred one runs after this call has returned,
    // when the caller's characters may be gone.
    ApplyOrDefer([this, method = std::string(name)] { m_measurePlug1->SetMonoMethod(method.c_str()); });
}

void CParallelWorkingSharpnessMeasureAlg::SetStereoMethod(const char* name)
{
    if (!m_measurePlug1 || name == nullptr)
        return;
    ApplyOrDefer([this, method = std::string(name)] { m_measurePlug1->SetStereoMethod(method.c_str()); });
}

void CParallelWorkingSharpnessMeasureAlg::SetSourceImage(const char* name)
{
    if (!m_measurePlug1 || name == nullptr)
        return;
    if (std::strcmp(name, "SRC") == 0)
        ApplyOrDefer([this] { m_measurePlug1->UseSourcePatches(); });
    else if (std::strcmp(name, "GRAD") == 0)
        ApplyOrDefer([this] { m_measurePlug1->UseGradientPatches(); });
}

void CParallelWorkingSharpnessMeasureAlg::SetDisparityRange(int range)
{
    if (m_measurePlug)
        ApplyOrDefer([this, range] { m_measurePlug->SetDisparityRange(range); });
}

void CParallelWorkingSharpnessMeasureAlg::SetNetSize(int width, int height)
{
    if (m_measurePlug)
        ApplyOrDefer([this, width, height] { m_measurePlug->SetNetSize(width, height); });
}

void CParallelWorkingSharpnessMeasureAlg::SetFourierThreshold(float threshold)
{
    if (m_measurePlug)
        ApplyOrDefer([this, threshold] { m_measurePlug->SetFourierThreshold(threshold); });
}

void CParallelWorkingSharpnessMeasureAlg::SetEdgeParameters(float threshold1, float threshold2, int netStep)
{
    if (!m_measurePlug1)
        return;
    ApplyOrDefer([this, threshold1, threshold2, netStep] {
        m_measurePlug1->SetCannyThreshold1(threshold1);
        m_measurePlug1->SetCannyThreshold2(threshold2);
        m_measurePlug1->SetNetStep(netStep);
    });
}

int CParallelWorkingSharpnessMeasureAlg::GetBlockColumnCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_measurePlug ? m_measurePlug->GetBlockColumnCount() : 0;
}

int CParallelWorkingSharpnessMeasureAlg::GetBlockRowCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_measurePlug ? m_measurePlug->GetBlockRowCount() : 0;
}

int CParallelWorkingSharpnessMeasureAlg::GetBlockState(int column, int row, bool* sharp)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_measurePlug ? m_measurePlug->IsBlockSharp(column, row, sharp) : -1;
}

int CParallelWorkingSharpnessMeasureAlg::DumpCase()
{
    if (!m_measurePlug1)
        return -1;
    // A case asked for during a measurement is written when it ends: the
    // measure object's images and results are the thread's until then.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_measuring) {
        // The 0 returned here says only that the dump is queued; the later SaveCase result is
        // dropped. The dump keeps its place in the queue, so settings given before it are applied
        // before it is written.
        m_pending.push_back([this] { m_measurePlug1->SaveCase(); });
        return 0;
    }
    return m_measurePlug1->SaveCase();
}

cv::Mat CParallelWorkingSharpnessMeasureAlg::FirstImage()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_firstImage.clone();
}

cv::Mat CParallelWorkingSharpnessMeasureAlg::SecondImage()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_secondImage.clone();
}

float CParallelWorkingSharpnessMeasureAlg::GradientSharpness(const cv::Mat& image)
{
    if (image.empty() || image.cols <= 2 || image.rows <= 2)
        return 0.0f;
    cv::Mat gray;
    if (image.channels() == 3)
        cv::cvtColor(image, gray, cv::COLOR_RGB2GRAY);
    else if (image.channels() == 4)
        cv::cvtColor(image, gray, cv::COLOR_RGBA2GRAY);
    else
        gray = image;
    // convertTo clips without scaling: a 16-bit 1000 becomes 255. As the depth differs it also
    // allocates a new buffer, so a one-channel input, whose pixels `gray` shares until here, is
    // not changed.
    if (gray.depth() != CV_8U)
        gray.convertTo(gray, CV_8U);
    double sum = 0.0;
    // The outermost pixels lack a neighbour and are skipped, though the division below counts
    // them. In a 3 x 3 image of zeros with 100 in the middle, the one visited pixel adds 200 + 200
    // = 400, and 400 / 9 gives about 44.4.
    for (int y = 1; y <= gray.rows - 2; ++y) {
        const unsigned char* above = gray.ptr(y - 1);
        const unsigned char* row = gray.ptr(y);
        const unsigned char* below = gray.ptr(y + 1);
        for (int x = 1; x <= gray.cols - 2; ++x) {
            const int centre = 2 * row[x];
            sum += std::abs(centre - row[x - 1] - row[x + 1]) + std::abs(centre - above[x] - below[x]);
        }
    }
    return static_cast<float>(sum / (static_cast<double>(gray.cols) * gray.rows));
}

void CParallelWorkingSharpnessMeasureAlg::run()
{
    const auto start = std::chrono::steady_clock::now();
    bool tracking = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_measurePlug1 || !m_imagesHandedOver)
            return;
        m_measuring = true;
        // Taken once, so that the tracker's feeding and the closing signal follow the same mode
        // even when SetTrackingMode is called during the measurement.
        tracking = m_trackingMode;
    }
    // Settings given meanwhile reach the measure object once it is done,
    // however the measurement ends.
    bool measured = false;
    {
        // Runs at every exit from this block, the early return included. Emptying the queue and
        // lowering m_measuring under one hold of m_lock leaves no gap in which a change could be
        // queued after the flush and then wait for the next run.
        qvl::ScopeGuard settle([this, start, &measured] {
            const std::chrono::duration<float, std::milli> took = std::chrono::steady_clock::now() - start;
            std::lock_guard<std::mutex> guard(m_lock);
            if (measured)
                m_workingTimeMs = took.count();
            for (const auto& change : m_pending)
                change();
            m_pending.clear();
            m_measuring = false;
        });
        // A failed measurement leaves the lists, the gradient figure and the working time as they
        // were, and no signal follows it.
        if (m_measurePlug1->Measure() != 0)
            return;
        qvl::Ref<SharpnessMeasure::IPoints> measuredPoints, border;
        m_measurePlug1->GetMeasuredPoints(measuredPoints.OutParam());
        m_measurePlug1->GetBorderPoints(border.OutParam());
        UpdateResults(measuredPoints.Get(), border.Get(), tracking);
        measured = true;
    }
    // The guard has run by now, so deferred settings are in and m_lock is free when a signal goes
    // out. The thread counts as running until run() returns, so SetImages called from a directly
    // connected slot is refused.
    if (tracking) {
        static char kNoMessage[] = "";
        char* message = kNoMessage;
        {
            // A default unique_lock owns nothing, which serves the case without a result lock. The
            // inner scope releases it before the emit, so a directly connected slot can take it.
            std::unique_lock<std::mutex> guard;
            if (m_resultLock != nullptr)
                guard = std::unique_lock<std::mutex>(*m_resultLock);
            if (m_tracker)
                message = const_cast<char*>(m_tracker->GetMessage());
        }
        emit MessageFromTracker(message);
    } else {
        emit SharpnessAreaFound();
    }
}

void CParallelWorkingSharpnessMeasureAlg::UpdateResults(SharpnessMeasure::IPoints* measured,
                                                        SharpnessMeasure::IPoints* border, bool tracking)
{
    // The images are not replaced while the thread runs (see SetImages), nor
    // the disparity range while it measures (see ApplyOrDefer).
    const float a = GradientSharpness(m_firstImage);
    const float b = GradientSharpness(m_secondImage);
    const int disparityRange = m_measurePlug->GetDisparityRange();
    // Taken only now, after both pixel loops, so that readers of the results wait for no more than
    // the copying.
    std::unique_lock<std::mutex> guard;
    if (m_resultLock != nullptr)
        guard = std::unique_lock<std::mutex>(*m_resultLock);
    m_gradientSharpness = static_cast<float>((static_cast<double>(a) + b) * 0.5);
    // Has to precede AddMeasurement, which is given the list filled here; in the other order the
    // tracker would get the previous measurement's points.
    CollectPoints(measured, border);
    // The tracker follows the trend of the measurements in tracking mode:
    // without them it would never get past "too few results".
    if (tracking && m_tracker)
        m_tracker->AddMeasurement(m_pointsSharpness.Get(), disparityRange, a, b);
}

// Refills both lists from nothing, so they hold a single measurement, the border points last and
// added by calls of their own. The caller holds the result lock, if there is one, since readers
// must not meet a half-filled list.
void CParallelWorkingSharpnessMeasureAlg::CollectPoints(SharpnessMeasure::IPoints* measured,
                                                        SharpnessMeasure::IPoints* border)
{
    if (m_pointsSharpness)
        m_pointsSharpness->Clear();
    if (m_points)
        m_points->Clear();
    auto collect = [this](SharpnessMeasure::IPoints* list, bool isBorder) {
        for (int32_t i = 0; list != nullptr && i < list->GetCount(); ++i) {
            qvl::Ref<SharpnessMeasure::IPoint> point;
            if (list->GetPoint(i, point.OutParam()) != 0 || !point)
                continue;
            const float x = point->GetX(), y = point->GetY();
            const int32_t disparity = point->GetDisparity();
            if (m_points) {
                if (isBorder)
                    m_points->AddMarkedPoint(x, y, point->GetValueA(), point->GetValueB(), disparity,
                                             point->GetSharpness());
                else
                    m_points->AddFullPoint(x, y, point->GetValueA(), point->GetValueB(), disparity,
                                           point->GetSharpness());
            }
            if (m_pointsSharpness) {
                if (isBorder)
                    m_pointsSharpness->AddSecondItem(x, y, static_cast<float>(disparity));
                else
                    m_pointsSharpness->AddItem(x, y, static_cast<float>(disparity));
            }
        }
    };
    collect(measured, false);
    collect(border, true);
}

}  // namespace FocusGauge
