#include "ItemFiles.h"

#include <qvl/utils/FileSystem.h>
#include <vk/IMetadataContainer.h>

namespace vk {

namespace {
bool IsBitmapPath(const char* path)
{
    std::string extension = FileSystem::GetExtension(path);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == "bmp";
}
}  // namespace

std::string LastElement(const std::string& path) { return FileSystem::GetFileName(path); }

int FreezeImage(qvl::IImageFactory* factory, qvl::Ref<qvl::IImage>& read, qvl::Ref<qvl::IConstImage>* out)
{
    // The factory freezes only an image referenced once.
    qvl::Ref<qvl::IImage> unique = qvl::Ref<qvl::IImage>::Adopt(read.Detach());
    return factory->ToConstImage(unique.Get(), out->OutParam());
}

int ReadItemMetadata(PictureKit::IPictureKit2* kit, const char* path, IData* data, bool withKey)
{
    qvl::Ref<IMetadataContainer> container = qvl::QueryRef<IMetadataContainer>(data);
    qvl::Ref<qvl::ISimpleMap> metadata;
    const int status = withKey ? kit->ReadImageMetadata(path, metadata.OutParam(), "")
                               : kit->ReadImageMetadata(path, metadata.OutParam());
    if (status >= 0 && metadata && container)
        container->SetMetadata(metadata.Get());
    return status;
}

int WriteItemMetadata(PictureKit::IPictureKit2* kit, const char* path, IData* data, bool withKey)
{
    qvl::Ref<IMetadataContainer> container = qvl::QueryRef<IMetadataContainer>(data);
    // A bitmap file has no place for metadata: writing it there can only
    // fail, and every picture saved as bmp would be reported as not saved.
    if (!container || IsBitmapPath(path))
        return qvl::STATUS_OK;
    qvl::Ref<qvl::ISimpleMap> metadata;
    QVL_FORWARD_FAILURE(container->GetMetadata(metadata.OutParam()));
    if (!metadata)
        return qvl::STATUS_OK;
    return withKey ? kit->WriteImageMetadata(path, metadata.Get(), true, false, "")
                   : kit->WriteImageMetadata(path, metadata.Get());
}

}  // namespace vk
