// The calibration library loaded the way its callers load it: by absolute path
// with dlopen, checked through its version function.
#pragma once

#include "EpipolarFitExports.h"

#include <string>

namespace EpipolarFitTesting {

class CLoadedEpipolarFit {
public:
    CLoadedEpipolarFit();
    ~CLoadedEpipolarFit();
    CLoadedEpipolarFit(const CLoadedEpipolarFit&) = delete;
    CLoadedEpipolarFit& operator=(const CLoadedEpipolarFit&) = delete;

    static std::string LibraryPath();
    bool Loaded() const { return m_handle && m_version && m_createManager; }
    std::string Error() const { return m_error; }
    GetEpipolarFitDllVersionFn Version() const { return m_version; }
    CreateEpipolarFitManagerFn CreateManager() const { return m_createManager; }
    // A calibrator made the way the Correlator makes its own: the manager is
    // released again, the calibrator holds one reference owned by this object.
    EpipolarFit::IStereoGeometryCalibrator* Calibrator();

private:
    void* m_handle = nullptr;
    GetEpipolarFitDllVersionFn m_version = nullptr;
    CreateEpipolarFitManagerFn m_createManager = nullptr;
    EpipolarFit::IStereoGeometryCalibrator* m_calibrator = nullptr;
    std::string m_error;
};

}  // namespace EpipolarFitTesting
