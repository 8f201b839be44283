// The block measurement of the disparity measurer, the getters and grades of
// its results, and the calibration from them.
#include "DisparityMeasurer.h"
#include "DisparityVote.h"

#include <qvl/ScopeGuard.h>

#include <cmath>
#include <string>

namespace Correlator {
namespace {

const char* const kNoError = "No error";

// Only grades 1 to 4 carry the direction in their text; -1 and 0 read the same for both. State 2
// with direction 1 gives "Some problems with vertical disparity".
std::string StateText(int state, int direction)
{
    const std::string subject = std::string(direction == 0   ? "horizontal"
                                            : direction == 1 ? "vertical"
                                                             : "unknown") +
                                " disparity";
    switch (state) {
    case -1:
        return "No measuring yet";
    case 0:
        return "The process of measurements...";
    case 1:
        return "Reasonable " + subject;
    case 2:
        return "Some problems with " + subject;
    case 3:
        return "Wrong " + subject;
    case 4:
        return "Hard to answer for " + subject;
    default:
        return "Unknown state";
    }
}

}  // namespace

// Cuts both images into the same grid and, block by block, matches key points, derives one shift
// from the matches and counts the matches that agree with it. Runs either as the task of
// StartMeasurement or directly on the thread that calls GetCalibrationParameters. The getters see
// the outcome only through the flags that FinishMeasurement sets.
int CDisparityMeasurer::MeasureBlocks()
{
    // GetCalibrationParameters comes here without StartMeasurement, so the flag has to be raised
    // here as well.
    m_running.store(true);
    bool succeeded = false;
    // Every way out but success ends the measurement as failed; an exception
    // of any kind stays inside, as the task reports only through the flags.
    qvl::ScopeGuard cleanup([this, &succeeded] {
        // The QVL macros return from the middle of the function, so the flag, still false at each
        // of them, is what tells this guard to report a failure.
        if (!succeeded)
            FinishMeasurement(false);
    });
    try {
        vk::SGridSize cells{}, block{};
        // Refuses empty images and resolutions below 1, so the loops below have at least one cell
        // to visit.
        QVL_FORWARD_FAILURE(GetGrid(&cells, &block));
        m_maxHorizontal = 0.0f;
        m_maxVertical = 0.0f;
        m_horizontal.clear();
        m_vertical.clear();
        int required = 0;
        QVL_FORWARD_FAILURE(GetIntParameter("KeypointRequiredAmount", &required));
        if (!m_matcher)
            m_matcher = std::make_unique<CKeypointMatcher>(cv::Size(block.width, block.height), cv::Size(0, 0));
        cv::Mat left, right;
        {
            // The lock covers only the cloning. Matching takes long, and SetImages needs the same
            // lock to put new images in place.
            std::lock_guard<std::recursive_mutex> guard(m_imageLock);
            left = m_left.clone();
            right = m_right.clone();
        }
        // Polled before each row and block and handed to CountAgreeing, since StopMeasurement
        // blocks until the task has noticed the request. It also leaves the reason as the error
        // text.
        auto stopped = [this] {
            if (!m_stop.load())
                return false;
            SetLastError("The measurements have been terminated");
            return true;
        };
        for (int r = 0; r < cells.height; ++r) {
            QVL_RETURN_FAIL_IF(stopped());
            std::vector<SBlockResult> horizontalRow, verticalRow;
            for (int c = 0; c < cells.width; ++c) {
                QVL_RETURN_FAIL_IF(stopped());
                // With blocks of 128 x 96, row 1 and column 2 start at (256, 96). The size comes
                // from the left image alone; if the right one is too small for the rectangle,
                // OpenCV throws and the outer handler ends the measurement.
                const cv::Rect rect(c * block.width, r * block.height, block.width, block.height);
                const cv::Mat leftBlock = left(rect).clone();
                const cv::Mat rightBlock = right(rect).clone();
                try {
                    m_matcher->MatchAll(leftBlock, rightBlock);
                } catch (const cv::Exception&) {
                    SetLastError("Calculation of the keypoint matches has been failed");
                    return qvl::STATUS_FAIL;
                }
                const std::vector<cv::KeyPoint> keypointsLeft = m_matcher->m_keypointsLeft;
                const std::vector<cv::KeyPoint> keypointsRight = m_matcher->m_keypointsRight;
                const std::vector<cv::DMatch> matches = m_matcher->m_matches;
                int count = 0;
                float dx = 0.0f, dy = 0.0f;
                // A block without matches keeps count 0 and disparity 0 and is still stored below,
                // so that grid indexes go on matching block positions.
                if (!matches.empty()) {
                    SetLastError("Getting disparity from the keypoint matches has been failed");
                    QVL_FORWARD_FAILURE(DisparityFromMatches(matches, keypointsLeft, keypointsRight, &dx, &dy));
                    count = CountAgreeing(matches, keypointsLeft, keypointsRight, dx, dy, stopped);
                    // A negative count is no result but a request to give up, so it ends the whole
                    // measurement and not just this block.
                    QVL_RETURN_FAIL_IF(count < 0);
                }
                // Weakly matched blocks are stored but may not move the maxima: with 10 required,
                // a block of 9 agreeing matches and a shift of 80 leaves them as they were.
                if (count >= required) {
                    m_maxHorizontal = std::max(m_maxHorizontal, std::fabs(dx));
                    m_maxVertical = std::max(m_maxVertical, std::fabs(dy));
                }
                // Both directions get the same count, as one set of matches yields dx and dy
                // together. A block is therefore reliable in both directions or in neither.
                horizontalRow.push_back({count, dx});
                verticalRow.push_back({count, dy});
            }
            m_horizontal.push_back(horizontalRow);
            m_vertical.push_back(verticalRow);
        }
    } catch (const std::exception&) {
        SetLastError("The measurement has failed");
        return qvl::STATUS_FAIL;
    }
    // Set before the finishing call, so that the guard does not finish the measurement a second
    // time as failed.
    succeeded = true;
    // The error text is settled before the finished event goes out, so that
    // a listener reading it on that event sees this measurement's outcome.
    SetLastError(kNoError);
    FinishMeasurement(true);
    return qvl::STATUS_OK;
}

// The common gate of GetBlockDisparity and IsBlockReliable. On success *out points into
// m_horizontal or m_vertical, so it holds only until the next measurement clears those grids; both
// callers read it at once and keep nothing.
int CDisparityMeasurer::CheckBlock(int direction, const vk::SBlockPosition* position, const void* output,
                                   const SBlockResult** out)
{
    // The text is set ahead of the checks because the macros return at once: whichever check
    // fails, the latest text stays behind as its reason. The other getters follow the same
    // pattern.
    SetLastError("Incorrect input parameters");
    QVL_CHECK_PRECOND(direction == 0 || direction == 1);
    QVL_RETURN_EPOINTER_IF_NULL(output);
    QVL_RETURN_EPOINTER_IF_NULL(position);
    SetLastError("Data not ready yet");
    QVL_CHECK_PRECOND(m_resultsReady.load());
    SetLastError("Incorrect block position");
    const Grid& grid = direction == 0 ? m_horizontal : m_vertical;
    // Tested against the stored rows rather than the current cell parameters, so the index fits
    // what was really measured.
    QVL_RETURN_FAIL_IF(position->row < 0 || position->row >= static_cast<int>(grid.size()));
    const auto& row = grid[static_cast<size_t>(position->row)];
    QVL_RETURN_FAIL_IF(position->column < 0 || position->column >= static_cast<int>(row.size()));
    *out = &row[static_cast<size_t>(position->column)];
    return qvl::STATUS_OK;
}

int CDisparityMeasurer::GetBlockDisparity(int direction, const vk::SBlockPosition* position, float* out)
{
    const SBlockResult* result = nullptr;
    QVL_FORWARD_FAILURE(CheckBlock(direction, position, out, &result));
    *out = result->disparity;
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

// The comparison is inclusive: with the default of 10 required key points, a count of 10 is
// reliable and 9 is not.
int CDisparityMeasurer::IsBlockReliable(int direction, const vk::SBlockPosition* position, bool* out)
{
    const SBlockResult* result = nullptr;
    QVL_FORWARD_FAILURE(CheckBlock(direction, position, out, &result));
    int required = 0;
    QVL_FORWARD_FAILURE(GetIntParameter("KeypointRequiredAmount", &required));
    *out = result->count >= required;
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

// Gives a magnitude, the sign being dropped during the measurement. It is 0 when no block reached
// the required count.
int CDisparityMeasurer::GetMaxDisparity(int direction, float* out)
{
    SetLastError("Incorrect input parameters");
    QVL_CHECK_PRECOND(direction == 0 || direction == 1);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    SetLastError("Data not ready yet");
    QVL_CHECK_PRECOND(m_resultsReady.load());
    *out = direction == 0 ? m_maxHorizontal : m_maxVertical;
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

// Grades one direction: -1 nothing measured, 0 running, 1 reasonable, 2 some problems, 3 wrong, 4
// too few reliable blocks to tell. Grades 1 to 4 are worked out on the first call after a
// measurement and then served from m_stateCache.
int CDisparityMeasurer::GetState(int direction, int* out)
{
    SetLastError("Incorrect input parameters");
    QVL_CHECK_PRECOND(direction == 0 || direction == 1);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    if (!m_resultsReady.load()) {
        *out = m_running.load() ? 0 : -1;
        SetLastError(kNoError);
        return qvl::STATUS_OK;
    }
    // SetResultsReady empties this cache on each call, so a grade found here belongs to the
    // present results.
    auto cached = m_stateCache.find(direction);
    if (cached != m_stateCache.end()) {
        *out = cached->second;
        SetLastError(kNoError);
        return qvl::STATUS_OK;
    }
    const bool horizontal = direction == 0;
    float low = 0.0f, high = 0.0f, detect = 0.0f, ok = 0.0f;
    QVL_FORWARD_FAILURE(
        GetFloatParameter(horizontal ? "HorizontalDisparityLowThreshold" : "VerticalDisparityLowThreshold", &low));
    QVL_FORWARD_FAILURE(
        GetFloatParameter(horizontal ? "HorizontalDisparityHighThreshold" : "VerticalDisparityHighThreshold", &high));
    QVL_FORWARD_FAILURE(GetFloatParameter(
        horizontal ? "HorizontalValueForBlockStateDetection" : "VerticalValueForBlockStateDetection", &detect));
    QVL_FORWARD_FAILURE(GetFloatParameter(horizontal ? "HorizontalValueForBlockOK" : "VerticalValueForBlockOK", &ok));
    vk::SGridSize cells{};
    QVL_FORWARD_FAILURE(GetGrid(&cells, nullptr));
    int reliable = 0, good = 0, acceptable = 0;
    for (int x = 0; x < cells.width; ++x) {
        for (int y = 0; y < cells.height; ++y) {
            const vk::SBlockPosition position{x, y};
            bool isReliable = false;
            float d = 0.0f;
            if (IsBlockReliable(direction, &position, &isReliable) != qvl::STATUS_OK || !isReliable)
                continue;
            // The returned status can be ignored, as IsBlockReliable has just passed the same
            // CheckBlock for this position.
            GetBlockDisparity(direction, &position, &d);
            ++reliable;
            d = std::fabs(d);
            // A good block counts as acceptable too, so the later test for grade 2 covers both
            // kinds. With the horizontal defaults 10 and 25, a shift of -8 adds to both, 20 only
            // to acceptable, and 30 to neither.
            if (d <= low) {
                ++good;
                ++acceptable;
            } else if (d <= high) {
                ++acceptable;
            }
        }
    }
    // The shares are taken of all blocks, not of the reliable ones. GetGrid has made sure that the
    // product is not zero.
    const float total = static_cast<float>(cells.width * cells.height);
    // The order of the tests matters, as too few reliable blocks overrule any good share. With 25
    // blocks and the defaults 0.8 and 0.5, 19 reliable ones (0.76) give 4. With 20 reliable, 13
    // good ones (0.52) give 1, 12 good and 13 acceptable give 2, and 12 acceptable give 3.
    int state = 3;
    if (static_cast<float>(reliable) / total < detect)
        state = 4;
    else if (static_cast<float>(good) / total >= ok)
        state = 1;
    else if (static_cast<float>(acceptable) / total >= ok)
        state = 2;
    m_stateCache[direction] = state;
    *out = state;
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

// A failing GetState is worded as "No measuring yet", which is therefore also the answer to a
// direction other than 0 or 1.
int CDisparityMeasurer::GetStateText(int direction, qvl::IString** out)
{
    int state = -1;
    if (GetState(direction, &state) != qvl::STATUS_OK)
        state = -1;
    qvl::Ref<qvl::IStringFactory> strings = GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings.Get());
    return strings->CreateString(StateText(state, direction).c_str(), out);
}

int CDisparityMeasurer::IsCalibrationAvailable(bool* out)
{
    SetLastError("Incorrect input parameters");
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_calibrator != nullptr;
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

// May take as long as a whole measurement: it waits for a scheduled one and, if no results are
// ready after that, measures on the calling thread.
int CDisparityMeasurer::GetCalibrationParameters(float* angle, float* shiftX, float* shiftY, float* centredShiftX,
                                                 float* centredShiftY, float* meanError)
{
    SetLastError("Incorrect input parameters");
    QVL_RETURN_EPOINTER_IF_NULL(angle);
    QVL_RETURN_EPOINTER_IF_NULL(shiftX);
    QVL_RETURN_EPOINTER_IF_NULL(shiftY);
    QVL_RETURN_EPOINTER_IF_NULL(centredShiftX);
    QVL_RETURN_EPOINTER_IF_NULL(centredShiftY);
    QVL_RETURN_EPOINTER_IF_NULL(meanError);
    SetLastError("Calibration is not available");
    QVL_CHECK_PRECOND(m_calibrator != nullptr);
    WaitForTask();
    if (!m_resultsReady.load()) {
        // Clears a stop request left from earlier, which would otherwise end this run at its first
        // row.
        m_stop.store(false);
        QVL_FORWARD_FAILURE(MeasureBlocks());
    }
    int horizontal = -1, vertical = -1;
    if (GetState(0, &horizontal) != qvl::STATUS_OK)
        horizontal = -1;
    if (GetState(1, &vertical) != qvl::STATUS_OK)
        vertical = -1;
    // Set only now because GetState writes its own error texts.
    SetLastError("It is difficult to determine the parameters");
    QVL_RETURN_FAIL_IF_FALSE(m_resultsReady.load());
    // Only grade 4 in either direction refuses the calibration; blocks with large shifts (grade 3)
    // are still used.
    QVL_RETURN_FAIL_IF(horizontal == 4 || vertical == 4);
    QVL_FORWARD_FAILURE(CalibrateFromBlocks(angle, shiftX, shiftY, centredShiftX, centredShiftY, meanError));
    return qvl::STATUS_OK;
}

// Pairs each block's centre with the same centre moved by the block's disparity, both lists being
// flat x, y sequences of equal length. For 128 x 96 blocks, row 1 and column 2 have their centre
// at (320, 144); a disparity of (-7.6, 2.9) is cut towards zero to (-7, 2) and gives (313, 146).
int CDisparityMeasurer::CalibrationPointPairs(std::vector<int32_t>* first, std::vector<int32_t>* second)
{
    vk::SGridSize cells{}, block{};
    QVL_FORWARD_FAILURE(GetGrid(&cells, &block));
    first->clear();
    second->clear();
    for (int r = 0; r < cells.height && r < static_cast<int>(m_horizontal.size()); ++r) {
        for (int c = 0; c < cells.width && c < static_cast<int>(m_horizontal[r].size()); ++c) {
            const SBlockResult& h = m_horizontal[r][c];
            const SBlockResult& v = m_vertical[r][c];
            // A fixed limit, independent of KeypointRequiredAmount: a block with 6 agreeing
            // matches takes part here although the default of 10 makes it unreliable.
            if (h.count <= 5)
                continue;
            const int dx = static_cast<int>(h.disparity);
            const int dy = static_cast<int>(v.disparity);
            const int x = c * block.width + block.width / 2;
            const int y = r * block.height + block.height / 2;
            first->insert(first->end(), {x, y});
            second->insert(second->end(), {x + dx, y + dy});
        }
    }
    return qvl::STATUS_OK;
}

int CDisparityMeasurer::CalibrateFromBlocks(float* angle, float* shiftX, float* shiftY, float* centredShiftX,
                                            float* centredShiftY, float* meanError)
{
    std::vector<int32_t> first, second;
    QVL_FORWARD_FAILURE(CalibrationPointPairs(&first, &second));
    cv::Size size;
    {
        std::lock_guard<std::recursive_mutex> guard(m_imageLock);
        size = m_left.size();
    }
    SetLastError("The keypoint matches are empty");
    QVL_RETURN_FAIL_IF(first.empty());
    SetLastError("Calculation of the transformation parameters has been failed");
    // Each point takes two numbers, so 50 entries are 25 pairs.
    const bool fitted = m_calibrator->CalibrateFromPointPairs(
        first.data(), second.data(), static_cast<int32_t>(first.size() / 2), 1, 1, size.width, size.height, angle,
        shiftX, shiftY, centredShiftX, centredShiftY, meanError);
    QVL_RETURN_FAIL_IF_FALSE(fitted);
    // A fit can report success and still yield NaN or infinity. The caller's variables may already
    // be written by then, so they mean nothing unless the call succeeds.
    QVL_RETURN_FAIL_IF_FALSE(std::isfinite(*angle) && std::isfinite(*shiftX) && std::isfinite(*shiftY) &&
                             std::isfinite(*centredShiftX) && std::isfinite(*centredShiftY) &&
                             std::isfinite(*meanError));
    SetLastError(kNoError);
    return qvl::STATUS_OK;
}

}  // namespace Correlator
