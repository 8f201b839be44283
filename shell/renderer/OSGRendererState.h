// The display settings of one OpenSceneGraph renderer as a serialisable
// record: hidden nodes, render mode with its option words, origin and axis,
// lighting in the textured mode. The 3D model layer keeps one in its state
// under "RendererSettings"; the factory rebuilds it from text by its serid.
#pragma once

#include <vk/client/I3DRenderer.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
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

// Rebuilds a record from serialised text; its "StringFactory" import makes
// the format identifier of the records and of itself.
class COSGRendererStateFactory : public qvl::IDeserializable,
                                 public qvl::IImportsContainer,
                                 public qvl::Singleton<COSGRendererStateFactory, qvl::IImportsContainer>,
                                 public qvl::ImportsContainerImpl<COSGRendererStateFactory>,
                                 public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(COSGRendererStateFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(COSGRendererStateFactory)
    int QueryInterface(const char* id, void** out) override;

    int GetFormatId(qvl::IString** out) override;
    int Deserialize(qvl::IDeserializer* in, qvl::IObject** out) override;

    // A new string of the records' format identifier.
    static int MakeFormatId(qvl::IString** out);
};
