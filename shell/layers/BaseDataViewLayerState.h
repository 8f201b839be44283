// The presentation settings every layer shares: the shift of its image on the
// canvas, its opacity and its visibility. A concrete layer state adds its own
// keys through SaveExtra/LoadExtra and names its format identifier.
#pragma once

#include <vk/client/IDataViewLayerState.h>

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>

#include <cstdint>

class CBaseDataViewLayerState : public vk::IDataViewLayerState1, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    CBaseDataViewLayerState() = default;
    virtual ~CBaseDataViewLayerState() = default;

    // vk::IDataViewLayerState
    int Load(qvl::IDeserializer* in) override;
    int Clone(vk::IDataViewLayerState** out) override;
    int GetRectShift(float out[2]) override;
    vk::IDataViewLayerState* SetRectShift(const float in[2]) override;
    int GetOpacity(uint8_t* out) override;
    vk::IDataViewLayerState* SetOpacity(uint8_t opacity) override;
    // vk::IDataViewLayerState1
    int GetVisible(bool* out) override;
    int SetVisible(bool visible) override;
    // qvl::ISerializable (GetFormatId belongs to the concrete state)
    int Serialize(qvl::ISerializer* out) override;

    virtual int SaveExtra(qvl::ISerializer* out) = 0;
    virtual int LoadExtra(qvl::IDeserializer* in) = 0;

protected:
    // The answers every state gives; a concrete state puts its own first.
    int QueryBase(const char* id, void** out);

private:
    float m_shiftX = 0;
    float m_shiftY = 0;
    uint8_t m_opacity = 255;
    bool m_visible = true;
};
