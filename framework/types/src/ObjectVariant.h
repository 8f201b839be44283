// A variant holding an object, possibly none.
#pragma once

#include "Variant.h"

namespace qvl {

class ObjectVariant : public Variant {
public:
    explicit ObjectVariant(IObject* value) : Variant(VT_OBJECT), m_value(value) {}

    int GetObject(IObject** out) override;
    int Clone(IObject** out) override;
    bool IsEqualValue(IVariant* other) override;
    int SerializeValue(ISerializer* serializer) override;

private:
    const Ref<IObject> m_value;
};

}  // namespace qvl
