/*
 * Answers questions about a movie's metadata by filling a new map through TagProbe and then
 * letting MapQuobeSettings add the stereo settings to it. HasMetadata runs that whole read and
 * reports just whether a map came back. The TagProbe folder is shared by the process and guarded
 * by a mutex, and the "Map" import has to be set before the first read.
 */
#include "QuobeTagsFactory.h"

#include "QuobeMetadataReader.h"
#include "QuobeSettings.h"

#include <TagProbeClient.h>
#include <qvl/platform/Platform.h>

#include <vk/MetadataQueries.h>

namespace QuobeTags {

namespace {

std::mutex s_folderLock;
std::string s_folder;

// TagProbe as one read uses it: loaded, asked and unloaded again.
using QuobeTagProbeWrapper = TagProbe::CTagProbeClient;

}  // namespace

std::string CQuobeTagsFactory::LibraryFolder()
{
    std::lock_guard<std::mutex> guard(s_folderLock);
    // Setting an empty folder brings back the default, the folder of the running program.
    return s_folder.empty() ? qvl::platform::FolderOf(qvl::platform::ExecutablePath()) : s_folder;
}

void CQuobeTagsFactory::SetLibraryFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(s_folderLock);
    s_folder = folder;
}

int CQuobeTagsFactory::QueryInterface(const char* id, void** out) { return vk::QueryMetadataProvider(this, id, out); }

int CQuobeTagsFactory::CreateReader(const char* moviePath, vk::IMetadataReader1** out)
{
    return vk::CreateMetadataObject<CQuobeMetadataReader>(moviePath, out);
}

int CQuobeTagsFactory::CreateWriter(const char*, vk::IMetadataWriter3**) { return qvl::STATUS_NOT_IMPLEMENTED; }

int CQuobeTagsFactory::HasMetadata(const char* moviePath, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<qvl::ISimpleMap> map;
    QVL_FORWARD_FAILURE(ReadQuobeMetadata(moviePath, map.OutParam()));
    *out = static_cast<bool>(map);
    return 0;
}

int ReadQuobeMetadata(const char* path, qvl::ISimpleMap** out)
{
    *out = nullptr;
    QVL_CHECK_PRECOND(path != nullptr);
    qvl::Ref<qvl::IFactory> maps = CQuobeTagsFactory::Maps();
    QVL_RETURN_EPOINTER_IF_NULL(maps.Get());
    qvl::Ref<qvl::IObject> object;
    maps->CreateObject(object.OutParam());
    qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL(map.Get());
    {
        // TagProbe is loaded for this read alone.
        QuobeTagProbeWrapper probe(CQuobeTagsFactory::LibraryFolder());
        // A negative result leaves *out null and still returns 0, so HasMetadata answers false
        // instead of passing on an error. The block unloads TagProbe before the mapping starts.
        if (probe.ParseInto(path, map.Get(), "Quobe/1.0") < 0)
            return 0;
    }
    QVL_FORWARD_FAILURE(MapQuobeSettings(map.Get()));
    *out = map.Detach();
    return 0;
}

}  // namespace QuobeTags
