// Creates variant arrays and rebuilds serialised ones.
#pragma once

#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>

namespace qvl {

class CVariantArrayFactory : public IDeserializable,
                             public IFactory,
                             public Singleton<CVariantArrayFactory, IDeserializable>,
                             public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVariantArrayFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateObject(IObject** out) override;
    int GetFormatId(IString** out) override;
    int Deserialize(IDeserializer* source, IObject** out) override;
};

}  // namespace qvl
