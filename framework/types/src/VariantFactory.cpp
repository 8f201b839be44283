#include "VariantFactory.h"

#include "BoolVariant.h"
#include "DoubleVariant.h"
#include "FloatVariant.h"
#include "IntVariant.h"
#include "ObjectVariant.h"
#include "String.h"
#include "StringVariant.h"

#include <qvl/utils/FloatNarrowing.h>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/VariantFactory";

int Hand(IVariant* created, IVariant** out)
{
    Ref<IVariant> held(created);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = held.Detach();
    return STATUS_OK;
}
}  // namespace

int VariantFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IVariantFactory>(IVariantFactory::IID(), this), QueryPart<IVariantFactory>(IObject::IID(), this),
         QueryPart<IVariantFactory>(IObjectBase::IID(), this),
         QueryPart<IDeserializable>(IDeserializable::IID(), this)});
}

int VariantFactory::CreateBool(bool value, IVariant** out) { return Hand(new BoolVariant(value), out); }
int VariantFactory::CreateInt(int value, IVariant** out) { return Hand(new IntVariant(value), out); }
int VariantFactory::CreateFloat(float value, IVariant** out) { return Hand(new FloatVariant(value), out); }
int VariantFactory::CreateDouble(double value, IVariant** out) { return Hand(new DoubleVariant(value), out); }
int VariantFactory::CreateString(IString* value, IVariant** out) { return Hand(new StringVariant(value), out); }

int VariantFactory::CreateString(const char* value, IVariant** out)
{
    Ref<IString> text = Ref<IString>::Adopt(String::Create(value != nullptr ? value : ""));
    return Hand(new StringVariant(text.Get()), out);
}

int VariantFactory::CreateObject(IObject* value, IVariant** out) { return Hand(new ObjectVariant(value), out); }

int VariantFactory::GetFormatId(IString** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = String::Create(Variant::kFormatId);
    return STATUS_OK;
}

Ref<IVariantFactory> VariantFactory::Instance()
{
    Ref<VariantFactory> instance;
    GetInstance(&instance);
    return Ref<IVariantFactory>(instance.Get());
}

int VariantFactory::Deserialize(IDeserializer* source, IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, kFile, 80);
    int type = -1;
    source->ReadInt("type", &type);
    if (type <= 0 || type > VT_OBJECT)
        return STATUS_FAIL;
    Ref<IVariantFactory> factory = Instance();
    Ref<IVariant> variant;
    switch (type) {
    case VT_BOOL: {
        bool value = false;
        QVL_FORWARD_FAILURE_AT(source->ReadBool("value", &value), kFile, 87);
        variant = factory->CreateBool(value);
        break;
    }
    case VT_INT: {
        int value = 0;
        QVL_FORWARD_FAILURE_AT(source->ReadInt("value", &value), kFile, 95);
        variant = factory->CreateInt(value);
        break;
    }
    case VT_FLOAT: {
        double value = 0;
        QVL_FORWARD_FAILURE_AT(source->ReadDouble("value", &value), kFile, 103);
        // A value that no float holds would come out infinite, which no
        // document can hold again.
        float narrowed = 0;
        QVL_RETURN_FAIL_IF_AT(!utils::NarrowToFloat(value, &narrowed), kFile, __LINE__);
        variant = factory->CreateFloat(narrowed);
        break;
    }
    case VT_DOUBLE: {
        double value = 0;
        QVL_FORWARD_FAILURE_AT(source->ReadDouble("value", &value), kFile, 111);
        variant = factory->CreateDouble(value);
        break;
    }
    case VT_STRING: {
        Ref<IString> value;
        QVL_FORWARD_FAILURE_AT(source->ReadString("value", value.OutParam()), kFile, 119);
        variant = factory->CreateString(value.Get());
        break;
    }
    default: {
        Ref<IObject> value;
        QVL_FORWARD_FAILURE_AT(source->ReadObject("value", value.OutParam()), kFile, 127);
        variant = factory->CreateObject(value.Get());
        break;
    }
    }
    QVL_RETURN_FAIL_IF_NULL_AT(variant, kFile, 136);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = variant.Detach();
    return STATUS_OK;
}

}  // namespace qvl
