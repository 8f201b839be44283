#include "VariantArray.h"

#include "VariantArrayFactory.h"
#include "VariantFactory.h"

#include <string>

namespace qvl {

namespace {
constexpr const char* kFile = "qvl/src/coretypes/src/CVariantArray";
}

CVariantArray::~CVariantArray()
{
    for (IVariant* item : m_items) {
        if (item != nullptr)
            item->Release();
    }
}

int CVariantArray::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IVariantArray>(IVariantArray::IID(), this), QueryPart<IVariantArray>(IObject::IID(), this),
         QueryPart<IVariantArray>(IObjectBase::IID(), this), QueryPart<ISerializable>(ISerializable::IID(), this)});
}

int CVariantArray::GetCount(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, 46);
    *out = static_cast<int>(m_items.size());
    return STATUS_OK;
}

int CVariantArray::GetAt(int index, IVariant** out)
{
    QVL_RETURN_FAIL_IF_AT(static_cast<unsigned>(index) >= m_items.size(), kFile, 53);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<IVariant>(m_items[index]).Detach();
    return STATUS_OK;
}

int CVariantArray::Append(Ref<IVariant> value)
{
    m_items.push_back(value.Detach());
    return STATUS_OK;
}

int CVariantArray::AddObject(IObject* value) { return Append(VariantFactory::Instance()->CreateObject(value)); }
int CVariantArray::AddString(const char* value) { return Append(VariantFactory::Instance()->CreateString(value)); }
int CVariantArray::AddDouble(double value) { return Append(VariantFactory::Instance()->CreateDouble(value)); }
int CVariantArray::AddFloat(float value) { return Append(VariantFactory::Instance()->CreateFloat(value)); }
int CVariantArray::AddInt(int value) { return Append(VariantFactory::Instance()->CreateInt(value)); }
int CVariantArray::AddBool(bool value) { return Append(VariantFactory::Instance()->CreateBool(value)); }
int CVariantArray::Add(IVariant* value) { return Append(Ref<IVariant>(value)); }

int CVariantArray::GetFormatId(IString** out)
{
    Ref<CVariantArrayFactory> factory;
    CVariantArrayFactory::GetInstance(&factory);
    QVL_RETURN_FAIL_IF_NULL_AT(factory, kFile, 70);
    return factory->GetFormatId(out);
}

int CVariantArray::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(serializer, kFile, 76);
    QVL_FORWARD_FAILURE_AT(serializer->WriteInt("size", static_cast<int>(m_items.size())), kFile, 77);
    for (size_t i = 0; i < m_items.size(); ++i) {
        // A null item cannot be written either: the members before it stay.
        if (!QueryRef<ISerializable>(m_items[i]))
            return STATUS_FAIL;
        const std::string name = "param" + std::to_string(i);
        QVL_FORWARD_FAILURE_AT(serializer->WriteObject(name.c_str(), m_items[i]), kFile, 86);
    }
    return STATUS_OK;
}

}  // namespace qvl
