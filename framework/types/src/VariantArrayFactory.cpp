#include "VariantArrayFactory.h"

#include "String.h"
#include "VariantArray.h"

#include <string>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/VariantArrayFactory";
// Items read from a document that cannot tell its size.
constexpr int64_t kMaxItemsOfUnsizedDocument = int64_t(1) << 20;

// Every item of a written array has a member of its own, so a document
// holds fewer items than it has bytes; a larger "size" is not this array's.
int64_t MostItemsIn(IDeserializer* source)
{
    Ref<IDeserializerExtent> extent = QueryRef<IDeserializerExtent>(source);
    int64_t size = -1;
    if (extent && extent->GetDocumentSize(&size) >= 0 && size >= 0)
        return size;
    return kMaxItemsOfUnsizedDocument;
}
}  // namespace

int CVariantArrayFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IDeserializable>(IDeserializable::IID(), this), QueryPart<IDeserializable>(IObjectBase::IID(), this),
         QueryPart<IFactory>(IFactory::IID(), this), QueryPart<IFactory>(IObject::IID(), this)});
}

int CVariantArrayFactory::CreateObject(IObject** out)
{
    Ref<IVariantArray> created(new CVariantArray);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = created.Detach();
    return STATUS_OK;
}

int CVariantArrayFactory::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(CVariantArray::kFormatId);
    return STATUS_OK;
}

int CVariantArrayFactory::Deserialize(IDeserializer* source, IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, kFile, 40);
    int count = 0;
    source->ReadInt("size", &count);
    QVL_RETURN_FAIL_IF_AT(count > MostItemsIn(source), kFile, __LINE__);
    Ref<IVariantArray> array(new CVariantArray);
    // A missing or unreadable element becomes a null item.
    for (int i = 0; i < count; ++i) {
        const std::string name = "param" + std::to_string(i);
        Ref<IObject> element;
        source->ReadObject(name.c_str(), element.OutParam());
        array->Add(QueryRef<IVariant>(element.Get()).Get());
    }
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = array.Detach();
    return STATUS_OK;
}

}  // namespace qvl
