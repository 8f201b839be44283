/*
 * Passes reference counting on to the counter in SmartObject and creates calibrators, giving null
 * instead of an exception when memory runs out.
 */
#include "EpipolarFitManager.h"

#include "StereoGeometryCalibrator.h"

#include <new>

namespace EpipolarFit {

CEpipolarFitManager::~CEpipolarFitManager() = default;

int32_t CEpipolarFitManager::AddRef() { return IncrementReference(); }

int32_t CEpipolarFitManager::Release() { return DecrementReference(); }

IStereoGeometryCalibrator* CEpipolarFitManager::CreateCalibrator()
{
    return new (std::nothrow) CStereoGeometryCalibrator();
}

}  // namespace EpipolarFit
