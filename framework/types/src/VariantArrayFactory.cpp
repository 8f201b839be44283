#include "VariantArrayFactory.h"

#include "String.h"
#include "VariantArray.h"

#include <string>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/VariantArrayFactory";
}

int CVariantArrayFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IDeserializable>(IDeserializable::IID(), this), QueryPart<IDeserializable>(IObjectBase::IID(), this),
         QueryPart<IFactory>(IFactory::IID(), this), QueryPart<IFactory>(IObject::IID(), this)});
}

int CVariantArrayFactory::CreateObject(IObject** out)
{
    Ref<IVariantArray> created(new CVariantArray);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = created.Detach();
    return STATUS_OK;
}

int CVariantArrayFactory::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(CVariantArray::kFormatId);
    return STATUS_OK;
}

int CVariantArrayFactory::Deserialize(IDeserializer* source, IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, kFile, 40);
    int count = 0;
    source->ReadInt("size", &count);
    Ref<IVariantArray> array(new CVariantArray);
    // A missing or unreadable element becomes a null item.
    for (int i = 0; i < count; ++i) {
        const std::string name = "param" + std::to_string(i);
        Ref<IObject> element;
        source->ReadObject(name.c_str(), element.OutParam());
        array->Add(QueryRef<IVariant>(element.Get()).Get());
    }
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = array.Detach();
    return STATUS_OK;
}

}  // namespace qvl
