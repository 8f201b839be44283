// A variant holding a string object, possibly none.
#pragma once

#include "Variant.h"

namespace qvl {

class StringVariant : public Variant {
public:
    explicit StringVariant(IString* value) : Variant(VT_STRING), m_value(value) {}

    int GetString(IString** out) override;
    int Clone(IObject** out) override;
    bool IsEqualValue(IVariant* other) override;
    int SerializeValue(ISerializer* serializer) override;

private:
    const Ref<IString> m_value;
};

}  // namespace qvl
