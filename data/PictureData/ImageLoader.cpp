#include "ImageLoader.h"

#include "BasicImageFactory.h"
#include "BasicRAWImageFactory.h"
#include "ItemFiles.h"

namespace vk {

int CImageLoader::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDataLoader2>(IDataLoader2::IID(), this),
                                qvl::QueryPart<IDataLoader2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IDataLoader2>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CImageLoader::LoadData(const char* path, IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<PictureKit::IPictureKit2> kit = GetImport<PictureKit::IPictureKit2>("ImageUtils");
    qvl::Ref<qvl::IImageFactory> factory = GetImport<qvl::IImageFactory>("Image");
    QVL_RETURN_FAIL_IF_NULL(kit.Get());
    QVL_RETURN_FAIL_IF_NULL(factory.Get());
    qvl::Ref<qvl::IImage> read;
    QVL_FORWARD_FAILURE(
        kit->ReadImageWithFactory(path, factory.Get(), read.OutParam(), nullptr, qvl::IF_RGB, qvl::IO_BOTTOMLEFT));
    qvl::Ref<qvl::IConstImage> image;
    const int frozen = FreezeImage(factory.Get(), read, &image);
    if (frozen < 0)
        return frozen;
    qvl::Ref<IFileData> data;
    if (image->GetRepres() == qvl::IR_8U)
        data = CBasicImageFactory::Make(image.Get()).Get();
    else if (image->GetRepres() == qvl::IR_16U)
        data = CBasicRAWImageFactory::Make(image.Get()).Get();
    else
        return qvl::STATUS_FAIL;
    data->SetName(LastElement(path).c_str());
    data->SetFileName(path);
    QVL_FORWARD_FAILURE(ReadItemMetadata(kit.Get(), path, data.Get(), ""));
    *out = data.Detach();
    return qvl::STATUS_OK;
}

}  // namespace vk
