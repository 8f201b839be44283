/*
 * Implements a name and variant pair that can be compared, deep-copied and written to a
 * serializer. Serialize and ReadFrom are two halves of one format: both use the fields "name" and
 * "value", in that order, so a change to one needs the same change to the other. Results leave
 * through out parameters as references the caller then owns.
 */
#include "NamedVariant.h"

#include "String.h"

namespace qvl {

namespace {
constexpr const char* kFile = "Src/NamedVariant";

// The precondition line of construction, which has no result to return.
int CheckName(const char* name)
{
    QVL_CHECK_PRECOND_AT(name != nullptr, kFile, 33);
    return STATUS_OK;
}
}  // namespace

// A null name ends construction early and leaves the object as the default constructor does, with
// an empty name and no value, even if a value was passed.
CNamedVariant::CNamedVariant(const char* name, IVariant* value)
{
    if (CheckName(name) < 0)
        return;
    m_name = name;
    m_value = value;
}

int CNamedVariant::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<INamedVariant>(INamedVariant::IID(), this), QueryPart<INamedVariant>(IObject::IID(), this),
         QueryPart<INamedVariant>(IObjectBase::IID(), this), QueryPart<IEquatable>(IEquatable::IID(), this),
         QueryPart<ICloneable>(ICloneable::IID(), this), QueryPart<ISerializable>(ISerializable::IID(), this)});
}

int CNamedVariant::GetName(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(m_name);
    return STATUS_OK;
}

int CNamedVariant::GetValue(IVariant** out)
{
    // The temporary Ref adds a reference and Detach passes it to the caller, who gets the held
    // variant itself and not a copy.
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<IVariant>(m_value).Detach();
    return STATUS_OK;
}

int CNamedVariant::SetValue(IVariant* value)
{
    QVL_CHECK_PRECOND_AT(value != nullptr, kFile, 142);
    m_value = value;
    return STATUS_OK;
}

// The name is compared first, then the other side's value is asked to compare itself with m_value.
bool CNamedVariant::Equals(IObject* other)
{
    Ref<INamedVariant> named = QueryRef<INamedVariant>(other);
    if (!named)
        return false;
    Ref<IString> name = named->GetNameRef();
    // GetString is tested for null before the comparison because std::string must not be compared
    // with a null pointer.
    if (!name || name->GetString() == nullptr || m_name != name->GetString())
        return false;
    Ref<IEquatable> value = QueryRef<IEquatable>(named->GetValueRef().Get());
    if (!value)
        return false;
    return value->Equals(m_value.Get());
}

int CNamedVariant::Clone(IObject** out)
{
    Ref<ICloneable> cloneable = QueryRef<ICloneable>(m_value.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(cloneable, kFile, 113);
    Ref<IObject> cloned;
    QVL_FORWARD_FAILURE_AT(cloneable->Clone(cloned.OutParam()), kFile, 116);
    // Clone hands back a plain IObject, so the copy has to be asked for IVariant again before it
    // can be stored.
    Ref<IVariant> value = QueryRef<IVariant>(cloned.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(value, kFile, 118);
    // Owned by a Ref before out is checked, so a null out releases the copy instead of leaking it.
    Ref<INamedVariant> copy(new CNamedVariant(m_name.c_str(), value.Get()));
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = copy.Detach();
    return STATUS_OK;
}

int CNamedVariant::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(kFormatId);
    return STATUS_OK;
}

int CNamedVariant::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(serializer, kFile, 52);
    QVL_FORWARD_FAILURE_AT(serializer->WriteString("name", m_name.c_str()), kFile, 54);
    QVL_FORWARD_FAILURE_AT(serializer->WriteObject("value", m_value.Get()), kFile, 55);
    return STATUS_OK;
}

int CNamedVariant::ReadFrom(IDeserializer* source)
{
    Ref<IString> name;
    QVL_FORWARD_FAILURE_AT(source->ReadString("name", name.OutParam()), kFile, 67);
    QVL_RETURN_FAIL_IF_AT(!name || name->GetString() == nullptr, kFile, 68);
    // The name is stored before the value is read, so a failure further down leaves the new name
    // beside the old value; callers should drop the object when this fails.
    m_name = name->GetString();
    Ref<IObject> object;
    QVL_FORWARD_FAILURE_AT(source->ReadObject("value", object.OutParam()), kFile, 72);
    Ref<IVariant> value = QueryRef<IVariant>(object.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(value, kFile, 74);
    m_value = value;
    return STATUS_OK;
}

}  // namespace qvl
