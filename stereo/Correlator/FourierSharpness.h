// Sharpness of the 10 x 10 blocks of a stereo pair from their spectra: the
// share of strong coefficients in the high horizontal frequencies of each
// block's Fourier transform. A focused block has more of them than a blurred
// one. Each object keeps its own tables.
#pragma once

#include <opencv2/core.hpp>

#include <mutex>
#include <utility>
#include <vector>

namespace SharpnessMeasure {

// Grey of an image held red first (3 or 4 channels); others as they are.
cv::Mat GreyOf(const cv::Mat& image);

class CFourierSharpness {
public:
    CFourierSharpness() = default;
    virtual ~CFourierSharpness() = default;

    virtual int GetBlockRowCount() { return m_rows; }
    virtual int GetBlockColumnCount() { return m_columns; }
    // -1 (output untouched) outside the grid or before the first measurement.
    virtual int IsBlockSharp(int column, int row, bool* sharp);

    // Fills both tables, divides the left one by the largest block value of
    // the pair, and returns grey images of the left size. Each block first
    // holds the magnitudes of its masked spectrum; when some block has a
    // value, a block becomes 255 where its value (the left one normalised,
    // the right one as measured) is above the threshold and 0 elsewhere. The
    // remainder strips keep their grey pixels.
    std::pair<cv::Mat, cv::Mat> MeasureBlocks(cv::Mat left, cv::Mat right);
    void SetThreshold(float threshold);

    // Block values, [column][row]: the left ones normalised, the right ones
    // as measured; empty before a measurement.
    std::vector<std::vector<float>> LeftValues();
    std::vector<std::vector<float>> RightValues();

    // The masked forward DFT of a block of a grey image; the low 8 bits of
    // each masked magnitude go into the same block of `visual`.
    static cv::Mat TransformBlock(const cv::Mat& grey, const cv::Rect& block, cv::Mat& visual);
    // Clears the spectrum outside a quarter ellipse at row 0, column C of the
    // packed spectrum: what stays are the high horizontal and low vertical
    // frequencies. Column 0, and with it the mean, always goes.
    static void MaskSpectrum(cv::Mat& spectrum);
    static float StrongCoefficientShare(const cv::Mat& spectrum);

private:
    int m_columns = 10;
    int m_rows = 10;
    float m_threshold = 0.5f;
    std::mutex m_lock;  // the tables are read by the GUI while a measurement rewrites them
    bool m_measured = false;
    std::vector<std::vector<float>> m_leftValues;
    std::vector<std::vector<float>> m_rightValues;
};

}  // namespace SharpnessMeasure
