// Opening an FLM file by its path. Kept apart from the record parser, which
// builds on its own over any open handle (the fuzzer feeds it memory files).
#include "FLMReader.h"

#include <qvl/utils/FileSystem.h>

namespace flmreadwrite {

std::unique_ptr<FLMReader> FLMReader::Open(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // A FIFO or a device named like an FLM file would block or never end.
    return FromHandle(FileSystem::OpenRegularFile(path));
}

}  // namespace flmreadwrite
