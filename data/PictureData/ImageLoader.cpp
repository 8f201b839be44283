#include "ImageLoader.h"

#include "BasicImageFactory.h"
#include "BasicRAWImageFactory.h"
#include "DeferredImage.h"
#include "ItemFiles.h"

namespace vk {

int CImageLoader::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDataLoader3>(IDataLoader3::IID(), this),
                                qvl::QueryPart<IDataLoader2>(IDataLoader2::IID(), this),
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
    return MakeItem(path, kit.Get(), image.Get(), out);
}

int CImageLoader::LoadDataWithOptions(const char* path, qvl::IObject* options, IData** out)
{
    qvl::Ref<ILoadOptions> wanted = qvl::QueryRef<ILoadOptions>(options);
    if (!wanted || !wanted->DefersContent())
        return LoadData(path, out);
    qvl::Ref<PictureKit::IPictureKit4> kit = GetImport<PictureKit::IPictureKit4>("ImageUtils");
    if (!kit)
        return LoadData(path, out);
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    int width = 0, height = 0, repres = 0;
    QVL_FORWARD_FAILURE(kit->ReadImageHeader(path, qvl::IF_RGB, &width, &height, &repres));
    // A RAW image converts its samples for display as it is made: only
    // 8-bit pictures can leave their pixels in the file.
    if (repres != qvl::IR_8U)
        return LoadData(path, out);
    qvl::Ref<qvl::IConstImage> image(new CDeferredImage(path, width, height, qvl::IF_RGB, repres, qvl::IO_BOTTOMLEFT));
    return MakeItem(path, kit.Get(), image.Get(), out);
}

int CImageLoader::MakeItem(const char* path, PictureKit::IPictureKit2* kit, qvl::IConstImage* image, IData** out)
{
    qvl::Ref<IFileData> data;
    if (image->GetRepres() == qvl::IR_8U)
        data = CBasicImageFactory::Make(image).Get();
    else if (image->GetRepres() == qvl::IR_16U)
        data = CBasicRAWImageFactory::Make(image).Get();
    else
        return qvl::STATUS_FAIL;
    data->SetName(LastElement(path).c_str());
    data->SetFileName(path);
    QVL_FORWARD_FAILURE(ReadItemMetadata(kit, path, data.Get(), ""));
    *out = data.Detach();
    return qvl::STATUS_OK;
}

}  // namespace vk
