// The presentation settings of one layer of a data view: a value object that
// can be copied and written to and read from the framework serializer. Each
// kind of layer has its own concrete state, which answers these interfaces
// beside its own.
#pragma once

#include <qvl/interfaces/ISerializer.h>

#include <cstdint>

namespace vk {

struct IDataViewLayerState : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataViewLayerState/1.0")
    // Reads the common members, then the concrete state's own.
    virtual int Load(qvl::IDeserializer* in) = 0;
    // A new state of the same kind with equal content.
    virtual int Clone(IDataViewLayerState** out) = 0;
    // x then y.
    virtual int GetRectShift(float out[2]) = 0;
    // Returns this state (no reference added) so that calls chain; a null
    // argument changes nothing and returns null.
    virtual IDataViewLayerState* SetRectShift(const float in[2]) = 0;
    virtual int GetOpacity(uint8_t* out) = 0;
    // Returns this state, no reference added.
    virtual IDataViewLayerState* SetOpacity(uint8_t opacity) = 0;

protected:
    ~IDataViewLayerState() = default;
};

struct IDataViewLayerState1 : IDataViewLayerState {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataViewLayerState/1.1")
    virtual int GetVisible(bool* out) = 0;
    virtual int SetVisible(bool visible) = 0;

protected:
    ~IDataViewLayerState1() = default;
};

}  // namespace vk
