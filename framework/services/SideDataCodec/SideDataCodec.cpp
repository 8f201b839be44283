// The library's one export: a new, empty "exd1" container.
#include "ExDataSerializerImpl.h"

#include <new>

#define SIDEDATACODEC_API __attribute__((visibility("default")))

extern "C" SIDEDATACODEC_API IExDataSerializer* MakeExDataSerializer()
{
    return new (std::nothrow) ExDataSerializerImpl();
}
