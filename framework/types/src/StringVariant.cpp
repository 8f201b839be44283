#include "StringVariant.h"

namespace qvl {

namespace {
constexpr const char* kFile = "Src/StringVariant";
}

int StringVariant::GetString(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<IString>(m_value).Detach();
    return STATUS_OK;
}

int StringVariant::Clone(IObject** out)
{
    Ref<IString> copy;
    if (Ref<ICloneable> cloneable = QueryRef<ICloneable>(m_value.Get())) {
        Ref<IObject> cloned;
        QVL_FORWARD_FAILURE_AT(cloneable->Clone(cloned.OutParam()), kFile, 62);
        QVL_RETURN_FAIL_IF_NULL_AT(cloned, kFile, 63);
        copy = QueryRef<IString>(cloned.Get());
    }
    return Hand(new StringVariant(copy.Get()), out);
}

bool StringVariant::IsEqualValue(IVariant* other)
{
    Ref<IString> theirs;
    if (other->GetString(theirs.OutParam()) < 0)
        return false;
    if (!m_value)
        return !theirs;
    // A string without equality compares by its text.
    if (Ref<IEquatable> equatable = QueryRef<IEquatable>(m_value.Get()))
        return equatable->Equals(theirs.Get());
    if (!theirs)
        return false;
    const char* mine = m_value->GetString();
    const char* text = theirs->GetString();
    return mine != nullptr && text != nullptr && std::string(mine) == text;
}

int StringVariant::SerializeValue(ISerializer* serializer)
{
    // Without a string there is nothing that reads back as one.
    QVL_RETURN_FAIL_IF_NULL_AT(m_value, kFile, 75);
    return serializer->WriteString("value", m_value->GetString());
}

}  // namespace qvl
