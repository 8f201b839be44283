/*
 * Implements a variant around an object reference: cloning and comparing are passed on to the held
 * object, which must support ICloneable or IEquatable for them to succeed.
 */
#include "ObjectVariant.h"

namespace qvl {

namespace {
constexpr const char* kFile = "Src/ObjectVariant";
}

int ObjectVariant::GetObject(IObject** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<IObject>(m_value).Detach();
    return STATUS_OK;
}

int ObjectVariant::Clone(IObject** out)
{
    Ref<ICloneable> cloneable = QueryRef<ICloneable>(m_value.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(cloneable, kFile, 50);
    Ref<IObject> cloned;
    QVL_FORWARD_FAILURE_AT(cloneable->Clone(cloned.OutParam()), kFile, 53);
    QVL_RETURN_FAIL_IF_NULL_AT(cloned, kFile, 54);
    return Hand(new ObjectVariant(cloned.Get()), out);
}

bool ObjectVariant::IsEqualValue(IVariant* other)
{
    Ref<IObject> theirs;
    if (other->GetObject(theirs.OutParam()) < 0)
        return false;
    // Identity settles the case of two empty variants and spares objects without IEquatable a
    // false result when compared with themselves.
    if (theirs.Get() == m_value.Get())
        return true;
    Ref<IEquatable> equatable = QueryRef<IEquatable>(m_value.Get());
    QVL_RETURN_FALSE_IF_NULL_AT(equatable, kFile, 38);
    // The temporary Ref keeps the queried object alive until Equals returns.
    return equatable->Equals(QueryRef<IObject>(theirs.Get()).Get());
}

int ObjectVariant::SerializeValue(ISerializer* serializer) { return serializer->WriteObject("value", m_value.Get()); }

}  // namespace qvl
