// The library ReelOut: the same exporter for callers that load it by name.
#include "ReelOutImpl.h"

#define REELOUT_API __attribute__((visibility("default")))

extern "C" REELOUT_API qvl::IObject* CreateObject()
{
    return static_cast<reelout::IReelOut5_2*>(reelout::CreateReelOut());
}

extern "C" REELOUT_API void GetDllVersion(int* major, int* minor)
{
    if (major != nullptr)
        *major = reelout::kReelOutMajorVersion;
    if (minor != nullptr)
        *minor = 0;
}
