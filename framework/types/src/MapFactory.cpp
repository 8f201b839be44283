/*
 * Creates empty maps and rebuilds written ones. Deserialize first reads the key and object pairs
 * from Values, then the keys of null entries, filling the map through SetValue. The map is handed
 * out only once it is complete; an earlier failure returns without touching out.
 */
#include "MapFactory.h"

#include "Map.h"
#include "String.h"

namespace qvl {

namespace {
constexpr const char* kFile = "qvl/src/coretypes/src/Map";
}

int MapFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IMapFactory>(IMapFactory::IID(), this), QueryPart<IMapFactory>(IObject::IID(), this),
         QueryPart<IMapFactory>(IObjectBase::IID(), this), QueryPart<IDeserializable>(IDeserializable::IID(), this)});
}

int MapFactory::CreateMap(IMap** out)
{
    // With a null out the new map is dropped again by its Ref.
    Ref<IMap> created(new Map);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = created.Detach();
    return STATUS_OK;
}

// Returns the same id as Map::GetFormatId, so writer and reader of the format agree; both take it
// from Map::kFormatId.
int MapFactory::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(Map::kFormatId);
    return STATUS_OK;
}

int MapFactory::Deserialize(IDeserializer* source, IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, kFile, 40);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 41);
    Ref<IMap> map(new Map);
    int count = 0;
    QVL_RETURN_FAIL_IF_FAILED_AT(source->BeginArray("Values", &count), kFile, 46);
    // The count covers keys and objects together, so a count of 4 means two pairs.
    for (int i = 0; i < count / 2; ++i) {
        Ref<IString> key;
        QVL_RETURN_FAIL_IF_FAILED_AT(source->ReadStringElement(key.OutParam()), kFile, 51);
        QVL_RETURN_FAIL_IF_AT(!key || key->GetString() == nullptr, kFile, 52);
        Ref<IObject> element;
        QVL_RETURN_FAIL_IF_FAILED_AT(source->ReadObjectElement(element.OutParam()), kFile, 54);
        // An element that is null or gives no IObject fails the whole read, because null values
        // belong in NullKeys.
        Ref<IObject> object = QueryRef<IObject>(element.Get());
        QVL_RETURN_FAIL_IF_NULL_AT(object, kFile, 57);
        // The map takes its own reference, so the local ones may end with this round. A repeated
        // key replaces the earlier value.
        map->SetValue(key->GetString(), object.Get());
    }
    source->EndArray();
    // Entries whose value is null, written apart from "Values"; a document
    // without them has none.
    if (source->BeginArray(Map::kNullKeys, &count) >= 0) {
        // Here each element is a key by itself, so the count is not halved.
        for (int i = 0; i < count; ++i) {
            Ref<IString> key;
            QVL_RETURN_FAIL_IF_FAILED_AT(source->ReadStringElement(key.OutParam()), kFile, 66);
            QVL_RETURN_FAIL_IF_AT(!key || key->GetString() == nullptr, kFile, 67);
            map->SetValue(key->GetString(), nullptr);
        }
        source->EndArray();
    }
    *out = map.Detach();
    return STATUS_OK;
}

}  // namespace qvl
