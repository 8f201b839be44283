/*
 * Hands out readers and writers for a movie's subtitle side file, or for a side file named
 * directly. The calls that take a movie path derive the name with SideFilePathOf and pass it to
 * their ForFile counterparts. HasMetadata derives the name in the same way, so it looks for the
 * very file that a reader would open.
 */
#include "CaptionTagsFactory.h"

#include "SideFile.h"
#include "SrtMetadataReader.h"
#include "SrtMetadataWriter.h"

#include <sys/stat.h>

#include <vk/MetadataQueries.h>

namespace CaptionTags {

int CCaptionTagsFactory::QueryInterface(const char* id, void** out)
{
    // Each id is paired with the base whose pointer the caller gets, since the bases of this class
    // lie at different addresses. Both base object ids go through IMetadataFactory1.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<vk::IMetadataFactory1>(vk::IMetadataFactory1::IID(), this),
         qvl::QueryPart<vk::IMetadataFactory1>(vk::IMetadataFactory::IID(), this),
         qvl::QueryPart<vk::IMetadataFactoryDirectExternal>(vk::IMetadataFactoryDirectExternal::IID(), this),
         qvl::QueryPart<vk::IMetadataFactory1>(qvl::IObject::IID(), this),
         qvl::QueryPart<vk::IMetadataFactory1>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CCaptionTagsFactory::CreateReader(const char* moviePath, vk::IMetadataReader1** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(moviePath);
    return CreateReaderForFile(SideFilePathOf(moviePath).c_str(), out);
}

int CCaptionTagsFactory::CreateWriter(const char* moviePath, vk::IMetadataWriter3** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(moviePath);
    return CreateWriterForFile(SideFilePathOf(moviePath).c_str(), out);
}

int CCaptionTagsFactory::HasMetadata(const char* moviePath, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    QVL_CHECK_PRECOND(moviePath != nullptr);
    // The struct is filled but not used: whether stat succeeds is the answer. A stat that fails
    // for whatever reason gives false, still with status 0.
    struct stat status;
    *out = ::stat(SideFilePathOf(moviePath).c_str(), &status) == 0;
    return 0;
}

int CCaptionTagsFactory::CreateReaderForFile(const char* sideFilePath, vk::IMetadataReader1** out)
{
    return vk::CreateMetadataObject<CSRTMetadataReaderWrapper>(sideFilePath, out);
}

int CCaptionTagsFactory::CreateWriterForFile(const char* sideFilePath, vk::IMetadataWriter3** out)
{
    return vk::CreateMetadataObject<CSRTMetadataWriterWrapper>(sideFilePath, out);
}

}  // namespace CaptionTags
