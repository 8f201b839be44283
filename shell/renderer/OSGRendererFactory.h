// The exported factory of the OpenSceneGraph renderers, listed under the
// renderer contract; the 3D model layer asks it for a renderer per model.
#pragma once

#include <vk/client/I3DRendererFactory.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>

class COSGRendererFactory : public vk::I3DRendererFactory1,
                            public qvl::Singleton<COSGRendererFactory, vk::I3DRendererFactory1>,
                            public qvl::ObjectImpl {
public:
    static constexpr const char* kExportId = "com.velquor.vk.COSGRendererFactory/1.0";

    QVL_IMPLEMENT_OBJECT(COSGRendererFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateObject(qvl::IObject** out) override;
    int CanCreate(qvl::IObject* model, bool* out) override;
    int GetClassId(qvl::IString** out) override;
    int GetName(qvl::IString** out) override;
};
