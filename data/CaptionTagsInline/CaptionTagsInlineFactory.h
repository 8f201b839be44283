// The subtitle-track metadata provider: the movie's metadata kept as a
// subtitle track inside the movie, in the side-file format of CaptionTags,
// extracted and packed by the ffmpeg program.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IString.h>
#include <vk/IMetadataFactory.h>

namespace CaptionTagsInline {

class CCaptionTagsInlineFactory : public vk::IMetadataFactory1,
                                  public qvl::IImportsContainer,
                                  public qvl::ObjectImpl,
                                  public qvl::Singleton<CCaptionTagsInlineFactory, vk::IMetadataFactory1>,
                                  public qvl::ImportsContainerImpl<CCaptionTagsInlineFactory> {
public:
    QVL_IMPLEMENT_OBJECT(CCaptionTagsInlineFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CCaptionTagsInlineFactory)
    QVL_CLASS_ID("com.velquor.vk.SRTBuiltInMetadataPlugin/1.0")
    int QueryInterface(const char* id, void** out) override;

    int CreateReader(const char* moviePath, vk::IMetadataReader1** out) override;
    int CreateWriter(const char* moviePath, vk::IMetadataWriter3** out) override;
    // Runs one extraction; nothing stays behind.
    int HasMetadata(const char* moviePath, bool* out) override;

    static qvl::Ref<vk::IMetadataFactoryDirectExternal> SideFiles()
    {
        return GetImport<vk::IMetadataFactoryDirectExternal>("SRTMetadata");
    }
    static qvl::Ref<vk::IMetadataFactory1> Quobe() { return GetImport<vk::IMetadataFactory1>("QuobeMetadata"); }
    static qvl::Ref<qvl::IFactory> Maps() { return GetImport<qvl::IFactory>("Map"); }
};

}  // namespace CaptionTagsInline
