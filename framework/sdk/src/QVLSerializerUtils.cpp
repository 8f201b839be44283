#include <qvl/utils/QVLSerializerUtils.h>

namespace {
// Check lines name the unit, as they always have.
const char* const kSource = "QVLSerializerUtils";
}  // namespace

namespace QVLSerializerUtils {

using namespace qvl;

int SerializeToString(IObject* object, ISerializerFactory* factory, IString** out)
{
    return SerializeToString(object, factory, "obj", out);
}

namespace {

int SerializeMember(IObject* object, ISerializer* serializer, const char* name, IString** out)
{
    QVL_CHECK_PRECOND_AT(object != nullptr && serializer != nullptr && name != nullptr && out != nullptr, kSource,
                         __LINE__);
    Ref<IStringSerializer> document = QueryRef<IStringSerializer>(serializer);
    QVL_RETURN_EPOINTER_IF_NULL_AT(document, kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(document->BeginDocument(), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(serializer->WriteObject(name, object), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(document->Finish(), kSource, __LINE__);
    return document->GetString(out);
}

}  // namespace

int SerializeToString(IObject* object, ISerializerFactory* factory, const char* name, IString** out)
{
    QVL_CHECK_PRECOND_AT(factory != nullptr, kSource, __LINE__);
    Ref<ISerializer> serializer;
    QVL_FORWARD_FAILURE_AT(factory->CreateSerializer(serializer.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(serializer, kSource, __LINE__);
    if (Ref<ICompessableSerializer> compressible = QueryRef<ICompessableSerializer>(serializer.Get()))
        QVL_FORWARD_FAILURE_AT(compressible->SetCompressed(false), kSource, __LINE__);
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
    QVL_CHECK_PRECOND_AT(factory != nullptr, kSource, __LINE__);
    Ref<IDeserializer> deserializer;
    QVL_FORWARD_FAILURE_AT(factory->CreateDeserializer(deserializer.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(deserializer, kSource, __LINE__);
    return DeserializeFromString(text, deserializer.Get(), name, out);
}

int DeserializeFromString(IString* text, IDeserializer* deserializer, IObject** out)
{
    return DeserializeFromString(text, deserializer, "obj", out);
}

int DeserializeFromString(IString* text, IDeserializer* deserializer, const char* name, IObject** out)
{
    QVL_CHECK_PRECOND_AT(text != nullptr && deserializer != nullptr && name != nullptr && out != nullptr, kSource,
                         __LINE__);
    Ref<IStringDeserializer> document = QueryRef<IStringDeserializer>(deserializer);
    QVL_RETURN_EPOINTER_IF_NULL_AT(document, kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(document->SetString(text), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(document->Load(), kSource, __LINE__);
    Ref<IObject> object;
    deserializer->ReadObject(name, object.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL_AT(object, kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(document->Reset(), kSource, __LINE__);
    *out = object.Detach();
    return STATUS_OK;
}

}  // namespace QVLSerializerUtils
