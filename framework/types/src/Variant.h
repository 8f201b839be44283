// The base of the six variant classes: type code, equality, serialisation.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IVariant.h>

namespace qvl {

class Variant : public IVariant, public ISerializable, public IEquatable, public ICloneable, public ObjectImpl {
public:
    static constexpr const char* kFormatId = "com.velquor.general.qvl.GenericVariantImplementationFormat/1.1";

    explicit Variant(int type) : m_type(type) {}
    virtual ~Variant() = default;

    QVL_IMPLEMENT_OBJECT(Variant)
    int QueryInterface(const char* id, void** out) override;

    int GetType() override { return m_type; }
    // There is no conversion between types: a getter of another type fails.
    int GetBool(bool*) override { return STATUS_FAIL; }
    int GetInt(int*) override { return STATUS_FAIL; }
    int GetFloat(float*) override { return STATUS_FAIL; }
    int GetDouble(double*) override { return STATUS_FAIL; }
    int GetString(IString**) override { return STATUS_FAIL; }
    int GetObject(IObject**) override { return STATUS_FAIL; }

    int GetFormatId(IString** out) override;
    int Serialize(ISerializer* serializer) override;
    bool Equals(IObject* other) override;

    // Compares with a variant known to have the same type.
    virtual bool IsEqualValue(IVariant* other) = 0;
    // Writes the member "value".
    virtual int SerializeValue(ISerializer* serializer) = 0;

protected:
    // Hands a new variant to an out-pointer; -4 discards it.
    static int Hand(Variant* created, IObject** out);

private:
    const int m_type;
};

}  // namespace qvl
