/*
 * Serves a movie path in three ways: a reader or a writer built through one shared template
 * helper, or a yes or no on whether the movie has metadata, which runs an extraction without
 * creating a reader.
 */
#include "CaptionTagsInlineFactory.h"

#include "SrtBuiltInReader.h"
#include "SrtBuiltInWriter.h"
#include "SubtitleTrack.h"

#include <vk/MetadataQueries.h>

namespace CaptionTagsInline {

int CCaptionTagsInlineFactory::QueryInterface(const char* id, void** out)
{
    return vk::QueryMetadataProvider(this, id, out);
}

int CCaptionTagsInlineFactory::CreateReader(const char* moviePath, vk::IMetadataReader1** out)
{
    return vk::CreateMetadataObject<CSRTMetadataBuiltInReaderWrapper>(moviePath, out);
}

int CCaptionTagsInlineFactory::CreateWriter(const char* moviePath, vk::IMetadataWriter3** out)
{
    return vk::CreateMetadataObject<CSRTMetadataBuiltInWriterWrapper>(moviePath, out);
}

int CCaptionTagsInlineFactory::HasMetadata(const char* moviePath, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    QVL_CHECK_PRECOND(moviePath != nullptr);
    // The track's first bytes tell: nothing is written.
    *out = CMetadataSRTBuiltInReader::ExtractInternalMetadata(moviePath, -1);
    // 0 says only that the question was answered: a movie without metadata gives false in *out,
    // not an error code.
    return 0;
}

}  // namespace CaptionTagsInline
