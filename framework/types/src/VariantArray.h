// A list of variants; null items are allowed.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IVariant.h>

#include <vector>

namespace qvl {

class CVariantArray : public IVariantArray, public ISerializable, public ObjectImpl {
public:
    static constexpr const char* kFormatId = "com.velquor.general.qvl.GenericVariantArrayImplementationFormat/1.0";

    CVariantArray() = default;
    ~CVariantArray();

    QVL_IMPLEMENT_OBJECT(CVariantArray)
    int QueryInterface(const char* id, void** out) override;

    int GetCount(int* out) override;
    int GetAt(int index, IVariant** out) override;
    int AddObject(IObject* value) override;
    int AddString(const char* value) override;
    int AddDouble(double value) override;
    int AddFloat(float value) override;
    int AddInt(int value) override;
    int AddBool(bool value) override;
    int Add(IVariant* value) override;

    int GetFormatId(IString** out) override;
    int Serialize(ISerializer* serializer) override;

private:
    int Append(Ref<IVariant> value);

    std::vector<IVariant*> m_items;
};

}  // namespace qvl
