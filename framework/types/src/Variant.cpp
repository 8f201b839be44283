#include "Variant.h"

#include "String.h"

namespace qvl {

namespace {
constexpr const char* kFile = "src/Variant";
}

int Variant::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IVariant>(IVariant::IID(), this), QueryPart<IVariant>(IObject::IID(), this),
         QueryPart<IVariant>(IObjectBase::IID(), this), QueryPart<ISerializable>(ISerializable::IID(), this),
         QueryPart<IEquatable>(IEquatable::IID(), this), QueryPart<ICloneable>(ICloneable::IID(), this)});
}

int Variant::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(kFormatId);
    return STATUS_OK;
}

int Variant::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(serializer, kFile, 30);
    QVL_FORWARD_FAILURE_AT(serializer->WriteInt("type", m_type), kFile, 32);
    QVL_FORWARD_FAILURE_AT(SerializeValue(serializer), kFile, 33);
    return STATUS_OK;
}

bool Variant::Equals(IObject* other)
{
    Ref<IVariant> variant = QueryRef<IVariant>(other);
    QVL_RETURN_FALSE_IF_NULL_AT(variant, kFile, 43);
    if (variant->GetType() != m_type)
        return false;
    return IsEqualValue(variant.Get());
}

int Variant::Hand(Variant* created, IObject** out)
{
    Ref<IVariant> held(created);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = held.Detach();
    return STATUS_OK;
}

}  // namespace qvl
