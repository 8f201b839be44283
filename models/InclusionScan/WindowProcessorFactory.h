// The factory of the window processor.
#pragma once

#include "Factories.h"
#include "WindowProcessor.h"

namespace inclusionscan {

class CWindowProcessorFactory final : public CObjectFactory<CWindowProcessorFactory, CWindowProcessor> {
public:
    static constexpr const char* kClassId = "com.velquor.vk.CWindowProcessorFactory/1.0";
};

}  // namespace inclusionscan
