/*
 * Loads the library from QVL_BIN_DIR, or from the current directory if that is unset, resolves
 * both exports, and makes a single calibrator on demand that is kept until destruction.
 */
#include "LoadedEpipolarFit.h"

#include <dlfcn.h>

#include <cstdlib>

namespace EpipolarFitTesting {

std::string CLoadedEpipolarFit::LibraryPath()
{
    const char* bin = std::getenv("QVL_BIN_DIR");
    return std::string(bin ? bin : ".") + "/libEpipolarFit.so";
}

CLoadedEpipolarFit::CLoadedEpipolarFit()
{
    m_handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* error = dlerror();
        m_error = error ? error : "dlopen failed";
        return;
    }
    m_version = reinterpret_cast<GetEpipolarFitDllVersionFn>(dlsym(m_handle, "GetEpipolarFitDllVersion"));
    m_createManager = reinterpret_cast<CreateEpipolarFitManagerFn>(dlsym(m_handle, "CreateEpipolarFitManager"));
    if (!m_version || !m_createManager)
        m_error = "exports missing";
}

CLoadedEpipolarFit::~CLoadedEpipolarFit()
{
    // The calibrator goes first, since its Release runs code that dlclose may unmap.
    if (m_calibrator)
        m_calibrator->Release();
    if (m_handle)
        dlclose(m_handle);
}

EpipolarFit::IStereoGeometryCalibrator* CLoadedEpipolarFit::Calibrator()
{
    if (m_calibrator || !Loaded())
        return m_calibrator;
    int32_t major = 0, minor = 0;
    m_version(&major, &minor);
    // Version 1.1 passes; 1.0 and 2.1 are refused.
    if (major != 1 || minor <= 0)
        return nullptr;
    EpipolarFit::IEpipolarFitManager* manager = m_createManager();
    if (!manager)
        return nullptr;
    // The manager starts without references, so one is held while it makes the calibrator and
    // dropped afterwards, also when none was made.
    manager->AddRef();
    m_calibrator = manager->CreateCalibrator();
    if (m_calibrator)
        m_calibrator->AddRef();
    manager->Release();
    return m_calibrator;
}

}  // namespace EpipolarFitTesting
