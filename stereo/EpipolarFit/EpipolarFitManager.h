/*
 * Joins the factory interface with the counting base, so that AddRef and Release act on one
 * inherited counter.
 */
#pragma once

#include "IEpipolarFitManager.h"
#include "SmartObject.h"

namespace EpipolarFit {

class CEpipolarFitManager : public IEpipolarFitManager, public pvx::SmartObject {
public:
    ~CEpipolarFitManager() override;
    int32_t AddRef() override;
    int32_t Release() override;
    IStereoGeometryCalibrator* CreateCalibrator() override;
};

}  // namespace EpipolarFit
