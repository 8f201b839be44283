// The display settings of one OpenSceneGraph renderer as a serialisable
// record: hidden nodes, render mode with its option words, origin and axis,
// lighting in the textured mode. The 3D model layer keeps one in its state
// under "RendererSettings"; the factory rebuilds it from text by its serid.
#pragma once

#include <vk/client/I3DRenderer.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>

#include <cstdint>
#include <map>
#include <set>

class COSGRendererState : public vk::I3DRendererState, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    static constexpr const char* kClassId = "com.velquor.vk.COSGRendererState/1.0";

    QVL_IMPLEMENT_OBJECT(COSGRendererState)
    int QueryInterface(const char* id, void** out) override;

    // vk::I3DRendererState
    int SetLightingEnabled(bool enabled) override;
    bool GetLightingEnabled() override { return LightingEnabled; }

    // qvl::ISerializable
    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* out) override;

    // Fills the record from a reader; on failure the record is half filled.
    int Load(qvl::IDeserializer* in);

    int32_t RenderMode = vk::kRenderModeWire;
    std::map<int32_t, int32_t> RenderModeOptions;
    bool AxisDisplay = false;
    std::set<uint32_t> invisibleNodesIDs;
    bool LightingEnabled = false;
};

struct IOSGRendererStateFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IOSGRendererStateFactory/1.0")
protected:
    ~IOSGRendererStateFactory() = default;
};

class COSGRendererStateFactory : public IOSGRendererStateFactory,
                                 public qvl::IDeserializable,
                                 public qvl::Singleton<COSGRendererStateFactory, IOSGRendererStateFactory>,
                                 public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(COSGRendererStateFactory)
    int QueryInterface(const char* id, void** out) override;

    int GetFormatId(qvl::IString** out) override;
    int Deserialize(qvl::IDeserializer* in, qvl::IObject** out) override;
};
