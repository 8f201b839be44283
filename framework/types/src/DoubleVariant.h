// A variant holding a double.
#pragma once

#include "Variant.h"

namespace qvl {

// The value is fixed at construction; a different number needs a new variant.
class DoubleVariant : public Variant {
public:
    // The type tag must match the getter overridden below, here GetDouble.
    explicit DoubleVariant(double value) : Variant(VT_DOUBLE), m_value(value) {}

    int GetDouble(double* out) override;
    int Clone(IObject** out) override;
    bool IsEqualValue(IVariant* other) override;
    int SerializeValue(ISerializer* serializer) override;

private:
    const double m_value;
};

}  // namespace qvl
