/*
 * Makes empty markup objects on request and rebuilds whole markup items from a serializer source.
 * Each Create method hands the caller a new object with a reference of its own. The class also
 * holds the imports that COutlineData fetches through GetImport, so the string factory has to be
 * set before format identifiers can be made.
 */
#include "OutlineDataFactory.h"

#include "2dContour.h"
#include "2dContourContainer.h"
#include "2dPointFArray.h"
#include "OutlineData.h"

using namespace qvl;

int COutlineDataFactory::QueryInterface(const char* id, void** out)
{
    // IQVLPlugin and IConstQVLPlugin are answered with the IOutlineDataFactory face, as is
    // IObject.
    return QueryFromTable(id, out,
                          {QueryPart<vk::IOutlineDataFactory>(IQVLPlugin::IID(), this),
                           QueryPart<vk::IOutlineDataFactory>(IConstQVLPlugin::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this),
                           QueryPart<IDeserializable>(IDeserializable::IID(), this),
                           QueryPart<vk::IOutlineDataFactory>(IObject::IID(), this),
                           QueryPart<vk::IOutlineDataFactory>(IObjectBase::IID(), this)});
}

int COutlineDataFactory::CreateData(vk::IContour2dData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = Ref<vk::IContour2dData>(new COutlineData()).Detach();
    return STATUS_OK;
}

int COutlineDataFactory::CreatePointArray(int count, vk::I2dPointFArray** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    // Checked before the cast, since a negative int turned into size_t is a very large number.
    QVL_CHECK_PRECOND(count >= 0);
    *out = Ref<vk::I2dPointFArray>(new C2dPointFArray(static_cast<size_t>(count))).Detach();
    return STATUS_OK;
}

int COutlineDataFactory::CreateContainer(vk::I2dContourContainer** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = Ref<vk::I2dContourContainer>(new C2dContourContainer()).Detach();
    return STATUS_OK;
}

int COutlineDataFactory::CreateContour(vk::I2dContour** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = Ref<vk::I2dContour>(new C2dContour()).Detach();
    return STATUS_OK;
}

int COutlineDataFactory::NewFormatId(const char* format, IString** out)
{
    Ref<IStringFactory> strings = GetImport<IStringFactory>("StringFactory");
    QVL_RETURN_FAIL_IF_NULL(strings);
    return strings->CreateString(format, out);
}

int COutlineDataFactory::GetFormatId(IString** out) { return NewFormatId(vk::outline::kDataFormat, out); }

int COutlineDataFactory::Deserialize(IDeserializer* source, IObject** out)
{
    Ref<COutlineData> data(new COutlineData());
    // On failure the half-read item is released with its Ref, and out is left untouched.
    QVL_FORWARD_FAILURE(data->Deserialize(source));
    // Tested after the read, so a failed read reports its own error even when out is null.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = Ref<IObject>(static_cast<vk::IContour2dData*>(data.Get())).Detach();
    return STATUS_OK;
}
