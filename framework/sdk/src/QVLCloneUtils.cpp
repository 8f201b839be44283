#include <qvl/utils/QVLCloneUtils.h>
#include <qvl/utils/QVLSerializerUtils.h>

using namespace qvl;

int CloneSerializable(IObject* object, ISerializerFactory* factory, IObject** out)
{
    QVL_CHECK_PRECOND(factory != nullptr);
    Ref<ISerializer> serializer;
    QVL_FORWARD_FAILURE(factory->CreateSerializer(serializer.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(serializer);
    Ref<IDeserializer> deserializer;
    QVL_FORWARD_FAILURE(factory->CreateDeserializer(deserializer.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(deserializer);
    Ref<IString> text;
    QVL_FORWARD_FAILURE(QVLSerializerUtils::SerializeToString(object, serializer.Get(), text.OutParam()));
    return QVLSerializerUtils::DeserializeFromString(text.Get(), deserializer.Get(), out);
}
