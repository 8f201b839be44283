// Creates named variants from plain values and rebuilds serialised ones.
#pragma once

#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IVariant.h>

namespace qvl {

// Gives the program one shared source of named variants, with a creator for each kind of plain
// value, and registers the same object as the reader of their serialised form. Each creator
// returns a status and passes the new object out through its last parameter.
class CNamedVariantFactory : public INamedVariantFactory,
                             public IDeserializable,
                             public Singleton<CNamedVariantFactory, INamedVariantFactory>,
                             public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CNamedVariantFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateNamedString(const char* name, IString* value, INamedVariant** out) override;
    int CreateNamedText(const char* name, const char* value, INamedVariant** out) override;
    int CreateNamedDouble(const char* name, double value, INamedVariant** out) override;
    int CreateNamedFloat(const char* name, float value, INamedVariant** out) override;
    int CreateNamedInt(const char* name, int value, INamedVariant** out) override;
    int CreateNamedBool(const char* name, bool value, INamedVariant** out) override;
    // Takes a ready variant; the typed creators all end here.
    int CreateNamedVariant(const char* name, IVariant* value, INamedVariant** out) override;
    int CreateNamedObject(const char* name, IObject* value, INamedVariant** out) override;

    int GetFormatId(IString** out) override;
    // Expects the fields that CNamedVariant::Serialize writes; null for either argument is refused
    // before anything is created.
    int Deserialize(IDeserializer* source, IObject** out) override;
};

}  // namespace qvl
