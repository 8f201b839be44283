// String-to-string maps with sub-maps, objects, batch updates and events.
#pragma once

#include <qvl/interfaces/ISerializer.h>

namespace qvl {

struct ISimpleMapIterator : IObjectBase {
    virtual const char* GetKey() = 0;
    virtual const char* GetValue() = 0;
    virtual int Next() = 0;
    virtual int IsEnd(bool* out) = 0;

protected:
    ~ISimpleMapIterator() = default;
};

struct ISimpleMap : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ISimpleMap/1.0")
    virtual int SetDouble(const char* key, double value) = 0;
    virtual int SetInt(const char* key, int value) = 0;
    virtual int SetString(const char* key, const char* value) = 0;
    virtual int GetDouble(const char* key, double* out) = 0;
    virtual int GetInt(const char* key, int* out) = 0;
    virtual int GetString(const char* key, IString** out) = 0;
    virtual int GetIterator(ISimpleMapIterator** out) = 0;

protected:
    ~ISimpleMap() = default;
};

struct ISimpleMap1 : ISimpleMap {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ISimpleMap/1.1")
    virtual int GetSubMap(const char* prefix, ISimpleMap** out) = 0;
    virtual int SetSubMap(const char* prefix, ISimpleMap* map) = 0;

protected:
    ~ISimpleMap1() = default;
};

struct ISimpleMap2 : ISimpleMap1 {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ISimpleMap/1.2")
    virtual int GetObject(const char* key, IObject** out) = 0;
    virtual int SetObject(const char* key, IObject* object) = 0;
    virtual int HasKey(const char* key, bool* out) = 0;

protected:
    ~ISimpleMap2() = default;
};

struct ISimpleMap3 : ISimpleMap2 {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ISimpleMap/1.3")
    virtual int Clone(ISimpleMap** out) = 0;

protected:
    ~ISimpleMap3() = default;
};

struct ISimpleMap4 : ISimpleMap3 {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ISimpleMap/1.4")
    virtual int GetIteratorNoSubMaps(ISimpleMapIterator** out) = 0;

protected:
    ~ISimpleMap4() = default;
};

struct ISimpleMap5 : ISimpleMap4 {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ISimpleMap/1.5")
    virtual void SubscribeChanged(INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int SetBatchUpdatingMode(bool batch) = 0;
    virtual int GetBatchUpdatingMode(bool* out) = 0;
    virtual void SubscribeBatchUpdatingModeChanged(INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~ISimpleMap5() = default;
};

}  // namespace qvl
