// A variant holding a float.
#pragma once

#include "Variant.h"

namespace qvl {

// The value is fixed at construction, so a clone needs nothing but that number.
class FloatVariant : public Variant {
public:
    // The type tag must match the getter overridden below, here GetFloat.
    explicit FloatVariant(float value) : Variant(VT_FLOAT), m_value(value) {}

    int GetFloat(float* out) override;
    int Clone(IObject** out) override;
    bool IsEqualValue(IVariant* other) override;
    int SerializeValue(ISerializer* serializer) override;

private:
    const float m_value;
};

}  // namespace qvl
