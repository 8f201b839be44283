// The record that every in-process drag of data items or views carries, and
// the factory that makes records and view locations.
#pragma once

#include <qvl/interfaces/IPlugin.h>

namespace vk {

struct IDataViewLocation;

// What a dropped view does to the view it is dropped on.
enum DropAction { DROP_ACTION_COPY = 0, DROP_ACTION_MOVE = 1, DROP_ACTION_SWAP = 2 };

// The dynamic property of a drag's QMimeData that holds the record pointer.
constexpr const char* kDragDropDataProperty = "dragDropData";
// User data of a record: an IVariant bool, false asks to open the dropped
// data without the complex view builders.
constexpr const char* kUsingComplexViewBuildersKey = "UsingComplexViewBuilders";

struct IDragDropData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDragDropData/1.0")
    virtual int GetData(qvl::IObject** out) = 0;
    virtual int SetData(qvl::IObject* data) = 0;
    virtual int GetSource(qvl::IObject** out) = 0;
    virtual int SetSource(qvl::IObject* source) = 0;
    virtual int GetTarget(qvl::IObject** out) = 0;
    virtual int SetTarget(qvl::IObject* target) = 0;
    virtual int GetDropAction(int* out) = 0;
    virtual int SetDropAction(int action) = 0;

protected:
    ~IDragDropData() = default;
};

struct IDragDropDataFactory : qvl::IQVLPlugin {
    QVL_INTERFACE_ID("com.velquor.vk.IDragDropDataFactory/1.0")
    virtual int CreateDataViewLocation(IDataViewLocation** out) = 0;
    virtual int CreateDragDropData(IDragDropData** out) = 0;

protected:
    ~IDragDropDataFactory() = default;
};

}  // namespace vk
