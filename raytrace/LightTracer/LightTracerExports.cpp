// The library's exported functions and its interface factory.
#include "LightTracerApi.h"
#include "InterfaceFactory.h"

#include <mutex>

#define LIGHTTRACER_API __attribute__((visibility("default")))

namespace {

// Guards the g_factory pointer itself; calls made on the factory afterwards run outside this lock.
std::mutex g_factoryMutex;
IImmersionInterfaceFactory* g_factory = nullptr;

}  // namespace

extern "C" {

LIGHTTRACER_API void GetImmersionRenderDllVersion(int* major, int* minor)
{
    if (!major || !minor)
        return;
    *major = 3;
    *minor = 2;
}

LIGHTTRACER_API LibraryCompatibility CheckImmersionLibraryCompatibility() { return kLibraryCompatible; }

LIGHTTRACER_API IImmersionInterfaceFactory* GetImmersionInterfaceFactory()
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    if (!g_factory) {
        g_factory = CreateInterfaceFactory();
        // A new object starts at count 0, so this is the library's own reference. Callers get the
        // pointer with no reference added for them.
        g_factory->AddRef();
    }
    return g_factory;
}

LIGHTTRACER_API void Deinitialize()
{
    IImmersionInterfaceFactory* factory = nullptr;
    {
        // The pointer is detached under the lock but released after it, so a factory destructor
        // never runs while the mutex is held. A later GetImmersionInterfaceFactory then creates a
        // new factory.
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
        g_factory = nullptr;
    }
    if (factory)
        factory->Release();
}

LIGHTTRACER_API void OptixMemoryLeaksTest() {}
}
