// Loading of movies, frame files and image sets. Until the loading code is
// built in, every load reports that it is not implemented.
#include "VideoDataLoader.h"

namespace vk {

int CVideoDataLoader::LoadData(const char* path, IData** out)
{
    (void)path;
    (void)out;
    return qvl::STATUS_NOT_IMPLEMENTED;
}

int CVideoDataLoader::LoadDataWithOptions(const char* path, qvl::IObject* options, IData** out)
{
    (void)path;
    (void)options;
    (void)out;
    return qvl::STATUS_NOT_IMPLEMENTED;
}

int CVideoDataLoader::LoadMultiData(qvl::ICollection* paths, IData** out)
{
    (void)paths;
    (void)out;
    return qvl::STATUS_NOT_IMPLEMENTED;
}

}  // namespace vk
