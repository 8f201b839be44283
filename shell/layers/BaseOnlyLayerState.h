// The layer states that hold only the shared keys: the picture, the stereo
// picture and the live stream layers. They differ in their format identifier
// alone, so one template makes all three.
#pragma once

#include "BaseDataViewLayerState.h"
#include "LayerImports.h"

namespace layers {
extern const char kPictureStateSerid[];
extern const char kStereoPictureStateSerid[];
extern const char kMicroscopeStateSerid[];
}  // namespace layers

template <const char* Serid>
class CBaseOnlyLayerState : public CBaseDataViewLayerState {
public:
    QVL_IMPLEMENT_OBJECT(CBaseOnlyLayerState)
    int QueryInterface(const char* id, void** out) override { return QueryBase(id, out); }

    static const char* FormatId() { return Serid; }
    int GetFormatId(qvl::IString** out) override { return layers::MakeString(Serid, out); }
    int SaveExtra(qvl::ISerializer*) override { return qvl::STATUS_OK; }
    int LoadExtra(qvl::IDeserializer*) override { return qvl::STATUS_OK; }
};

using CPictureDataViewLayerState = CBaseOnlyLayerState<layers::kPictureStateSerid>;
using CStereoPictureDataViewLayerState = CBaseOnlyLayerState<layers::kStereoPictureStateSerid>;
using CVideoStreamDataViewLayerState = CBaseOnlyLayerState<layers::kMicroscopeStateSerid>;
