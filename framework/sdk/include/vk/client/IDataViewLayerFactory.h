// Makes the layer that shows a data item. Plug-ins that bring their own kind
// of data export one under "com.velquor.vk.client.DataViewLayerContract/1.1"
// with the metadata "interface" naming the data interface they handle.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IData;
struct IDataViewLayer;

struct IDataViewLayerFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataViewLayerFactory/1.0")
    virtual int CreateLayer(IData* data, IDataViewLayer** out) = 0;

protected:
    ~IDataViewLayerFactory() = default;
};

struct IDataViewLayerFactory1 : IDataViewLayerFactory {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataViewLayerFactory/1.1")
    // options may be null; it goes unchanged to the plug-in factories and to
    // the recorded video layer.
    virtual int CreateLayerEx(IData* data, qvl::IObject* options, IDataViewLayer** out) = 0;

protected:
    ~IDataViewLayerFactory1() = default;
};

}  // namespace vk
