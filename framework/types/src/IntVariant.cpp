/*
 * Hands out, clones, compares and writes one int; unlike the floating-point variants, it compares
 * exactly.
 */
#include "IntVariant.h"

namespace qvl {

namespace {
constexpr const char* kFile = "Src/IntVariant";
}

int IntVariant::GetInt(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 16);
    *out = m_value;
    return STATUS_OK;
}

int IntVariant::Clone(IObject** out) { return Hand(new IntVariant(m_value), out); }

bool IntVariant::IsEqualValue(IVariant* other)
{
    int value{};
    // A variant that cannot give an int counts as unequal, not as an error.
    QVL_RETURN_FALSE_IF_FAILED_AT(other->GetInt(&value), kFile, 33);
    return m_value == value;
}

int IntVariant::SerializeValue(ISerializer* serializer) { return serializer->WriteInt("value", m_value); }

}  // namespace qvl
