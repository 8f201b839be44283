#include <qvl/utils/QVLCloneUtils.h>
#include <qvl/utils/QVLSerializerUtils.h>

namespace {
// Check lines name the unit, as they always have.
const char* const kSource = "QVLCloneUtils";
}  // namespace

using namespace qvl;

int CloneSerializable(IObject* object, ISerializerFactory* factory, IObject** out)
{
    QVL_CHECK_PRECOND_AT(factory != nullptr, kSource, __LINE__);
    Ref<ISerializer> serializer;
    QVL_FORWARD_FAILURE_AT(factory->CreateSerializer(serializer.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(serializer, kSource, __LINE__);
    Ref<IDeserializer> deserializer;
    QVL_FORWARD_FAILURE_AT(factory->CreateDeserializer(deserializer.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(deserializer, kSource, __LINE__);
    Ref<IString> text;
    QVL_FORWARD_FAILURE_AT(QVLSerializerUtils::SerializeToString(object, serializer.Get(), text.OutParam()), kSource,
                           __LINE__);
    return QVLSerializerUtils::DeserializeFromString(text.Get(), deserializer.Get(), out);
}
