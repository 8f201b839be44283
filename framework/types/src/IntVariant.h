// A variant holding a int.
#pragma once

#include "Variant.h"

namespace qvl {

// The value is fixed at construction; a different number needs a new variant.
class IntVariant : public Variant {
public:
    // The type tag must match the getter overridden below, here GetInt.
    explicit IntVariant(int value) : Variant(VT_INT), m_value(value) {}

    int GetInt(int* out) override;
    int Clone(IObject** out) override;
    bool IsEqualValue(IVariant* other) override;
    int SerializeValue(ISerializer* serializer) override;

private:
    const int m_value;
};

}  // namespace qvl
