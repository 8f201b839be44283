// Creates variants of the six kinds and rebuilds serialised ones.
#pragma once

#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IVariant.h>

namespace qvl {

class VariantFactory : public IVariantFactory,
                       public IDeserializable,
                       public Singleton<VariantFactory, IVariantFactory>,
                       public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(VariantFactory)
    int QueryInterface(const char* id, void** out) override;

    using IVariantFactory::CreateBool;
    using IVariantFactory::CreateDouble;
    using IVariantFactory::CreateFloat;
    using IVariantFactory::CreateInt;
    using IVariantFactory::CreateObject;
    using IVariantFactory::CreateString;
    int CreateBool(bool value, IVariant** out) override;
    int CreateInt(int value, IVariant** out) override;
    int CreateFloat(float value, IVariant** out) override;
    int CreateDouble(double value, IVariant** out) override;
    int CreateString(IString* value, IVariant** out) override;
    int CreateString(const char* value, IVariant** out) override;
    int CreateObject(IObject* value, IVariant** out) override;

    int GetFormatId(IString** out) override;
    int Deserialize(IDeserializer* source, IObject** out) override;

    // The process-wide instance, created on first use.
    static Ref<IVariantFactory> Instance();
};

}  // namespace qvl
