// Factory of calibrators, handed out by CreateEpipolarFitManager.
#pragma once

#include "IPvxExport.h"
#include "IStereoGeometryCalibrator.h"

namespace EpipolarFit {

class IEpipolarFitManager : public IPvxExport {
public:
    // A new calibrator with reference count 0, or null when it cannot be made.
    // It does not depend on the manager that made it.
    virtual IStereoGeometryCalibrator* CreateCalibrator() = 0;
};

}  // namespace EpipolarFit
