/*
 * Turns each frame's disparity list and two Laplacian values into five numbers, kept as five
 * parallel series. AddMeasurement pushes one entry to every series, so they stay equally long, and
 * then appends the same numbers to the statistics files. GetMessage reads the newest entries and
 * words a verdict, either directly or through Trend. Nothing here locks, so calls on one tracker
 * must not overlap.
 */
#include "SharpnessTracker.h"

#include "FileLog.h"

#include <qvl/helpers/Ref.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <cmath>
#include <cstring>
#include <new>
#include <sstream>

namespace SharpnessMeasure {
namespace {

// The order must match the array newest in AddMeasurement, which is paired with these names by
// index.
const char* const kFiles[] = {"PointNumber.txt", "SharpnessMetricsDisparity.txt", "MediumDisparity.txt",
                              "SharpnessMetricsLaplacian.txt", "SharpnessMetricsDisparityNorm.txt"};

void Push(std::deque<float>& series, float value)
{
    series.push_back(value);
    // At the limit the oldest entry goes: the 1501st value pushes out the first.
    while (series.size() > CSharpnessTracker::kMaxEntries)
        series.pop_front();
}

// The trend of the four newest entries.
const char* Trend(const std::deque<float>& series, bool diffuseTest)
{
    // Needs at least four entries; GetMessage asks for six before it calls this.
    const size_t n = series.size();
    const float p1 = series[n - 4], p2 = series[n - 3], p3 = series[n - 2], p4 = series[n - 1];
    if (diffuseTest && p1 < 1.5f && p2 < 1.5f && p3 < 1.5f)
        return "too diffuse image";
    int falling = 0, rising = 0;
    // Compares neighbours; an equal pair counts as neither falling nor rising.
    for (auto [a, b] : {std::pair<float, float>{p1, p2}, {p2, p3}, {p3, p4}}) {
        falling += a > b ? 1 : 0;
        rising += b > a ? 1 : 0;
    }
    // Two of three steps suffice, as 2 / 3 is about 0.67: the series 5, 4, 6, 3 falls twice and
    // counts as decreasing.
    if (falling / 3.0 >= 0.6)
        return "sharpness is decreasing";
    if (rising / 3.0 >= 0.6)
        return "sharpness is increasing";
    return "can't detect";
}

}  // namespace

std::string CSharpnessTracker::StatisticsFolder() { return Utilities::GetLogDirectory() + "/stat"; }

CSharpnessTracker::CSharpnessTracker()
{
    // Without the folder nothing can be opened, and nothing is written.
    const std::string folder = StatisticsFolder();
    if (!FileSystem::IsDirectory(folder))
        return;
    for (const char* name : kFiles)
        FileSystem::WriteLogFile(folder + "/" + name, std::string());
}

int CSharpnessTracker::QueryInterface(const char* id, void** out)
{
    if (out == nullptr || id == nullptr)
        return -3;
    if (std::strcmp(id, ISharpnessTracker1::IID()) != 0 && std::strcmp(id, ISharpnessTracker::IID()) != 0 &&
        std::strcmp(id, qvl::IObjectBase::IID()) != 0)
        return -3;
    AddRef();
    *out = static_cast<ISharpnessTracker1*>(this);
    return 0;
}

void CSharpnessTracker::AddMeasurement(IPointsSharpness* points, int32_t disparityLimit, float laplacianA,
                                       float laplacianB)
{
    // The list stays alive while it is read, whatever the caller does with it.
    const qvl::Ref<IPointsSharpness> held(points);
    // A null list counts as a frame without points.
    const uint32_t n = points ? points->GetCount() : 0;
    float sum = 0.0f, signedSum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        float x = 0.0f, y = 0.0f, value = 0.0f;
        points->GetItem(i, &x, &y, &value);
        // With a limit of 80 and the values 10 and -20 the sum is 70 + 60 = 130, normalised 65,
        // and the signed mean is -5.
        sum += static_cast<float>(disparityLimit) - std::fabs(value);
        signedSum += value;
    }
    Push(m_pointNumber, static_cast<float>(n));
    Push(m_sharpnessMetricsDisparity, sum);
    // An empty frame pushes 0 instead of dividing by zero, which also keeps the series in step.
    Push(m_sharpnessMetricsDisparityNorm, n >= 1 ? sum / static_cast<float>(n) : 0.0f);
    Push(m_mediumDisparity, n >= 1 ? signedSum / static_cast<float>(n) : 0.0f);
    Push(m_sharpnessMetricsLaplacian, (laplacianA + laplacianB) * 0.5f);

    const std::string folder = StatisticsFolder();
    // Asked again for each measurement, so a folder made while the tracker runs is picked up.
    const bool hasFolder = FileSystem::IsDirectory(folder);
    const float newest[] = {m_pointNumber.back(), m_sharpnessMetricsDisparity.back(), m_mediumDisparity.back(),
                            m_sharpnessMetricsLaplacian.back(), m_sharpnessMetricsDisparityNorm.back()};
    for (size_t i = 0; hasFolder && i < 5; ++i) {
        std::ostringstream line;
        line << newest[i] << "\n";
        Correlator::AppendToLogFile(folder + "/" + kFiles[i], line.str());
    }
    m_result = m_sharpnessMetricsLaplacian.back() > 5.0f ? m_sharpnessMetricsDisparityNorm.back() : 0.0f;
}

const char* CSharpnessTracker::GetMessage()
{
    if (m_pointNumber.size() < 6)
        return "too few results";
    const size_t n = m_sharpnessMetricsLaplacian.size();
    // The three newest Laplacian means must all exceed 4 before disparity is used for the verdict.
    const bool bright = m_sharpnessMetricsLaplacian[n - 1] > 4.0f && m_sharpnessMetricsLaplacian[n - 2] > 4.0f &&
                        m_sharpnessMetricsLaplacian[n - 3] > 4.0f;
    if (bright) {
        if (std::fabs(m_pointNumber.back()) > 30.0f && std::fabs(m_mediumDisparity.back()) < 7.0f)
            return "OK";
        // This series is the plain sum, so a changing number of points moves the trend too.
        return Trend(m_sharpnessMetricsDisparity, false);
    }
    return Trend(m_sharpnessMetricsLaplacian, true);
}

void CSharpnessTracker::Reset()
{
    m_pointNumber.clear();
    m_sharpnessMetricsDisparity.clear();
    m_sharpnessMetricsDisparityNorm.clear();
    m_mediumDisparity.clear();
    m_sharpnessMetricsLaplacian.clear();
}

ISharpnessTracker1* NewSharpnessTracker() { return new (std::nothrow) CSharpnessTracker(); }

}  // namespace SharpnessMeasure
