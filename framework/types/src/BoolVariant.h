// A variant holding a bool.
#pragma once

#include "Variant.h"

namespace qvl {

class BoolVariant : public Variant {
public:
    explicit BoolVariant(bool value) : Variant(VT_BOOL), m_value(value) {}

    int GetBool(bool* out) override;
    int Clone(IObject** out) override;
    bool IsEqualValue(IVariant* other) override;
    int SerializeValue(ISerializer* serializer) override;

private:
    const bool m_value;
};

}  // namespace qvl
