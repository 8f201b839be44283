// The plug-in object of the Correlator: measures the horizontal and vertical
// disparity of a stereo pair block by block on a worker thread, grades each
// direction and turns the block disparities into calibration parameters
// through the calibration library.
#pragma once

#include "KeypointMatcher.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/utils/NamedLibrary.h>
#include <vk/stereo/IDisparityMeasurer.h>

#include <IStereoGeometryCalibrator.h>

#include <tbb/task_group.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Correlator {

constexpr const char* kDisparityMeasurerId = "com.velquor.vk.CDisparityMeasurer/1.0";

class CDisparityMeasurer : public vk::IDisparityMeasurer,
                           public qvl::Singleton<CDisparityMeasurer, vk::IDisparityMeasurer>,
                           public qvl::ImportsContainerImpl<CDisparityMeasurer>,
                           public qvl::IImportsContainer,
                           public qvl::ObjectImpl {
public:
    struct SBlockResult {
        int32_t count = 0;
        float disparity = 0.0f;
    };
    using Grid = std::vector<std::vector<SBlockResult>>;

    CDisparityMeasurer();
    ~CDisparityMeasurer() noexcept override;

    QVL_IMPLEMENT_OBJECT(CDisparityMeasurer)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CDisparityMeasurer)
    int QueryInterface(const char* id, void** out) override;
    int OnImportsLoaded() override;
    int OnShutdown() override;

    int SetParameter(const char* key, qvl::IVariant* value) override;
    int GetParameter(const char* key, qvl::IVariant** out) override;
    int SetBatchMode(bool mode) override;
    int GetBatchMode(bool* out) override;
    int SetImages(vk::server::IFramePileBase* stack) override;
    int GetGrid(vk::SGridSize* cells, vk::SGridSize* block) override;
    int StartMeasurement() override;
    int StopMeasurement() override;
    int GetBlockDisparity(int direction, const vk::SBlockPosition* position, float* out) override;
    int IsBlockReliable(int direction, const vk::SBlockPosition* position, bool* out) override;
    int GetMaxDisparity(int direction, float* out) override;
    int ResetResults() override;
    int GetState(int direction, int* out) override;
    int GetStateText(int direction, qvl::IString** out) override;
    int GetLastError(qvl::IString** out) override;
    int IsCalibrationAvailable(bool* out) override;
    int GetCalibrationParameters(float* angle, float* shiftX, float* shiftY, float* centredShiftX, float* centredShiftY,
                                 float* meanError) override;
    QVL_IMPLEMENT_EVENT(vk::IDisparityMeasurer, SubscribeMeasurementsFinished, "MeasurementsFinished")
    QVL_IMPLEMENT_EVENT(vk::IDisparityMeasurer, SubscribeBatchModeChanged, "BatchModeChanged")

    virtual int FireMeasurementsFinished(qvl::IVariant* argument);
    virtual int FireBatchModeChanged(qvl::IVariant* argument);

    // Where the calibration library is looked for, set before the imports
    // are loaded. Unset: the program's folder, then the platform's library
    // search; set: that folder alone.
    void SetCalibrationLibraryFolder(const std::string& folder) { m_libraryFolder = folder; }

    // One complete measurement on the calling thread (0 or a failure code).
    int MeasureBlocks();
    // Point pairs of the reliable blocks: the block centre and the matched
    // position in the right image (centre minus disparity).
    int CalibrationPointPairs(std::vector<int32_t>* first, std::vector<int32_t>* second);

private:
    int InitializeInternal();
    int LoadCalibrationLibrary();
    void UnloadCalibrationLibrary();
    int CalibrateFromBlocks(float* angle, float* shiftX, float* shiftY, float* centredShiftX, float* centredShiftY,
                            float* meanError);

    int GetTypedParameter(const char* key, int type, qvl::Ref<qvl::IVariant>* out);
    int GetIntParameter(const char* key, int* out);
    int GetFloatParameter(const char* key, float* out);
    int CheckBlock(int direction, const vk::SBlockPosition* position, const void* output, const SBlockResult** out);
    int SetResultsReady(bool ready, bool force);
    void FinishMeasurement(bool ok);
    void SetLastError(const char* text);
    std::string LastError();
    qvl::Ref<qvl::IVariant> MakeBool(bool value);
    void WaitForTask();

    uint32_t m_ownerThread;
    std::mutex m_errorLock;
    std::string m_lastError = "No error";
    std::atomic<bool> m_batchMode{false};
    std::atomic<bool> m_resultsReady{false};
    std::atomic<bool> m_running{false};
    std::map<int, int> m_stateCache;
    std::mutex m_taskLock;
    tbb::task_group m_tasks;
    bool m_taskScheduled = false;
    std::atomic<bool> m_stop{false};
    std::recursive_mutex m_imageLock;
    cv::Mat m_left;
    cv::Mat m_right;
    // Guards the map itself: a measurement starting on the worker thread
    // reads parameters while the caller's thread may replace them.
    std::mutex m_parameterLock;
    std::map<std::string, qvl::Ref<qvl::IVariant>> m_parameters;
    Grid m_horizontal;
    Grid m_vertical;
    float m_maxHorizontal = 0.0f;
    float m_maxVertical = 0.0f;
    std::unique_ptr<CKeypointMatcher> m_matcher;
    std::string m_libraryFolder;
    std::unique_ptr<qvl::CNamedLibrary> m_library;
    EpipolarFit::IStereoGeometryCalibrator* m_calibrator = nullptr;
};

}  // namespace Correlator
