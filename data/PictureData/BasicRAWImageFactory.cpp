/*
 * Builds RAW image items from the factory's imports. CreatePictureData is the checked interface
 * entry; Make does the assembly and returns the concrete class.
 */
#include "BasicRAWImageFactory.h"

#include "DefaultRawConverter.h"

namespace vk {

int CBasicRAWImageFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IPictureDataFactory>(IPictureDataFactory::IID(), this),
                                qvl::QueryPart<IPictureDataFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IPictureDataFactory>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

qvl::Ref<CBasicRAWImage> CBasicRAWImageFactory::Make(qvl::IConstImage* image)
{
    qvl::Ref<qvl::ISimpleMap> metadata = CreateEmptyMetadata(GetImport<qvl::IFactory>("SimpleMapFactory").Get());
    // Created anew on each call, so changing the parameters of one image's converter leaves other
    // images alone. The local Refs keep the map and converter alive while the constructor runs.
    qvl::Ref<IRawConverterAlgorithm> converter = CreateDefaultRawConverter(GetImportCollection("RawConverters").Get());
    return qvl::Ref<CBasicRAWImage>(new CBasicRAWImage(image, metadata.Get(), converter.Get()));
}

int CBasicRAWImageFactory::CreatePictureData(qvl::IConstImage* image, IPictureData** out)
{
    // Both arguments are checked before anything is created.
    QVL_CHECK_PRECOND(out != nullptr);
    QVL_CHECK_PRECOND(image != nullptr);
    *out = qvl::Ref<IPictureData>(Make(image).Get()).Detach();
    // Detach has passed the reference to the caller, who must release it.
    return qvl::STATUS_OK;
}

}  // namespace vk
