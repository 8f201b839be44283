// The library's exports: the codec object and the version that loaders check
// before they use it.
#include "JpgSerializer.h"

#include <new>

#define JPGSERIALIZER_API __attribute__((visibility("default")))

extern "C" JPGSERIALIZER_API IJpgSerializer* MakeJpgSerializer() { return new (std::nothrow) CJpgSerializer(); }

extern "C" JPGSERIALIZER_API void GetDllVersion(int* major, int* minor)
{
    if (major != nullptr)
        *major = kJpgSerializerMajorVersion;
    if (minor != nullptr)
        *minor = 0;
}
