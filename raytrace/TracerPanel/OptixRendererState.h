// The user settings of one ray tracing renderer as a serialisable record:
// the stone's refractive index and the inclusion colour, kept by the 3D model
// layer in its state, and the deserializer factory that rebuilds such records
// from saved or shared state.
#pragma once

#include <vk/client/I3DRenderer.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>

class COptixRendererState : public vk::I3DRendererState, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    static constexpr const char* kClassId = "com.velquor.vk.COptixRendererState/1.0";

    QVL_IMPLEMENT_OBJECT(COptixRendererState)
    int QueryInterface(const char* id, void** out) override;

    // The tracer has no lighting switch: the flag is kept for the layer only.
    int SetLightingEnabled(bool enabled) override;
    bool GetLightingEnabled() override { return m_lighting; }

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* out) override;

    // Reads the four values as they are.
    int Load(qvl::IDeserializer* in);
    // True when every value stays finite in the tracer's single precision.
    bool Bound() const;

    double RI = 0.0;
    double InclColR = 0.0;
    double InclColG = 0.0;
    double InclColB = 0.0;

private:
    bool m_lighting = false;
};

class COptixRendererStateFactory : public qvl::IDeserializable,
                                   public qvl::IImportsContainer,
                                   public qvl::Singleton<COptixRendererStateFactory, qvl::IDeserializable>,
                                   public qvl::ImportsContainerImpl<COptixRendererStateFactory>,
                                   public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(COptixRendererStateFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(COptixRendererStateFactory)
    int QueryInterface(const char* id, void** out) override;

    int GetFormatId(qvl::IString** out) override;
    int Deserialize(qvl::IDeserializer* in, qvl::IObject** out) override;

    // A new string through this factory's "StringFactory" import.
    static int MakeText(const char* text, qvl::IString** out);
};
