#include <qvl/utils/QVLSerializerUtils.h>

namespace QVLSerializerUtils {

using namespace qvl;

int SerializeToString(IObject* object, ISerializerFactory* factory, IString** out)
{
    return SerializeToString(object, factory, "obj", out);
}

namespace {

int SerializeMember(IObject* object, ISerializer* serializer, const char* name, IString** out)
{
    QVL_CHECK_PRECOND(object != nullptr && serializer != nullptr && name != nullptr && out != nullptr);
    Ref<IStringSerializer> document = QueryRef<IStringSerializer>(serializer);
    QVL_RETURN_EPOINTER_IF_NULL(document);
    QVL_FORWARD_FAILURE(document->BeginDocument());
    QVL_FORWARD_FAILURE(serializer->WriteObject(name, object));
    QVL_FORWARD_FAILURE(document->Finish());
    return document->GetString(out);
}

}  // namespace

int SerializeToString(IObject* object, ISerializerFactory* factory, const char* name, IString** out)
{
    QVL_CHECK_PRECOND(factory != nullptr);
    Ref<ISerializer> serializer;
    QVL_FORWARD_FAILURE(factory->CreateSerializer(serializer.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(serializer);
    if (Ref<ICompessableSerializer> compressible = QueryRef<ICompessableSerializer>(serializer.Get()))
        QVL_FORWARD_FAILURE(compressible->SetCompressed(false));
    return SerializeMember(object, serializer.Get(), name, out);
}

int SerializeToString(IObject* object, ISerializer* serializer, IString** out)
{
    return SerializeMember(object, serializer, "obj", out);
}

int DeserializeFromString(IString* text, ISerializerFactory* factory, IObject** out)
{
    return DeserializeFromString(text, factory, "obj", out);
}

int DeserializeFromString(IString* text, ISerializerFactory* factory, const char* name, IObject** out)
{
    QVL_CHECK_PRECOND(factory != nullptr);
    Ref<IDeserializer> deserializer;
    QVL_FORWARD_FAILURE(factory->CreateDeserializer(deserializer.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(deserializer);
    return DeserializeFromString(text, deserializer.Get(), name, out);
}

int DeserializeFromString(IString* text, IDeserializer* deserializer, IObject** out)
{
    return DeserializeFromString(text, deserializer, "obj", out);
}

int DeserializeFromString(IString* text, IDeserializer* deserializer, const char* name, IObject** out)
{
    QVL_CHECK_PRECOND(text != nullptr && deserializer != nullptr && name != nullptr && out != nullptr);
    Ref<IStringDeserializer> document = QueryRef<IStringDeserializer>(deserializer);
    QVL_RETURN_EPOINTER_IF_NULL(document);
    QVL_FORWARD_FAILURE(document->SetString(text));
    QVL_FORWARD_FAILURE(document->Load());
    Ref<IObject> object;
    deserializer->ReadObject(name, object.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL(object);
    QVL_FORWARD_FAILURE(document->Reset());
    *out = object.Detach();
    return STATUS_OK;
}

}  // namespace QVLSerializerUtils
