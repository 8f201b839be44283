// The two C entry points of the calibration library, which callers look up by
// name after loading it at run time.
#pragma once

#include "IEpipolarFitManager.h"

#include <cstdint>

#define EPIPOLARFIT_API __attribute__((visibility("default")))

extern "C" {

// Writes 1 to the major and 1 to the minor version; a null pointer is skipped.
EPIPOLARFIT_API void GetEpipolarFitDllVersion(int32_t* major, int32_t* minor);

// A new manager with reference count 0, or null when it cannot be allocated.
EPIPOLARFIT_API EpipolarFit::IEpipolarFitManager* CreateEpipolarFitManager();
}

using GetEpipolarFitDllVersionFn = void (*)(int32_t*, int32_t*);
using CreateEpipolarFitManagerFn = EpipolarFit::IEpipolarFitManager* (*)();
