// The factory of the stone modeler.
#pragma once

#include "Factories.h"
#include "XRayStoneModeler.h"

namespace inclusionscan {

class CXRayStoneModelerFactory final : public CObjectFactory<CXRayStoneModelerFactory, CXRayStoneModeler> {
public:
    static constexpr const char* kClassId = "com.velquor.vk.CXRayStoneModelerFactory/1.0";
};

}  // namespace inclusionscan
