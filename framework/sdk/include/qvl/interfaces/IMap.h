// String-to-object maps and their factory.
#pragma once

#include <qvl/helpers/Ref.h>

namespace qvl {

// A null value is stored as an entry of its own.
struct IMap : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IMap/1.0")
    virtual int SetValue(const char* key, IObject* value) = 0;
    // 102 and the value with one reference, or 101 and null when absent.
    virtual int GetValue(const char* key, IObject** out) = 0;
    // Second entry of GetValue, kept for callers bound to it.
    virtual int GetValueAlias(const char* key, IObject** out) = 0;

protected:
    ~IMap() = default;
};

struct IMapFactory : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IMapFactory/1.0")
    virtual int CreateMap(IMap** out) = 0;

protected:
    ~IMapFactory() = default;
};

}  // namespace qvl
