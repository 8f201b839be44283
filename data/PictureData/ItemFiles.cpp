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

namespace {

// Installs a map that a read gave; the read's status.
int InstallMetadata(int status, qvl::ISimpleMap* metadata, IData* data)
{
    qvl::Ref<IMetadataContainer> container = qvl::QueryRef<IMetadataContainer>(data);
    if (status >= 0 && metadata != nullptr && container)
        container->SetMetadata(metadata);
    return status;
}

// The item's map to write into path; null, with 0, when there is none to
// write. A bitmap file has no place for metadata: writing it there can only
// fail, and every picture saved as bmp would be reported as not saved.
int MetadataToWrite(const char* path, IData* data, qvl::Ref<qvl::ISimpleMap>* out)
{
    qvl::Ref<IMetadataContainer> container = qvl::QueryRef<IMetadataContainer>(data);
    if (!container || IsBitmapPath(path))
        return qvl::STATUS_OK;
    return container->GetMetadata(out->OutParam());
}

}  // namespace

int ReadItemMetadata(PictureKit::IPictureKit1* kit, const char* path, IData* data, const char* key)
{
    qvl::Ref<qvl::ISimpleMap> metadata;
    const int status = kit->ReadImageMetadata(path, metadata.OutParam(), key);
    return InstallMetadata(status, metadata.Get(), data);
}

int ReadItemMetadata(PictureKit::IPictureKit* kit, const char* path, IData* data)
{
    qvl::Ref<qvl::ISimpleMap> metadata;
    const int status = kit->ReadImageMetadata(path, metadata.OutParam());
    return InstallMetadata(status, metadata.Get(), data);
}

int WriteItemMetadata(PictureKit::IPictureKit1* kit, const char* path, IData* data, bool compressed, bool encrypted,
                      const char* key)
{
    qvl::Ref<qvl::ISimpleMap> metadata;
    const int found = MetadataToWrite(path, data, &metadata);
    if (found < 0 || !metadata)
        return found;
    return kit->WriteImageMetadata(path, metadata.Get(), compressed, encrypted, key);
}

int WriteItemMetadata(PictureKit::IPictureKit* kit, const char* path, IData* data)
{
    qvl::Ref<qvl::ISimpleMap> metadata;
    const int found = MetadataToWrite(path, data, &metadata);
    if (found < 0 || !metadata)
        return found;
    return kit->WriteImageMetadata(path, metadata.Get());
}

}  // namespace vk
