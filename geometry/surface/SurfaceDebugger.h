// Surface_debugger: formats one comparison line of a computed distance against a reference.
#pragma once

#include "ISurfaceStation.h"

class Surface_debugger final : public ISurfaceDebuggerSSE {
public:
    int AddRef() override;
    bool FormatError(char* buffer, int unused1, const double* reference, int unused2,
                     ISurfaceDistance64* distance) override;
    bool Reserved2() override;
    bool Reserved3() override;
    void Release() override;
};
