/*
 * Hands out, clones, compares and writes one float; equality works in float precision with a
 * tolerance that grows with the values.
 */
#include "FloatVariant.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/FloatVariant";
}

int FloatVariant::GetFloat(float* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 17);
    *out = m_value;
    return STATUS_OK;
}

int FloatVariant::Clone(IObject** out) { return Hand(new FloatVariant(m_value), out); }

// Near 1.0 the tolerance is about 2.4e-7: values 1.2e-7 apart are equal, values 1e-6 apart are
// not.
bool FloatVariant::IsEqualValue(IVariant* other)
{
    float value{};
    QVL_RETURN_FALSE_IF_FAILED_AT(other->GetFloat(&value), kFile, 34);
    // Twice the machine epsilon, relative to the larger magnitude.
    return std::abs(m_value - value) <= std::max(std::abs(m_value), std::abs(value)) * (1.1920929e-7f * 2.0f);
}

// Widening a float to double is exact, so no digits are lost here.
int FloatVariant::SerializeValue(ISerializer* serializer) { return serializer->WriteDouble("value", m_value); }

}  // namespace qvl
