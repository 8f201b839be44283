// A name paired with a variant: a named parameter.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IVariant.h>

#include <string>

namespace qvl {

// Holds the pair behind INamedVariant and adds equality, cloning and writing as separate
// interfaces. Reading back is not part of an interface: the factory default-constructs an object
// and calls ReadFrom on it.
class CNamedVariant : public INamedVariant,
                      public IEquatable,
                      public ICloneable,
                      public ISerializable,
                      public ObjectImpl {
public:
    // Shared with the factory's GetFormatId, so the writing and the reading side report the same
    // id.
    static constexpr const char* kFormatId = "com.velquor.general.qvl.NamedVariantFormat/1.0";

    CNamedVariant() = default;
    CNamedVariant(const char* name, IVariant* value);

    QVL_IMPLEMENT_OBJECT(CNamedVariant)
    int QueryInterface(const char* id, void** out) override;

    int GetName(IString** out) override;
    int GetValue(IVariant** out) override;
    int SetValue(IVariant* value) override;
    bool Equals(IObject* other) override;
    int Clone(IObject** out) override;
    int GetFormatId(IString** out) override;
    int Serialize(ISerializer* serializer) override;

    // Fills a named variant made without arguments from a source.
    int ReadFrom(IDeserializer* source);

private:
    std::string m_name;
    // Null until a value is set or read; SetValue refuses null.
    Ref<IVariant> m_value;
};

}  // namespace qvl
