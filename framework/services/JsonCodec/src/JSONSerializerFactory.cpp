/*
 * Creates a separate serializer or deserializer for each call and hands its reference to the
 * caller. Deserializers are also given the imported collection, through which formats are found.
 */
#include "JSONSerializerFactory.h"

#include "RapidJSONDeserializer.h"
#include "RapidJSONSerializer.h"

using namespace qvl;

int CJSONSerializerFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ISerializerFactory>(ISerializerFactory::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
         QueryPart<ISerializerFactory>(IObject::IID(), this), QueryPart<ISerializerFactory>(IObjectBase::IID(), this)});
}

int CJSONSerializerFactory::CreateSerializer(ISerializer** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    // The Ref owns the new object until Detach() passes that ownership to the caller.
    Ref<ISerializer> serializer(new netvole::RapidJSONSerializer);
    *out = serializer.Detach();
    return STATUS_OK;
}

int CJSONSerializerFactory::CreateDeserializer(IDeserializer** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    // The temporary reference to the collection lasts until the constructor has returned.
    Ref<IDeserializer1> deserializer(new netvole::RapidJSONDeserializer(Deserializers().Get()));
    *out = deserializer.Detach();
    return STATUS_OK;
}
