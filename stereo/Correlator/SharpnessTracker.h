// Follows the sharpness of a live stereo view frame by frame and says whether
// focusing makes it sharper or blurrier. Each frame's numbers are also
// appended to statistics files in the "stat" folder of the log folder, when
// someone has made that folder: the statistics are only wanted on request.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/stereo/ISharpnessPoints.h>

#include <deque>
#include <string>

namespace SharpnessMeasure {

class CSharpnessTracker : public ISharpnessTracker1 {
public:
    static constexpr size_t kMaxEntries = 1500;

    // Empties the statistics files of a previous run.
    CSharpnessTracker();

    QVL_IMPLEMENT_REFCOUNT(CSharpnessTracker)
    int QueryInterface(const char* id, void** out) override;

    void AddMeasurement(IPointsSharpness* points, int32_t disparityLimit, float laplacianA, float laplacianB) override;
    const char* GetMessage() override;
    float GetResult() override { return m_result; }
    void Reset() override;

    // Where the statistics files go; never made here.
    static std::string StatisticsFolder();

private:
    ~CSharpnessTracker() = default;

    std::deque<float> m_pointNumber;
    std::deque<float> m_sharpnessMetricsDisparity;
    std::deque<float> m_sharpnessMetricsDisparityNorm;
    std::deque<float> m_mediumDisparity;
    std::deque<float> m_sharpnessMetricsLaplacian;
    float m_result = -1.0f;
};

// A new tracker with reference count 0 (null when out of memory).
ISharpnessTracker1* NewSharpnessTracker();

}  // namespace SharpnessMeasure
