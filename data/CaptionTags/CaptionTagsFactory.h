// The side-file metadata provider: readers and writers of the subtitle side
// file beside a movie, or of a side file that the caller names.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>
#include <qvl/interfaces/IString.h>
#include <vk/IMetadataFactory.h>

namespace CaptionTags {

class CCaptionTagsFactory : public vk::IMetadataFactory1,
                            public vk::IMetadataFactoryDirectExternal,
                            public qvl::IImportsContainer,
                            public qvl::ObjectImpl,
                            public qvl::Singleton<CCaptionTagsFactory, vk::IMetadataFactory1>,
                            public qvl::ImportsContainerImpl<CCaptionTagsFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CCaptionTagsFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CCaptionTagsFactory)
    int QueryInterface(const char* id, void** out) override;

    int CreateReader(const char* moviePath, vk::IMetadataReader1** out) override;
    int CreateWriter(const char* moviePath, vk::IMetadataWriter3** out) override;
    int HasMetadata(const char* moviePath, bool* out) override;
    int CreateReaderForFile(const char* sideFilePath, vk::IMetadataReader1** out) override;
    int CreateWriterForFile(const char* sideFilePath, vk::IMetadataWriter3** out) override;

    // The imports, looked up at each use.
    static qvl::Ref<qvl::IFactory> Maps() { return GetImport<qvl::IFactory>("Map"); }
    static qvl::Ref<qvl::ISerializerFactory> Serializers() { return GetImport<qvl::ISerializerFactory>("Serializer"); }
    static qvl::Ref<qvl::IStringFactory> Strings() { return GetImport<qvl::IStringFactory>("String"); }
};

}  // namespace CaptionTags
