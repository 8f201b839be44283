// Base of every object that the calibration library hands out. Callers hold
// these objects only through AddRef/Release and never delete them: the object
// is freed inside the library that allocated it.
#pragma once

#include <cstdint>

class IPvxExport {
public:
    virtual ~IPvxExport() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
};
