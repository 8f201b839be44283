// Creates simple maps, rebuilds serialised ones and holds the serializer
// that the maps' object values use.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>

namespace qvl {

class CSimpleMapFactory : public IFactory,
                          public IDeserializable,
                          public IImportsContainer,
                          public ImportsContainerImpl<CSimpleMapFactory>,
                          public Singleton<CSimpleMapFactory, IImportsContainer>,
                          public ObjectImpl {
public:
    static constexpr const char* kFormatId = "com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1";

    QVL_IMPLEMENT_OBJECT(CSimpleMapFactory)
    int QueryInterface(const char* id, void** out) override;

    int SetImport(const char* property, IObject* object) override
    {
        return ImportsContainerImpl<CSimpleMapFactory>::SetImport(property, object);
    }
    int OnImportsLoaded() override { return STATUS_OK; }
    int OnShutdown() override { return STATUS_OK; }
    int ReleaseImports() override { return ImportsContainerImpl<CSimpleMapFactory>::ReleaseImports(); }

    int CreateObject(IObject** out) override;
    int GetFormatId(IString** out) override;
    int Deserialize(IDeserializer* source, IObject** out) override;
};

}  // namespace qvl
