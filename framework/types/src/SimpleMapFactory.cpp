#include "SimpleMapFactory.h"

#include "SimpleMap.h"
#include "String.h"

namespace qvl {

namespace {
constexpr const char* kFile = "Src/SimpleMapFactory";
}

int CSimpleMapFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
         QueryPart<IImportsContainer>(IObject::IID(), this), QueryPart<IImportsContainer>(IObjectBase::IID(), this),
         QueryPart<IFactory>(IFactory::IID(), this), QueryPart<IDeserializable>(IDeserializable::IID(), this)});
}

int CSimpleMapFactory::CreateObject(IObject** out)
{
    Ref<ISimpleMap5> created(new SimpleMap);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = created.Detach();
    return STATUS_OK;
}

int CSimpleMapFactory::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(kFormatId);
    return STATUS_OK;
}

int CSimpleMapFactory::Deserialize(IDeserializer* source, IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, kFile, 31);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 32);
    Ref<ISimpleMap5> map(new SimpleMap);
    int count = 0;
    QVL_RETURN_FAIL_IF_FAILED_AT(source->BeginArray("Values", &count), kFile, 37);
    for (int i = 0; i < count / 2; ++i) {
        Ref<IString> key;
        QVL_RETURN_FAIL_IF_FAILED_AT(source->ReadStringElement(key.OutParam()), kFile, 42);
        Ref<IString> value;
        QVL_RETURN_FAIL_IF_FAILED_AT(source->ReadStringElement(value.OutParam()), kFile, 45);
        QVL_RETURN_FAIL_IF_AT(!key || !value, kFile, 46);
        map->SetString(key->GetString(), value->GetString());
    }
    source->EndArray();
    *out = map.Detach();
    return STATUS_OK;
}

}  // namespace qvl
