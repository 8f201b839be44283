/*
 * Builds named variants by first wrapping a plain value with VariantFactory and then passing the
 * result to CreateNamedVariant, the one place that constructs the pair from a name and a value.
 * Deserialize takes another path: it starts from an empty object and lets CNamedVariant::ReadFrom
 * fill it.
 */
#include "NamedVariantFactory.h"

#include "NamedVariant.h"
#include "String.h"
#include "VariantFactory.h"

namespace qvl {

namespace {
constexpr const char* kFile = "Src/NamedVariantFactory";
}

int CNamedVariantFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<INamedVariantFactory>(INamedVariantFactory::IID(), this),
                           QueryPart<INamedVariantFactory>(IObject::IID(), this),
                           QueryPart<INamedVariantFactory>(IObjectBase::IID(), this),
                           QueryPart<IDeserializable>(IDeserializable::IID(), this)});
}

// The new object belongs to a Ref before out is checked, so a null out returns STATUS_NULL_POINTER
// and frees it.
int CNamedVariantFactory::CreateNamedVariant(const char* name, IVariant* value, INamedVariant** out)
{
    Ref<INamedVariant> created(new CNamedVariant(name, value));
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = created.Detach();
    return STATUS_OK;
}

int CNamedVariantFactory::CreateNamedString(const char* name, IString* value, INamedVariant** out)
{
    // The Ref returned by CreateString is a temporary that lives until the end of this full
    // expression, so the raw pointer from Get stays valid for the whole call; the other typed
    // creators rely on the same rule.
    return CreateNamedVariant(name, VariantFactory::Instance()->CreateString(value).Get(), out);
}

int CNamedVariantFactory::CreateNamedText(const char* name, const char* value, INamedVariant** out)
{
    return CreateNamedVariant(name, VariantFactory::Instance()->CreateString(value).Get(), out);
}

int CNamedVariantFactory::CreateNamedDouble(const char* name, double value, INamedVariant** out)
{
    return CreateNamedVariant(name, VariantFactory::Instance()->CreateDouble(value).Get(), out);
}

int CNamedVariantFactory::CreateNamedFloat(const char* name, float value, INamedVariant** out)
{
    return CreateNamedVariant(name, VariantFactory::Instance()->CreateFloat(value).Get(), out);
}

int CNamedVariantFactory::CreateNamedInt(const char* name, int value, INamedVariant** out)
{
    return CreateNamedVariant(name, VariantFactory::Instance()->CreateInt(value).Get(), out);
}

int CNamedVariantFactory::CreateNamedBool(const char* name, bool value, INamedVariant** out)
{
    return CreateNamedVariant(name, VariantFactory::Instance()->CreateBool(value).Get(), out);
}

int CNamedVariantFactory::CreateNamedObject(const char* name, IObject* value, INamedVariant** out)
{
    return CreateNamedVariant(name, VariantFactory::Instance()->CreateObject(value).Get(), out);
}

int CNamedVariantFactory::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(CNamedVariant::kFormatId);
    return STATUS_OK;
}

int CNamedVariantFactory::Deserialize(IDeserializer* source, IObject** out)
{
    QVL_CHECK_PRECOND_AT(source != nullptr && out != nullptr, kFile, 89);
    Ref<CNamedVariant> created(new CNamedVariant);
    // When reading fails, the Ref drops the half-filled object and out stays untouched. On success
    // the cast to INamedVariant picks the same base that QueryInterface returns for IObject.
    QVL_FORWARD_FAILURE_AT(created->ReadFrom(source), kFile, 92);
    *out = static_cast<INamedVariant*>(created.Detach());
    return STATUS_OK;
}

}  // namespace qvl
