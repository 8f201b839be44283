// Export marker of the surface library. It exports three C entry points and nothing else:
// every other object is reached through the abstract interfaces that the station hands out.
#pragma once

#define SURFACE_API extern "C" __attribute__((visibility("default")))
