// How one data view is displayed: stereo or mono, which mono picture, eyes
// exchanged, scale and canvas shift. A plain value object written to JSON.
#pragma once

#include <vk/client/IViewStates.h>

#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>

class CDataViewState : public vk::IDataViewState1, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDataViewState)
    int QueryInterface(const char* id, void** out) override;

    // vk::IDataViewState
    int Load(qvl::IDeserializer* reader) override;
    int Clone(vk::IDataViewState** out) override;
    int SetStereo(bool stereo) override;
    int GetStereo(bool* out) override;
    int SetMonoOption(int option) override;
    int GetMonoOption(int* out) override;
    int SetInvertMode(bool invert) override;
    int GetInvertMode(bool* out) override;
    // vk::IDataViewState1
    int GetScale(float* out) override;
    int SetScale(float scale) override;
    int GetCanvasShift(float out[2]) override;
    int SetCanvasShift(const float shift[2]) override;
    // qvl::ISerializable
    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* writer) override;

    // Whether the values are ones a view can map through: a positive finite
    // scale and a finite shift. States from other stations are held to this
    // before a view adopts them.
    bool HasDisplayableValues() const;

private:
    bool m_stereo = false;
    int m_monoOption = 0;
    bool m_invertMode = false;
    float m_scale = 1.0f;
    float m_shift[2] = {0.0f, 0.0f};
};

class CDataViewStateFactory : public qvl::IDeserializable,
                              public qvl::Singleton<CDataViewStateFactory, qvl::IDeserializable>,
                              public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDataViewStateFactory)
    int QueryInterface(const char* id, void** out) override;
    int GetFormatId(qvl::IString** out) override;
    int Deserialize(qvl::IDeserializer* reader, qvl::IObject** out) override;
};
