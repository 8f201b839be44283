// The station of the surface library and its three exported entry points.
//
// The library ships as libsurface.so. A caller loads it by that name, looks up
// MakeStation, and asks the station for objects by identifier:
//
//   void* object = nullptr;
//   if (station->Query(&kSurfaceDistanceId, &object) && object)
//     auto* distance = static_cast<ISurfaceDistance64*>(object);
#pragma once

#include "ISurfaceDistance.h"
#include "SurfaceApi.h"

#include <cstdint>

// A 16-byte identifier in the usual GUID layout; compared as 16 bytes.
struct SurfaceGuid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// The distance object (ISurfaceDistance64); the identifier the cavity analysis uses.
constexpr SurfaceGuid kSurfaceDistanceId = {
    0xD55962A8, 0x68BD, 0x4BB6, {0x9D, 0x2F, 0x52, 0x36, 0x9B, 0x51, 0xBC, 0x95}};
// Two older names of the same distance object.
constexpr SurfaceGuid kSurfaceDistanceIdB = {
    0xDAF22AE9, 0x251B, 0x4D49, {0x84, 0x2F, 0xDA, 0x51, 0x34, 0x81, 0x33, 0x52}};
constexpr SurfaceGuid kSurfaceDistanceIdC = {
    0xD00C2676, 0xDF43, 0x4302, {0xB6, 0x1D, 0x8C, 0x52, 0xDD, 0x26, 0xD1, 0xD0}};
// The debugger (ISurfaceDebuggerSSE).
constexpr SurfaceGuid kSurfaceDebuggerId = {
    0x5FEB3BA2, 0x67F0, 0x4890, {0x8C, 0xEF, 0x19, 0x84, 0x09, 0x17, 0x79, 0x35}};

class ICommonStation {
public:
    virtual int AddRef() = 0;
    virtual void Release() = 0;
    // True for a known identifier: a new object (owned by the caller, null when it could
    // not be allocated) is stored in *out. False for any other identifier; *out is untouched.
    virtual bool Query(const SurfaceGuid* iid, void** out) = 0;

protected:
    ~ICommonStation() = default;
};

class ISSEStation : public ICommonStation {
protected:
    ~ISSEStation() = default;
};

class ISurfaceDebugger {
public:
    virtual int AddRef() = 0;
    // Writes "ErrDist Min type 1 Dist <last distance>  Base <reference> Delta <difference>"
    // into buffer, which must hold at least 77 bytes. False when distance is not an
    // object of this library.
    virtual bool FormatError(char* buffer, int unused1, const double* reference, int unused2,
                             ISurfaceDistance64* distance) = 0;
    virtual bool Reserved2() = 0;
    virtual bool Reserved3() = 0;
    virtual void Release() = 0;

protected:
    ~ISurfaceDebugger() = default;
};

class ISurfaceDebuggerSSE : public ISurfaceDebugger {
protected:
    ~ISurfaceDebuggerSSE() = default;
};

// A new station, or null when it cannot be allocated.
SURFACE_API ISSEStation* MakeStation();
// Self-test: builds a grid over the polyhedron file at path, samples 8000 distances and
// writes a timing report to the library's report file (SURFACE_SELFTEST_REPORT at build
// time, relative to the library's folder). Always returns 0.0.
SURFACE_API double LoadFromFile(const char* path);
SURFACE_API void Version025Vardo();

using MakeStationFunction = ISSEStation* (*)();
