// The factories of the rough model calculator and of its parameters.
#pragma once

#include "Factories.h"
#include "XrayRoughModelCalculator.h"

namespace inclusionscan {

class CXrayRoughModelerParamsFactory final
    : public CObjectFactory<CXrayRoughModelerParamsFactory, CXrayRoughModelerParams> {
public:
    static constexpr const char* kClassId = "com.velquor.InclusionScan.CXrayRoughModelerParamsFactory/1.0";
};

class CXrayRoughModelCalculatorFactory final
    : public CObjectFactory<CXrayRoughModelCalculatorFactory, CXrayRoughModelCalculator> {
public:
    static constexpr const char* kClassId = "com.velquor.vk.CXrayRoughModelCalculatorFactory/1.0";
};

}  // namespace inclusionscan
