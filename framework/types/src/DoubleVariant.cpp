/*
 * Hands out, clones, compares and writes one double; equality asks the other variant for its
 * double and allows a small relative difference.
 */
#include "DoubleVariant.h"

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/DoubleVariant";
}

int DoubleVariant::GetDouble(double* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 17);
    *out = m_value;
    return STATUS_OK;
}

int DoubleVariant::Clone(IObject** out) { return Hand(new DoubleVariant(m_value), out); }

// Near 1.0 the tolerance is about 4.4e-16: values 2.2e-16 apart are equal, values 1e-15 apart are
// not. Two zeros are equal because the comparison includes the bound.
bool DoubleVariant::IsEqualValue(IVariant* other)
{
    double value{};
    QVL_RETURN_FALSE_IF_FAILED_AT(other->GetDouble(&value), kFile, 34);
    // Twice the machine epsilon, relative to the larger magnitude.
    return std::abs(m_value - value) <= std::max(std::abs(m_value), std::abs(value)) * (2.220446049250313e-16 * 2.0);
}

int DoubleVariant::SerializeValue(ISerializer* serializer) { return serializer->WriteDouble("value", m_value); }

}  // namespace qvl
