/*
 * Measures the sharpness of a stereo pair in one of two ways and keeps the results for the getters
 * and SaveCase. SetImages wraps the pair, then Measure checks it and takes the path of the chosen
 * mono method. The Fourier path halves the images, finds sharp blocks and matches points on a net
 * refined over three cycles; the edge path measures width, contrast and disparity at Canny edges
 * in full-size pixels. Both refill the same two point lists. Fourier results stay in halved pixels
 * until points are published or contours fetched, so the working scale must still be that of the
 * run.
 */
#include "SharpnessFromDisparity.h"

#include "FileLog.h"
#include "MultiWindowDisparity.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>

namespace SharpnessMeasure {
namespace {

// The position in these tables is the stored method number: Measure and StereoMatch branch on it,
// so reordering the names changes which code runs.
const char* const kMonoMethods[] = {"FOURIER_BLOCK_BASED", "EDGE_BASED"};
const char* const kStereoMethods[] = {"SIMPLE_CORRELATION", "MULTIPLE_ADAPTIVE_WINDOWS", "SUPPORT_WEIGHT_APPROACH",
                                      "ADAPTIVE_BINARY_WINDOW"};

// The steady clock keeps a measured duration right when the system time is changed during a run.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Images are held red first; files are written blue first, or a saved case
// would show red and blue exchanged. An image that no run has made yet is
// not written and is no failure.
bool WritePng(const std::string& path, const cv::Mat& image)
{
    if (image.empty())
        return true;
    try {
        // Converted into a copy of its own: the held images are the caller's
        // pixels, which a conversion in place would turn blue first.
        cv::Mat file;
        if (image.channels() == 3)
            cv::cvtColor(image, file, cv::COLOR_RGB2BGR);
        else if (image.channels() == 4)
            cv::cvtColor(image, file, cv::COLOR_RGBA2BGRA);
        else
            file = image;
        return cv::imwrite(path, file);
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace

// Adds the differences on both sides of the pixel along each axis and scales the pair to length 1.
// The point needs a neighbour on all four sides, since x - 1 and y - 1 are read and each
// difference image is one column or row short. A flat spot gives (0, 0).
cv::Point2f EdgeDirection(const cv::Mat& horizontal, const cv::Mat& vertical, int x, int y)
{
    const float gx = static_cast<float>(horizontal.at<uint8_t>(y, x - 1) + horizontal.at<uint8_t>(y, x));
    const float gy = static_cast<float>(vertical.at<uint8_t>(y - 1, x) + vertical.at<uint8_t>(y, x));
    const float n = std::sqrt(gx * gx + gy * gy);
    return n > 0.0f ? cv::Point2f(gx / n, gy / n) : cv::Point2f(0.0f, 0.0f);
}

// Walks one pixel at a time along the longer axis and lets the other follow by the slope. Since dx
// and dy are not negative, forward means right or down. With dx = 0, also for the direction (0,
// 0), the huge slope and b = 0 make the walk go straight down the column. The start must lie
// inside the image, as it is read before any bounds test.
SEdgeWidth WalkEdge(const cv::Mat& gradient, int x0, int y0, float dx, float dy)
{
    float c = 2147483648.0f, b = 0.0f;
    if (dx != 0.0f) {
        c = dy / dx;
        b = c == 0.0f ? dx : 1.0f / c;
    }
    const int f0 = gradient.at<uint8_t>(y0, x0);
    // Width 0 tells MeasureEdges to leave the point out.
    if (f0 <= 0)
        return {};
    const int cols = gradient.cols, rows = gradient.rows;
    int count = 0, sum = 0, peak = f0;
    // Tested after each move and before the next read, so the walk stops near the border, not
    // outside the image: x runs from 3 to cols - 3, y likewise.
    auto inside = [&](int x, int y) { return x < cols - 2 && x >= 3 && y < rows - 2 && y >= 3; };
    auto passes = [&](int x, int y) {
        const int v = gradient.at<uint8_t>(y, x);
        // The threshold is not rounded: a start value of 101 needs at least 51.
        if (!(v > 0 && v >= 0.5 * f0))
            return false;
        ++count;
        sum += v;
        peak = std::max(peak, v);
        return true;
    };
    auto forward = [&](int& x, int& y, float& fx, float& fy) {
        // With direction (0.8, 0.6) the slope is 0.75. From (20, 20), fy becomes 20.75 and y stays
        // 20, then 21.5 and y becomes 21.
        if (c < 1.0f) {
            ++x;
            fy += c;
            if (fy >= static_cast<float>(y + 1))
                ++y;
        } else {
            ++y;
            fx += b;
            if (fx >= static_cast<float>(x + 1))
                ++x;
        }
    };
    int x = x0, y = y0;
    float fx = static_cast<float>(x0), fy = static_cast<float>(y0);
    while (passes(x, y)) {
        forward(x, y, fx, fy);
        if (!inside(x, y))
            break;
    }
    // Back the other way, from the first step forward: the start and that
    // first pixel are tested by both walks.
    x = x0;
    y = y0;
    fx = static_cast<float>(x0);
    fy = static_cast<float>(y0);
    forward(x, y, fx, fy);
    if (inside(x, y)) {
        while (passes(x, y)) {
            if (c < 1.0f) {
                --x;
                fy -= c;
                if (fy <= static_cast<float>(y - 1))
                    --y;
            } else {
                --y;
                fx -= b;
                if (fx <= static_cast<float>(x - 1))
                    --x;
            }
            if (!inside(x, y))
                break;
        }
    }
    // A start value of 1 counts as an edge only when the walk met a stronger pixel.
    if (f0 <= 1 && peak <= f0)
        return {};
    return {count, sum};
}

// The object holds one reference on each list for its whole life, released in the destructor. Both
// lists are made once and refilled by each run, so code elsewhere can rely on the pointers not
// being null.
CSharpnessFromDisparity::CSharpnessFromDisparity()
    : m_measured(static_cast<CPoints*>(NewPoints())), m_border(static_cast<CPoints*>(NewPoints()))
{
    if (!m_measured || !m_border)
        throw std::bad_alloc();
    m_measured->AddRef();
    m_border->AddRef();
    scale = 1.0f;
    useArea = false;
    useWindowParams = false;
}

CSharpnessFromDisparity::~CSharpnessFromDisparity()
{
    m_measured->Release();
    m_border->Release();
}

// Gives the same pointer for all three interface names, with a reference the caller must release.
// On a null argument or an unknown name it returns -3 and leaves *out unwritten.
int CSharpnessFromDisparity::QueryInterface(const char* id, void** out)
{
    if (out == nullptr || id == nullptr)
        return -3;
    if (std::strcmp(id, ISharpnessMeasurePlug::IID()) != 0 && std::strcmp(id, ISharpnessMeasurePlug1::IID()) != 0 &&
        std::strcmp(id, qvl::IObjectBase::IID()) != 0)
        return -3;
    AddRef();
    *out = static_cast<ISharpnessMeasurePlug1*>(this);
    return 0;
}

// In source pixels; the Fourier path scales the size to its halved images and raises it to at
// least 1.
void CSharpnessFromDisparity::SetNetSize(int width, int height)
{
    m_netWidth = width;
    m_netHeight = height;
}

// Finds the block over a point and asks for its sharpness. Source pixels are first brought to the
// working scale. Before the first Fourier run there is no working size to divide by, hence the -1,
// which is distinct from a point that is merely not sharp.
int CSharpnessFromDisparity::IsPointSharp(int x, int y, bool* sharp, bool sourcePixels)
{
    if (sourcePixels) {
        x = static_cast<int>(static_cast<float>(x) * m_workingScale);
        y = static_cast<int>(static_cast<float>(y) * m_workingScale);
    }
    if (m_workingWidth <= 0 || m_workingHeight <= 0)
        return -1;
    // With a working width of 400 and 8 block columns, x = 216 gives 4.32, so column 4.
    const int column = static_cast<int>(static_cast<float>(x) / m_workingWidth * GetBlockColumnCount());
    const int row = static_cast<int>(static_cast<float>(y) / m_workingHeight * GetBlockRowCount());
    return IsBlockSharp(column, row, sharp);
}

// Converts the traced areas to source pixels: four floats per segment and two disparities, each
// divided by the working scale, so 58 becomes 116. The object owns the arrays; callers must copy
// what they want to keep beyond the next call. The return value is the disparity array, not the
// segments.
float* CSharpnessFromDisparity::GetAreaContours(float** segments, int* count, float** disparities)
{
    // Fresh arrays for every call: the previous pair is no longer valid.
    std::vector<float> newSegments, newDisparities;
    for (size_t i = 0; i < m_areas.segments.size(); ++i) {
        for (int k = 0; k < 4; ++k)
            newSegments.push_back(static_cast<float>(m_areas.segments[i][k]) / m_workingScale);
        for (int k = 0; k < 2; ++k)
            newDisparities.push_back(static_cast<float>(m_areas.disparities[i][k]) / m_workingScale);
    }
    // The spare element makes even an empty result allocate storage, so that a count of 0 does not
    // come with null pointers.
    newSegments.reserve(newSegments.size() + 1);
    newDisparities.reserve(newDisparities.size() + 1);
    m_contourSegments.swap(newSegments);
    m_contourDisparities.swap(newDisparities);
    if (count)
        *count = static_cast<int>(m_areas.segments.size());
    if (segments)
        *segments = m_contourSegments.data();
    if (disparities)
        *disparities = m_contourDisparities.data();
    return m_contourDisparities.data();
}

// The caller receives one reference, whether it takes the pointer from the return value or from
// out. It is the live list: the next run clears and refills it under whoever still holds it.
IPoints* CSharpnessFromDisparity::GetMeasuredPoints(IPoints** out)
{
    m_measured->AddRef();
    if (out)
        *out = m_measured;
    return m_measured;
}

IPoints* CSharpnessFromDisparity::GetBorderPoints(IPoints** out)
{
    m_border->AddRef();
    if (out)
        *out = m_border;
    return m_border;
}

// The channel counts are ignored, as the type already carries them. A null pointer leaves that
// image empty, which Measure answers with -7.
void CSharpnessFromDisparity::SetImages(const unsigned char* leftData, int, int leftCols, int leftRows, size_t leftStep,
                                        int leftType, const unsigned char* rightData, int, int rightCols, int rightRows,
                                        size_t rightStep, int rightType)
{
    // The caller's buffers are wrapped, not copied: they must stay until the
    // measurement is over, and the edge path marks its points in the left.
    m_left =
        leftData ? cv::Mat(leftRows, leftCols, leftType, const_cast<unsigned char*>(leftData), leftStep) : cv::Mat();
    m_right = rightData ? cv::Mat(rightRows, rightCols, rightType, const_cast<unsigned char*>(rightData), rightStep)
                        : cv::Mat();
}

// Both images must be 8-bit and agree in size and type, because the two paths read pixels as bytes
// and compare them at equal positions. OpenCV errors and failed allocations end here as -1 and do
// not reach the caller as exceptions.
int CSharpnessFromDisparity::Measure()
{
    if (m_mono != 0 && m_mono != 1)
        return -9;
    if (m_left.empty() || m_right.empty() || m_left.size() != m_right.size() || m_left.type() != m_right.type() ||
        m_left.depth() != CV_8U)
        return -7;
    try {
        return m_mono == 0 ? MeasureFourier() : MeasureEdges();
    } catch (const cv::Exception&) {
        return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// A name that matches no entry keeps the method chosen before and still returns 0. The name is
// stored either way, as SaveCase writes it to info.txt.
int CSharpnessFromDisparity::SetMonoMethod(const char* name)
{
    m_monoName = name ? name : "";
    for (int i = 0; i < 2; ++i)
        if (m_monoName == kMonoMethods[i])
            m_mono = i;
    return 0;
}

int CSharpnessFromDisparity::SetStereoMethod(const char* name)
{
    m_stereoName = name ? name : "";
    for (int i = 0; i < 4; ++i)
        if (m_stereoName == kStereoMethods[i])
            m_stereo = i;
    return 0;
}

// The lock covers the Canny thresholds and the net step, which MeasureEdges copies together at its
// start. A change made during a run therefore takes effect in the next one.
int CSharpnessFromDisparity::SetCannyThreshold1(float value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_canny1 = value;
    return 0;
}

int CSharpnessFromDisparity::SetCannyThreshold2(float value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_canny2 = value;
    return 0;
}

// Stored as given; MeasureEdges raises it to at least 1, without which its loops would not
// advance.
int CSharpnessFromDisparity::SetNetStep(int step)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_netStep = step;
    return 0;
}

// Exactly one of the two flags is set at a time, so the edge path correlates each point once, on
// grey values or on gradients.
int CSharpnessFromDisparity::UseSourcePatches()
{
    m_matchSource = true;
    m_matchGradient = false;
    return 0;
}

int CSharpnessFromDisparity::UseGradientPatches()
{
    m_matchSource = false;
    m_matchGradient = true;
    return 0;
}

// Remembers the two images it was given, so that SaveCase can write what was really matched, then
// runs the chosen stereo method at (x, y).
int CSharpnessFromDisparity::StereoMatch(const cv::Mat& left, const cv::Mat& right, int x, int y)
{
    m_matchedLeft = left;
    m_matchedRight = right;
    switch (m_stereo) {
    case 0: {
        // Covers x - 15 to x + 14. The 17-pixel margin in MeasureEdges keeps it inside the image:
        // the largest x, cols - 18, reaches cols - 4.
        area = cv::Rect(x - 15, y - 15, 30, 30);
        scale = 1.0f;
        return CorrelateRow(left, right, cv::Point(x, y), false);
    }
    case 1: {
        int d = 0;
        Correlator::MultiWindowDisparity(left, right, x, y, &d);
        return d;
    }
    default:
        return 0;
    }
}

// Canny on the blurred grey image only selects the points; width and contrast come from the
// unblurred gradient image. Points lie on a lattice of the net step, so edges between its nodes
// are not measured.
int CSharpnessFromDisparity::MeasureEdges()
{
    float canny1 = 0.0f, canny2 = 0.0f;
    int step = 1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        canny1 = m_canny1;
        canny2 = m_canny2;
        step = std::max(1, m_netStep);
    }
    // Timed on the library's one stopwatch, which the debug log reads.
    Correlator::StartStopwatch();
    const cv::Mat greyLeft = GreyOf(m_left);
    const cv::Mat greyRight = GreyOf(m_right);
    cv::Mat blurred;
    cv::blur(greyLeft, blurred, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    cv::Canny(blurred, m_edges, canny1, canny2, 3, false);
    m_gradientLeft = Correlator::ComputeEdgeImage(greyLeft);
    const cv::Mat gradientRight = Correlator::ComputeEdgeImage(greyRight);
    cv::Mat horizontal, vertical;
    // Entry x holds the change between columns x and x + 1, which is the layout EdgeDirection
    // expects; the vertical image is built likewise from rows.
    cv::absdiff(m_gradientLeft.colRange(1, m_gradientLeft.cols), m_gradientLeft.colRange(0, m_gradientLeft.cols - 1),
                horizontal);
    cv::absdiff(m_gradientLeft.rowRange(1, m_gradientLeft.rows), m_gradientLeft.rowRange(0, m_gradientLeft.rows - 1),
                vertical);
    // Shares the pixels, so the marks below are drawn into the caller's left image. The grey and
    // gradient images are made before this, ahead of any drawing.
    m_markedLeft = m_left;
    m_measured->Clear();
    m_border->Clear();
    const int cols = m_left.cols, rows = m_left.rows;
    for (int x = 17; x < cols - 17; x += step) {
        for (int y = 17; y < rows - 17; y += step) {
            if (m_edges.at<uint8_t>(y, x) == 0)
                continue;
            const cv::Point2f direction = EdgeDirection(horizontal, vertical, x, y);
            const SEdgeWidth edge = WalkEdge(m_gradientLeft, x, y, direction.x, direction.y);
            int d = 0;
            if (m_matchSource)
                d = StereoMatch(greyLeft, greyRight, x, y);
            if (m_matchGradient)
                d = StereoMatch(m_gradientLeft, gradientRight, x, y);
            if (edge.width <= 0)
                continue;
            // Falls linearly with the disparity: 1 at d = 0, and 0.5 at 25, which gives a red of
            // 127.
            const float q = 1.0f - std::fabs(static_cast<float>(d)) / 50.0f;
            m_measured->AddFullPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(edge.width),
                                     static_cast<float>(edge.contrast), d, q);
            // Mean strength along the edge, lowered for wide edges up to width 8: width 4 and
            // contrast 400 give 0.5 * 400 / 4 = 50. Narrow, strong edges are thus the greenest.
            const int green = static_cast<int>(std::sqrt(1.0f / std::min(edge.width, 8)) * edge.contrast / edge.width);
            const int red = static_cast<int>(q * 255.0f);
            const cv::Scalar colour(red & 0xFF, green & 0xFF, 0, 255);
            // At step 1 a larger mark would paint over the neighbouring points.
            const cv::Rect mark = step > 1 ? cv::Rect(x - 1, y - 1, 3, 3) : cv::Rect(x, y, 1, 1);
            m_markedLeft(mark).setTo(colour);
        }
    }
    Correlator::StopStopwatch();
    return 0;
}

// Finds sharp blocks first, then correlates only where they or earlier matches suggest it. Each
// cycle halves the net and looks around the matches of the one before, so a default net of 200
// becomes 100, 50 and 25 working pixels.
int CSharpnessFromDisparity::MeasureFourier()
{
    const int64_t start = NowMs();
    m_workingScale = 0.5f;
    const cv::Size half(static_cast<int>(m_left.cols * 0.5), static_cast<int>(m_left.rows * 0.5));
    cv::Mat left, right;
    cv::resize(m_left, left, half, 0, 0, cv::INTER_LINEAR);
    cv::resize(m_right, right, half, 0, 0, cv::INTER_LINEAR);
    std::tie(m_fourierLeft, m_fourierRight) = m_fourier.MeasureBlocks(left, right);
    // Covers the resizing and the block analysis, not the matching that follows.
    m_measureTime = static_cast<int>(NowMs() - start);

    // Everything below is in working (halved) pixels: the net, the range and
    // the grid positions, which the correlation uses as they are.
    const int W = right.cols, H = right.rows;
    m_workingWidth = W;
    m_workingHeight = H;
    int netW = std::max(1, static_cast<int>(m_netWidth * m_workingScale));
    int netH = std::max(1, static_cast<int>(m_netHeight * m_workingScale));
    // The default of 80 becomes 40 here, and a match needs an absolute disparity below it, so 39
    // passes and 40 does not.
    const int range = static_cast<int>(m_disparityRange * m_workingScale);
    scale = 1.0f;
    m_matchedPoints.clear();
    m_areas = SSharpAreas();

    // Reads the current net size at each call, so the result grows as the net is halved: a width
    // of 640 gives 7 columns at net 100 and 13 at net 50.
    auto gridCols = [&] { return std::max(0, (W - 30) / netW + 1); };
    auto gridRows = [&] { return std::max(0, (H - 30) / netH + 1); };
    // Cells worth examining: those over sharp blocks, and any that the
    // blocks cannot answer for.
    std::vector<std::vector<int>> cellGrid(gridCols(), std::vector<int>(gridRows(), 0));
    for (int i = 0; i < gridCols(); ++i) {
        for (int j = 0; j < gridRows(); ++j) {
            bool sharp = false;
            cellGrid[i][j] = IsPointSharp(netW * i + 16, netH * j + 16, &sharp, false) != 0 || sharp ? 1 : 0;
        }
    }
    Correlator::WriteText(Correlator::BeginLogStatement(Correlator::kLogDebug), "One cycle: \n");
    CellValues values;
    for (int k = 0; k < 3; ++k) {
        Correlator::StartStopwatch();
        const int cols = gridCols(), rows = gridRows();
        std::vector<std::vector<int>> matchGrid(2 * cols, std::vector<int>(2 * rows, 0));
        CellValues next(cols, std::vector<SCellMatch>(rows));
        // Matches of the previous cycle are carried over, because their centre cells are not
        // correlated again. Row 1 at net 100 lies at y = 116, as does row 2 at net 50.
        if (k > 0) {
            for (int c = 0; c < cols; ++c)
                for (int r = 0; r < rows / 2; ++r)
                    if (c / 2 < static_cast<int>(values.size()) && r < static_cast<int>(values[c / 2].size()) &&
                        values[c / 2][r].Matched())
                        next[c][2 * r] = values[c / 2][r];
        }
        int r = 0;
        for (int y = 16; y < H - 16 && r < rows; y += netH, ++r) {
            int c = 0;
            for (int x = 16; x < W - 16 && c < cols; x += netW, ++c) {
                // A halved odd net can have more cells than were marked: at width 640, net 25 has
                // 25 columns and marks 50, but net 12 has 51. Such extra cells are examined.
                const bool listed = c < static_cast<int>(cellGrid.size()) && r < static_cast<int>(cellGrid[c].size());
                const bool wanted = !listed || cellGrid[c][r] == 1;
                // A position beyond the mask counts as inside it, which also avoids reading past
                // its end.
                const bool inMask =
                    x >= m_fourierLeft.cols || y >= m_fourierLeft.rows || m_fourierLeft.at<uint8_t>(y, x) != 0;
                if (!wanted || !inMask)
                    continue;
                area = cv::Rect(x - 15, y - 15, 30, 30);
                // The window is the area around (x, y); the point goes at
                // the working scale (halves to even) and the costs into the
                // second list.
                const cv::Point at(static_cast<int>(std::nearbyint(x * m_workingScale)),
                                   static_cast<int>(std::nearbyint(y * m_workingScale)));
                const int d = CorrelateRow(left, right, at, true);
                // A disparity of 0 is a match too. The cell counts as matched through its
                // position, which starts at 16 and so is never (0, 0).
                const bool accepted = std::abs(d) < range;
                if (accepted) {
                    m_matchedPoints.push_back({x, y, d});
                    next[c][r] = {x, y, d};
                }
                // A neighbour clamped onto the centre comes before it: the
                // centre of a match stays 2 at the grid's first column or
                // row, so that the next cycle neither correlates it again
                // nor lists its point a second time.
                for (int a = 2 * c - 1; a <= 2 * c + 1; ++a) {
                    // Marks the cells around this one in the doubled grid of the next cycle: 1
                    // asks for correlation, 2 means already matched. Cell 3 covers 5 to 7 and cell
                    // 4 covers 7 to 9, so the later one decides the shared cell 7.
                    for (int b = 2 * r - 1; b <= 2 * r + 1; ++b) {
                        const int ca = std::clamp(a, 0, 2 * cols - 1), cb = std::clamp(b, 0, 2 * rows - 1);
                        matchGrid[ca][cb] = accepted ? (a == 2 * c && b == 2 * r ? 2 : 1) : 0;
                    }
                }
            }
        }
        values = std::move(next);
        Correlator::WriteText(Correlator::BeginLogStatement(Correlator::kLogDebug), "Time:\n");
        Correlator::StopStopwatch();
        // Not halved after the last cycle: the trace below needs the net size that the final cells
        // were matched with.
        if (k < 2) {
            netW = std::max(1, netW / 2);
            netH = std::max(1, netH / 2);
        }
        cellGrid = std::move(matchGrid);
    }
    // Counts the positions the loops really visit, which can be fewer than the grid has cells. At
    // width 630 and net 100 the grid has 7 columns, but x = 616 is not below 614, so 6 were
    // walked.
    int walkedColumns = 0, walkedRows = 0;
    for (int x = 16; x < W - 16; x += netW)
        ++walkedColumns;
    for (int y = 16; y < H - 16; y += netH)
        ++walkedRows;
    m_areas = TraceSharpAreas(values, walkedColumns, walkedRows, netW, netH);
    Publish(m_measured, m_matchedPoints);
    Publish(m_border, m_areas.border);
    return 0;
}

// Returns points to source pixels: (116, 16) with disparity -7 becomes (232, 32) with -14. The -1
// values fill the width, contrast and quality that only the edge path measures.
void CSharpnessFromDisparity::Publish(CPoints* list, const std::vector<SCellMatch>& points)
{
    list->Clear();
    for (const SCellMatch& p : points)
        list->AddFullPoint(p.x / m_workingScale, p.y / m_workingScale, -1.0f, -1.0f,
                           static_cast<int32_t>(p.d / m_workingScale), -1.0f);
}

// Writes the images and method names of the last run into a new folder. The held left and right
// images still refer to the caller's buffers, which must therefore be alive here as well.
int CSharpnessFromDisparity::SaveCase()
{
    const std::string cases = Correlator::LogFolder("cases");
    m_lastCaseFolder.clear();
    if (cases.empty())
        return -1;
    char stamp[64] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d, %H-%M-%S", &local);
    // Cases saved within one second get their own folders ("-2", "-3", ...):
    // in a shared folder the second would replace the first one's files.
    std::string folder;
    // Creating the folder is itself the test for a free name, so two savers cannot both take it.
    // An error other than an existing folder ends the search, as another number would not help.
    for (int n = 1; n < 1000 && folder.empty(); ++n) {
        const std::string candidate = cases + "/" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string());
        if (::mkdir(candidate.c_str(), 0755) == 0)
            folder = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (folder.empty())
        return -1;
    m_lastCaseFolder = folder;
    bool ok = true;
    // The write stands before && ok so that one failed file does not keep the others from being
    // written.
    ok = WritePng(folder + "/canny.png", m_edges) && ok;
    ok = WritePng(folder + "/edges.png", m_gradientLeft) && ok;
    ok = WritePng(folder + "/sourceLeft.png", m_matchedLeft) && ok;
    ok = WritePng(folder + "/sourceRight.png", m_matchedRight) && ok;
    ok = WritePng(folder + "/imageLeft.png", m_left) && ok;
    ok = WritePng(folder + "/imageRight.png", m_right) && ok;
    ok = WritePng(folder + "/correspondances.png", m_markedLeft) && ok;
    std::ofstream info(folder + "/info.txt", std::ios::trunc);
    info << "mono method:" << m_monoName << "\n"
         << "stereo method:" << m_stereoName << "\n";
    // Closing flushes the text, so a write error that appears only then still shows in the stream
    // state tested below.
    info.close();
    // A case that could not be written completely is not reported as saved.
    return ok && info ? 0 : -1;
}

// Returns null when the object or one of its lists cannot be allocated. The cast picks the same
// base that QueryInterface hands out.
ISharpnessMeasurePlug* NewSharpnessMeasurePlug()
{
    try {
        return static_cast<ISharpnessMeasurePlug1*>(new CSharpnessFromDisparity());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace SharpnessMeasure
