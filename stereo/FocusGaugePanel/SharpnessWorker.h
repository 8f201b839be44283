// The sharpness panel's measurement worker: measures one stereo pair at a time
// on its own thread with the Correlator's sharpness measure object, computes
// the gradient sharpness of both images, copies the points into the panel's
// lists under the panel's result lock and signals the panel.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>
#include <vk/stereo/ISharpnessPoints.h>

#include <opencv2/core.hpp>

#include <QString>
#include <QThread>

#include <functional>
#include <mutex>
#include <vector>

namespace FocusGauge {

class CParallelWorkingSharpnessMeasureAlg : public QThread {
    Q_OBJECT
public:
    // Makes its measure object and its tracker with the Correlator's
    // exports.
    CParallelWorkingSharpnessMeasureAlg();
    // Waits for a measurement in progress: the measure object and the
    // panel's lists must not go while the thread still uses them.
    ~CParallelWorkingSharpnessMeasureAlg() override;

    // Copies both images for the next measurement. Refused (false) while a
    // measurement runs, since it reads the copies, and for a pair that cannot
    // be taken: a null or empty image, a pixel size without a pixel type, or
    // a second image whose geometry differs from the first.
    bool SetImages(const qvl::Ref<qvl::IConstImage>& first, const qvl::Ref<qvl::IConstImage>& second);
    // The panel's two lists and its result lock; set once, before any start.
    void SetResultSinks(const qvl::Ref<SharpnessMeasure::IPointsSharpness>& pointsSharpness,
                        const qvl::Ref<SharpnessMeasure::IPoints>& points, std::mutex* resultLock);
    // For the runs that start after the call.
    void SetTrackingMode(bool tracking);
    bool IsTrackingMode();

    float GetGradientSharpness();
    float GetTrackerSharpness();
    // The duration of the last finished measurement in milliseconds, 0 before
    // the first.
    float GetWorkingTime();
    void ResetTracker();

    // The settings below reach the measure object at once while no
    // measurement runs; during one they wait, in the order given, until it
    // ends, since the measure object reads them while it measures.
    void SetMonoMethod(const char* name);
    void SetStereoMethod(const char* name);
    // "SRC" or "GRAD", exactly; any other name changes nothing.
    void SetSourceImage(const char* name);
    void SetDisparityRange(int range);
    void SetNetSize(int width, int height);
    void SetFourierThreshold(float threshold);
    void SetEdgeParameters(float threshold1, float threshold2, int netStep);
    int GetBlockColumnCount();
    int GetBlockRowCount();
    int GetBlockState(int column, int row, bool* sharp);
    // Writes a case folder of the last measurement, after the one in
    // progress when a measurement runs.
    int DumpCase();

    // The worker's copies of the last pair handed over (deep copies).
    cv::Mat FirstImage();
    cv::Mat SecondImage();

    // The OpenCV type of pixels of `channels` channels of `bytesPerChannel`
    // bytes each, or -1 when there is none.
    static int PixelTypeFor(int channels, int bytesPerChannel);
    // The mean absolute second difference across and down of the gray image,
    // over the whole image's area; 0 for an image 2 pixels wide or high.
    static float GradientSharpness(const cv::Mat& image);

signals:
    // A measurement in area mode finished; its results are in the lists.
    void SharpnessAreaFound();
    // A measurement in tracking mode finished; the tracker's state sentence,
    // one of its static texts, valid while the Correlator is loaded.
    void MessageFromTracker(char* message);

protected:
    void run() override;

private:
    void UpdateResults(SharpnessMeasure::IPoints* measured, SharpnessMeasure::IPoints* border, bool tracking);
    // Applies a change of the measure object's settings now, or after the
    // measurement in progress.
    void ApplyOrDefer(std::function<void()> change);
    void CollectPoints(SharpnessMeasure::IPoints* measured, SharpnessMeasure::IPoints* border);

    std::mutex m_lock;
    qvl::Ref<SharpnessMeasure::IPointsSharpness> m_pointsSharpness;
    qvl::Ref<SharpnessMeasure::ISharpnessMeasurePlug> m_measurePlug;
    qvl::Ref<SharpnessMeasure::ISharpnessMeasurePlug1> m_measurePlug1;
    qvl::Ref<SharpnessMeasure::IPoints> m_points;
    bool m_imagesHandedOver = false;
    cv::Mat m_firstImage;
    cv::Mat m_secondImage;
    float m_workingTimeMs = 0.0f;
    std::mutex* m_resultLock = nullptr;
    bool m_trackingMode = false;
    // Set by run() under m_lock while it uses the measure object.
    bool m_measuring = false;
    std::vector<std::function<void()>> m_pending;
    qvl::Ref<SharpnessMeasure::ISharpnessTracker1> m_tracker;
    float m_gradientSharpness = -1.0f;
};

}  // namespace FocusGauge

// The tracker's sentence crosses to the GUI thread as it is.
Q_DECLARE_METATYPE(char*)
