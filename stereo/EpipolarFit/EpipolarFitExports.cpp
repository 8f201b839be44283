#include "EpipolarFitExports.h"

#include "EpipolarFitManager.h"

#include <new>

// Intel IPP ran its processor dispatcher when the library loaded; OpenCV picks
// its code paths by itself, so loading does nothing here.

extern "C" {

void GetEpipolarFitDllVersion(int32_t* major, int32_t* minor)
{
    if (major)
        *major = 1;
    if (minor)
        *minor = 1;
}

EpipolarFit::IEpipolarFitManager* CreateEpipolarFitManager()
{
    return new (std::nothrow) EpipolarFit::CEpipolarFitManager();
}
}
