/*
 * Creates the format identifier string and the serializer copy, taking the factory for each from
 * CApplication by name and reporting a failure as a status.
 */
#include "StateSupport.h"

#include "Application.h"

#include <qvl/utils/QVLCloneUtils.h>

namespace statesupport {

int MakeFormatId(const char* serid, qvl::IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::IStringFactory> strings = CApplication::GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_EPOINTER_IF_NULL(strings);
    return strings->CreateString(serid, out);
}

int CloneThroughSerializer(qvl::IObject* object, const char* interfaceId, void** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::IObject> self(object);
    qvl::Ref<qvl::ISerializerFactory> serializers =
        CApplication::GetImport<qvl::ISerializerFactory>("SerializerFactory");
    qvl::Ref<qvl::IObject> copy;
    QVL_FORWARD_FAILURE(CloneSerializable(object, serializers.Get(), copy.OutParam()));
    void* part = nullptr;
    if (copy)
        copy->QueryInterface(interfaceId, &part);
    // An object that could not be read back, or that lacks the wanted interface, ends here; out is
    // written only after this check.
    QVL_RETURN_FAIL_IF_NULL(part);
    *out = part;
    return qvl::STATUS_OK;
}

}  // namespace statesupport
