// The markup object factory: makes empty markup objects for other plug-ins,
// rebuilds markup data items from their format, and holds the imports the
// markup objects use.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>
#include <vk/IContour2dData.h>

class COutlineDataFactory : public vk::IOutlineDataFactory,
                            public qvl::IImportsContainer,
                            public qvl::IDeserializable,
                            public qvl::QVLPluginImpl,
                            public qvl::Singleton<COutlineDataFactory, vk::IOutlineDataFactory>,
                            public qvl::ImportsContainerImpl<COutlineDataFactory>,
                            public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(COutlineDataFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(COutlineDataFactory)
    QVL_IMPLEMENT_QVLPLUGIN()
    QVL_CLASS_ID("com.velquor.vk.COutlineDataFactory/1.0")
    int QueryInterface(const char* id, void** out) override;

    int CreateData(vk::IContour2dData** out) override;
    // A negative count is refused: it would become a huge allocation.
    int CreatePointArray(int count, vk::I2dPointFArray** out) override;
    int CreateContainer(vk::I2dContourContainer** out) override;
    int CreateContour(vk::I2dContour** out) override;

    int GetFormatId(qvl::IString** out) override;
    int Deserialize(qvl::IDeserializer* source, qvl::IObject** out) override;

    static int NewFormatId(const char* format, qvl::IString** out);
};
