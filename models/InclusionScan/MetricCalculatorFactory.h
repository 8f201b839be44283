// The factory of the metric calculator, which the model comparison imports.
#pragma once

#include "Factories.h"
#include "MetricsCalculator.h"

namespace inclusionscan {

class CPolyhedronMetricCalculatorFactory final
    : public CObjectFactory<CPolyhedronMetricCalculatorFactory, CPolyhedronMetricCalculator> {
public:
    static constexpr const char* kClassId = "com.velquor.vk.CPolyhedronMetricCalculatorFactory/1.0";
};

}  // namespace inclusionscan
