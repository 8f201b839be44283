// The small value objects that view tabs and data views keep and exchange:
// the tab state, the data view state and the location of a view cell.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IString.h>

namespace vk {

struct IViewTabState : qvl::ICloneable {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabState/1.0")
    virtual int Load(qvl::IDeserializer* reader) = 0;
    virtual int SetViewLayoutType(int type) = 0;
    virtual int GetViewLayoutType(int* out) = 0;
    virtual int SetActiveViewIndex(int index) = 0;
    virtual int GetActiveViewIndex(int* out) = 0;
    virtual int SetSelectedLayer(int viewIndex, int layerIndex) = 0;
    // The layer index is -1 unless exactly one layer is selected.
    virtual int GetSelectedLayer(int* viewIndex, int* layerIndex) = 0;

protected:
    ~IViewTabState() = default;
};

struct IViewTabState1 : IViewTabState {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTabState/1.1")
    // Items are int variants.
    virtual int SetSelectedLayers(int viewIndex, qvl::ICollection* indexes) = 0;
    virtual int GetSelectedLayers(int* viewIndex, qvl::ICollection** out) = 0;

protected:
    ~IViewTabState1() = default;
};

// Mono options: 0 the left frame, 1 the right frame, 2 both side by side.
struct IDataViewState : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataViewState/1.0")
    virtual int Load(qvl::IDeserializer* reader) = 0;
    virtual int Clone(IDataViewState** out) = 0;
    virtual int SetStereo(bool stereo) = 0;
    virtual int GetStereo(bool* out) = 0;
    virtual int SetMonoOption(int option) = 0;
    virtual int GetMonoOption(int* out) = 0;
    virtual int SetInvertMode(bool invert) = 0;
    virtual int GetInvertMode(bool* out) = 0;

protected:
    ~IDataViewState() = default;
};

struct IDataViewState1 : IDataViewState {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataViewState/1.1")
    virtual int GetScale(float* out) = 0;
    virtual int SetScale(float scale) = 0;
    virtual int GetCanvasShift(float out[2]) = 0;
    virtual int SetCanvasShift(const float shift[2]) = 0;

protected:
    ~IDataViewState1() = default;
};

// A cell (column, row) of a tab's grid of views; (-1, -1) names none.
struct IDataViewLocation : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLocation/1.0")
    virtual int GetLocation(int out[2]) = 0;
    virtual int SetLocation(const int location[2]) = 0;

protected:
    ~IDataViewLocation() = default;
};

constexpr const char* kViewTabStateSerId = "com.velquor.vk.client.CViewTabState/1.0";
constexpr const char* kDataViewStateSerId = "com.velquor.vk.client.CDataViewState/1.1";
constexpr const char* kViewTabStateFactoryId = "com.velquor.vk.client.CViewTabStateFactory/1.0";
constexpr const char* kDataViewStateFactoryId = "com.velquor.vk.client.CDataViewStateFactory/1.0";

}  // namespace vk
