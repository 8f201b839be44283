// The sharpness measure object: one stereo pair in, measured points, border
// points and the contours of sharp areas out, by the Fourier block path or
// the edge path. Everything it keeps between runs is its own, but for the
// library's region grid of the sharp areas: one Fourier-path run at a time.
#pragma once

#include "FourierSharpness.h"
#include "SharpAreas.h"
#include "SharpnessPoints.h"
#include "WindowCorrelator.h"

#include <vk/stereo/ISharpnessPoints.h>

#include <mutex>
#include <string>
#include <vector>

namespace SharpnessMeasure {

// Width and summed strength of the edge through a point: the pixels of the
// gradient image walked along the direction (dx, dy), forward and back, while
// they keep at least half the start value.
struct SEdgeWidth {
    int width = 0;
    int contrast = 0;
};
SEdgeWidth WalkEdge(const cv::Mat& gradient, int x0, int y0, float dx, float dy);
// The direction of the gradient image's change at a point, from its absolute
// horizontal and vertical differences: both components are never negative.
cv::Point2f EdgeDirection(const cv::Mat& horizontal, const cv::Mat& vertical, int x, int y);

class CSharpnessFromDisparity : public Correlator::CCorrelator, public ISharpnessMeasurePlug1 {
public:
    CSharpnessFromDisparity();

    QVL_IMPLEMENT_REFCOUNT(CSharpnessFromDisparity)
    int QueryInterface(const char* id, void** out) override;

    uint64_t GetReservedValue() override { return 0; }
    void SetDisparityRange(int range) override { m_disparityRange = range; }
    void SetNetSize(int width, int height) override;
    int GetDisparityRange() override { return m_disparityRange; }
    int GetBlockRowCount() override { return m_fourier.GetBlockRowCount(); }
    int GetBlockColumnCount() override { return m_fourier.GetBlockColumnCount(); }
    int IsBlockSharp(int column, int row, bool* sharp) override { return m_fourier.IsBlockSharp(column, row, sharp); }
    int IsPointSharp(int x, int y, bool* sharp, bool sourcePixels) override;
    void SetFourierThreshold(float threshold) override { m_fourier.SetThreshold(threshold); }
    int GetMeasureTime() override { return m_measureTime; }
    float* GetAreaContours(float** segments, int* count, float** disparities) override;
    int ReservedMeasure() override { return -11; }

    IPoints* GetMeasuredPoints(IPoints** out) override;
    IPoints* GetBorderPoints(IPoints** out) override;
    void SetImages(const unsigned char* leftData, int leftChannels, int leftCols, int leftRows, size_t leftStep,
                   int leftType, const unsigned char* rightData, int rightChannels, int rightCols, int rightRows,
                   size_t rightStep, int rightType) override;
    int Measure() override;
    int SetMonoMethod(const char* name) override;
    int SetStereoMethod(const char* name) override;
    int SetCannyThreshold1(float value) override;
    int SetCannyThreshold2(float value) override;
    int SetNetStep(int step) override;
    int UseSourcePatches() override;
    int UseGradientPatches() override;
    int SaveCase() override;

    // The folder that the last SaveCase wrote ("" when none could be made).
    const std::string& LastCaseFolder() const { return m_lastCaseFolder; }
    const cv::Mat& MarkedLeft() const { return m_markedLeft; }

private:
    ~CSharpnessFromDisparity();

    int MeasureEdges();
    int MeasureFourier();
    int StereoMatch(const cv::Mat& left, const cv::Mat& right, int x, int y);
    void Publish(CPoints* list, const std::vector<SCellMatch>& points);

    cv::Mat m_left;
    cv::Mat m_right;
    int m_measureTime = 0;
    float m_workingScale = 0.5f;
    int m_workingWidth = 0;
    int m_workingHeight = 0;
    std::vector<SCellMatch> m_matchedPoints;
    SSharpAreas m_areas;
    std::vector<float> m_contourSegments;
    std::vector<float> m_contourDisparities;
    int m_disparityRange = 80;
    int m_netWidth = 200;
    int m_netHeight = 200;
    CFourierSharpness m_fourier;
    cv::Mat m_fourierLeft;
    cv::Mat m_fourierRight;
    CPoints* m_measured;
    CPoints* m_border;
    std::string m_monoName;
    int m_mono = 0;
    std::string m_stereoName;
    int m_stereo = 0;
    bool m_matchSource = true;
    bool m_matchGradient = false;
    std::mutex m_lock;
    float m_canny1 = 50.0f;
    float m_canny2 = 150.0f;
    int m_netStep = 10;
    cv::Mat m_edges;
    cv::Mat m_gradientLeft;
    cv::Mat m_matchedLeft;
    cv::Mat m_matchedRight;
    cv::Mat m_markedLeft;
    std::string m_lastCaseFolder;
};

ISharpnessMeasurePlug* NewSharpnessMeasurePlug();

}  // namespace SharpnessMeasure
