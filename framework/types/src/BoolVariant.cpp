#include "BoolVariant.h"

namespace qvl {

namespace {
constexpr const char* kFile = "Src/BoolVariant";
}

int BoolVariant::GetBool(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 16);
    *out = m_value;
    return STATUS_OK;
}

int BoolVariant::Clone(IObject** out) { return Hand(new BoolVariant(m_value), out); }

bool BoolVariant::IsEqualValue(IVariant* other)
{
    bool value{};
    QVL_RETURN_FALSE_IF_FAILED_AT(other->GetBool(&value), kFile, 33);
    return m_value == value;
}

int BoolVariant::SerializeValue(ISerializer* serializer) { return serializer->WriteBool("value", m_value); }

}  // namespace qvl
