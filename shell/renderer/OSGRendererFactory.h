// The exported factory of the OpenSceneGraph renderers, listed under the
// renderer contract; the 3D model layer asks it for a renderer per model.
// The component manager hands it its imports and its manifest metadata.
#pragma once

#include <vk/client/I3DRendererFactory.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>

class COSGRendererFactory : public vk::I3DRendererFactory1,
                            public qvl::IQVLPlugin,
                            public qvl::IImportsContainer,
                            public qvl::Singleton<COSGRendererFactory, vk::I3DRendererFactory1>,
                            public qvl::ImportsContainerImpl<COSGRendererFactory>,
                            public qvl::ObjectImpl,
                            public qvl::QVLPluginImpl {
public:
    static constexpr const char* kExportId = "com.velquor.vk.COSGRendererFactory/1.0";

    QVL_IMPLEMENT_OBJECT(COSGRendererFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(COSGRendererFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateObject(qvl::IObject** out) override;
    int CanCreate(qvl::IObject* model, bool* out) override;
    int GetClassId(qvl::IString** out) override;
    // The renderers' display name; the plug-in face answers with it too.
    int GetName(qvl::IString** out) override;

    // The plug-in face: the export's manifest metadata.
    QVL_IMPLEMENT_QVLPLUGIN_METADATA()

private:
    // A new string from the factory's own "StringFactory" import.
    static int MakeText(const char* text, qvl::IString** out);
};
