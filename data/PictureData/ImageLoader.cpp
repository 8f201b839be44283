#include "ImageLoader.h"

#include "BasicImage.h"

#include <string>

namespace vk {

namespace {
// The last element of the path, extension included.
std::string LastElement(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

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
    qvl::IImage* unique = read.Detach();  // the factory freezes only an image referenced once
    QVL_FORWARD_FAILURE(factory->ToConstImage(qvl::Ref<qvl::IImage>::Adopt(unique).Get(), image.OutParam()));
    // 16-bit pictures are RAW images, which this loader does not make.
    QVL_RETURN_FAIL_IF(image->GetRepres() != qvl::IR_8U);
    qvl::Ref<CBasicImage> data(new CBasicImage(image.Get(), nullptr));
    data->SetName(LastElement(path).c_str());
    data->SetFileName(path);
    // The pixels are what the user opened: metadata that cannot be read is
    // reported and the image opens without it.
    qvl::Ref<qvl::ISimpleMap> metadata;
    const int status = kit->ReadImageMetadata(path, metadata.OutParam(), "");
    if (status < 0)
        QVL_LOG_WARN(CImageLoader) << "Opening \"" << path << "\" without its metadata (" << status << ")";
    else if (metadata)
        data->SetMetadata(metadata.Get());
    *out = qvl::Ref<IFileData>(static_cast<IFileData*>(data.Get())).Detach();
    return qvl::STATUS_OK;
}

}  // namespace vk
