#include "CaptionTagsInlineFactory.h"

#include "SrtBuiltInReader.h"
#include "SrtBuiltInWriter.h"
#include "SubtitleTrack.h"

#include <new>

namespace CaptionTagsInline {

int CCaptionTagsInlineFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IMetadataFactory1>(vk::IMetadataFactory1::IID(), this),
                                qvl::QueryPart<vk::IMetadataFactory1>(vk::IMetadataFactory::IID(), this),
                                qvl::QueryPart<vk::IMetadataFactory1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IMetadataFactory1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CCaptionTagsInlineFactory::CreateReader(const char* moviePath, vk::IMetadataReader1** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_EPOINTER_IF_NULL(moviePath);
    auto* reader = new (std::nothrow) CSRTMetadataBuiltInReaderWrapper(moviePath);
    QVL_RETURN_EPOINTER_IF_NULL(reader);
    *out = qvl::Ref<vk::IMetadataReader1>(reader).Detach();
    return 0;
}

int CCaptionTagsInlineFactory::CreateWriter(const char* moviePath, vk::IMetadataWriter3** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_RETURN_EPOINTER_IF_NULL(moviePath);
    auto* writer = new (std::nothrow) CSRTMetadataBuiltInWriterWrapper(moviePath);
    QVL_RETURN_EPOINTER_IF_NULL(writer);
    *out = qvl::Ref<vk::IMetadataWriter3>(writer).Detach();
    return 0;
}

int CCaptionTagsInlineFactory::HasMetadata(const char* moviePath, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    QVL_CHECK_PRECOND(moviePath != nullptr);
    *out = false;
    PrivateFolder folder;
    if (!folder.IsValid()) {
        QVL_LOG_ERROR(CCaptionTagsInlineFactory) << "No temporary folder for the subtitle track";
        return 0;
    }
    std::string command;
    *out = ExtractSubtitleTrack(moviePath, folder.Path() + "/track.srt", &command);
    QVL_LOG_DEBUG(CCaptionTagsInlineFactory) << "Extract subtitles with command line: " << command;
    return 0;
}

}  // namespace CaptionTagsInline
