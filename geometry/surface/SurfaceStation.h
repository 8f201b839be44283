// Surface_station: hands out the library's objects by identifier.
#pragma once

#include "ISurfaceStation.h"

class Surface_station final : public ISSEStation {
public:
    int AddRef() override;
    void Release() override;
    bool Query(const SurfaceGuid* iid, void** out) override;
};
