/*
 * Grades the blocks of an image pair by how many strong coefficients remain in their masked
 * spectra. MeasureBlocks converts both images to grey, sends each block through TransformBlock and
 * StrongCoefficientShare, then normalises, marks and stores the tables. The computation works on
 * local data, and the lock is held only to read the threshold and to publish the tables.
 * IsBlockSharp compares the stored left values with the current threshold, so a new threshold
 * changes its answers without another measurement.
 */
#include "FourierSharpness.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace SharpnessMeasure {
// The copy for other channel counts keeps the result from sharing pixels with the caller's image,
// as cv::Mat assignment alone would.
cv::Mat GreyOf(const cv::Mat& image)
{
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    else if (image.channels() == 4)
        cv::cvtColor(image, grey, cv::COLOR_RGBA2GRAY);
    else
        grey = image.clone();
    return grey;
}

int CFourierSharpness::IsBlockSharp(int column, int row, bool* sharp)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The tables are empty until the first measurement, so this test has to pass before they are
    // indexed.
    if (!m_measured || column < 0 || column >= m_columns || row < 0 || row >= m_rows || sharp == nullptr)
        return -1;
    *sharp = m_leftValues[column][row] > m_threshold;
    return 0;
}

void CFourierSharpness::SetThreshold(float threshold)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_threshold = threshold;
}

std::vector<std::vector<float>> CFourierSharpness::LeftValues()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_leftValues;
}

std::vector<std::vector<float>> CFourierSharpness::RightValues()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rightValues;
}

// Works in place on a single-channel float matrix. In a 5 x 5 spectrum both divisors are 16:
// column 0 gives 25/16 and is cleared in every row, column 1 survives only in row 0, and column 4
// keeps rows 0 to 3. The lower bound of 1 avoids dividing by zero when there is a single row or
// column.
void CFourierSharpness::MaskSpectrum(cv::Mat& spectrum)
{
    const int rows = spectrum.rows, cols = spectrum.cols;
    const float rr = static_cast<float>(std::max(1, (rows - 1) * (rows - 1)));
    const float cc = static_cast<float>(std::max(1, (cols - 1) * (cols - 1)));
    for (int j = 0; j < rows; ++j) {
        float* row = spectrum.ptr<float>(j);
        for (int i = 0; i < cols; ++i) {
            const float a = static_cast<float>(j * j) / rr;
            const float b = static_cast<float>((cols - i) * (cols - i)) / cc;
            if (a + b > 1.0f)
                row[i] = 0.0f;
        }
    }
}

// The block must lie inside both images, and visual must hold 8-bit channels. The samples are
// converted into a matrix of their own, so grey stays unchanged.
cv::Mat CFourierSharpness::TransformBlock(const cv::Mat& grey, const cv::Rect& block, cv::Mat& visual)
{
    cv::Mat samples;
    grey(block).convertTo(samples, CV_32F);
    cv::Mat spectrum;
    // With flags 0 this is an unscaled forward transform; real input gives a packed real result of
    // the block's own size, which is why it can be drawn back into the block.
    cv::dft(samples, spectrum, 0);
    MaskSpectrum(spectrum);
    for (int y = 0; y < block.height; ++y) {
        const float* magnitudes = spectrum.ptr<float>(y);
        uint8_t* out = visual.ptr<uint8_t>(block.y + y) + static_cast<size_t>(block.x) * visual.channels();
        for (int x = 0; x < block.width; ++x) {
            // Magnitudes wrap instead of saturating: 300 is drawn as 44.
            const uint8_t low = static_cast<uint8_t>(static_cast<int>(std::fabs(magnitudes[x])) & 0xFF);
            for (int k = 0; k < visual.channels(); ++k)
                *out++ = low;
        }
    }
    return spectrum;
}

float CFourierSharpness::StrongCoefficientShare(const cv::Mat& spectrum)
{
    // The transform is unscaled, so coefficients tend to grow with the number of pixels; the fixed
    // limit therefore acts differently for different block sizes.
    const int strong = cv::countNonZero(cv::abs(spectrum) > 100.0);
    return static_cast<float>(strong) / static_cast<float>(spectrum.rows * spectrum.cols);
}

std::pair<cv::Mat, cv::Mat> CFourierSharpness::MeasureBlocks(cv::Mat left, cv::Mat right)
{
    cv::Mat leftGrey = GreyOf(left);
    cv::Mat rightGrey = GreyOf(right);
    // Equal sizes let the same block rectangles address both images.
    if (rightGrey.size() != leftGrey.size())
        cv::resize(rightGrey, rightGrey, leftGrey.size());
    // Integer division leaves a strip at the right and bottom: a width of 645 gives blocks of 64
    // and 5 ungraded columns.
    const int blockWidth = leftGrey.cols / 10;
    const int blockHeight = leftGrey.rows / 10;
    std::vector<std::vector<float>> leftValues(10, std::vector<float>(10, 0.0f));
    std::vector<std::vector<float>> rightValues = leftValues;
    // Marked in grey: a value written to every channel of a colour image
    // comes out of its grey conversion unchanged.
    cv::Mat leftMarked = leftGrey.clone();
    cv::Mat rightMarked = rightGrey.clone();
    const bool blocks = blockWidth >= 2 && blockHeight >= 2;
    float largest = 0.0f;
    if (blocks) {
        for (int c = 0; c < 10; ++c) {
            for (int r = 0; r < 10; ++r) {
                const cv::Rect block(c * blockWidth, r * blockHeight, blockWidth, blockHeight);
                leftValues[c][r] = StrongCoefficientShare(TransformBlock(leftGrey, block, leftMarked));
                rightValues[c][r] = StrongCoefficientShare(TransformBlock(rightGrey, block, rightMarked));
                largest = std::max({largest, leftValues[c][r], rightValues[c][r]});
            }
        }
    }
    // One copy of the threshold serves the whole marking pass, so a concurrent SetThreshold cannot
    // split the images between two limits.
    float threshold = 0.0f;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        threshold = m_threshold;
    }
    // Without any strong coefficient nothing is graded: the blocks keep
    // their magnitudes.
    if (blocks && largest > 0.0f) {
        // Needs a second pass because the divisor is the largest value over both images. A left
        // share of 0.2 with a largest of 0.4 becomes 0.5, which is not above a threshold of 0.5
        // and is marked 0.
        for (int c = 0; c < 10; ++c) {
            for (int r = 0; r < 10; ++r) {
                leftValues[c][r] /= largest;
                const cv::Rect block(c * blockWidth, r * blockHeight, blockWidth, blockHeight);
                leftMarked(block).setTo(leftValues[c][r] > threshold ? 255 : 0);
                rightMarked(block).setTo(rightValues[c][r] > threshold ? 255 : 0);
            }
        }
    }
    // Both tables are replaced under one lock, so a reader never sees a half-written table. Images
    // too small for blocks also get here and store zeros.
    std::lock_guard<std::mutex> guard(m_lock);
    m_leftValues = std::move(leftValues);
    m_rightValues = std::move(rightValues);
    m_measured = true;
    return {leftMarked, rightMarked};
}

}  // namespace SharpnessMeasure
