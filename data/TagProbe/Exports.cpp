// The library's own entry points: its version, checked by every caller
// before anything else, and the parser factory.
#include "TagProbeImpl.h"

#include <new>

extern "C" {

__attribute__((visibility("default"))) void GetDllVersion(int* major, int* minor)
{
    if (major != nullptr)
        *major = TagProbe::kLibraryMajorVersion;
    if (minor != nullptr)
        *minor = TagProbe::kLibraryMinorVersion;
}

// The object comes with no reference: the caller's first AddRef takes it.
__attribute__((visibility("default"))) qvl::IObjectBase* CreateObject()
{
    auto* parser = new (std::nothrow) TagProbe::CTagProbeImpl();
    return parser != nullptr ? static_cast<TagProbe::ITagProbe2*>(parser) : nullptr;
}
}
