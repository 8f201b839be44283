// The mesh reducer library as the analysis sees it: MakeStation hands out a
// station, the station hands out the reducer by identifier. Both are tables of
// operations whose positions are fixed, so the unused places are kept.
//
// The library ships as libPelluxReducer.so beside the program, with its
// companion libsad.so, which it needs beside itself; both are copied into a
// folder of their own and loaded from there by absolute path only.
#pragma once

#include <cstdint>

namespace pellux {

// A 16-byte identifier in the usual GUID layout; compared as 16 bytes.
struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// The version of the companion library that this reducer works with.
constexpr int kCompanionVersion = 1;

// {CDD2F6BA-A0E6-4954-A05F-D045C8F5BE4F}
constexpr Guid kReducerId = {0xCDD2F6BA, 0xA0E6, 0x4954, {0xA0, 0x5F, 0xD0, 0x45, 0xC8, 0xF5, 0xBE, 0x4F}};

// Called by the reducer now and then while it works; it is given nothing.
using ProgressCallback = void (*)();

class IReducerStation {
public:
    virtual int Retain() = 0;
    virtual void Release() = 0;
    virtual void Reserved3() = 0;
    // True for a known identifier: a new object, held once for the caller, is stored in *out.
    virtual bool Query(const Guid* iid, void** out) = 0;

protected:
    ~IReducerStation() = default;
};

// Every operation that returns int returns 0 on success.
class ISimplygon {
public:
    virtual int Retain() = 0;
    virtual void Release() = 0;
    virtual void Reserved3() = 0;
    virtual void Reserved4() = 0;
    virtual void Reserved5() = 0;
    virtual void Reserved6() = 0;
    virtual void Reserved7() = 0;
    virtual void Reserved8() = 0;
    // The mesh to reduce: 3 coordinates per vertex, 3 vertex indices per triangle.
    virtual int CreateObject(int vertexCount, int triangleCount, const double* coordinates,
                             const unsigned* indices) = 0;
    virtual int GetReducedTriangleCount() = 0;
    virtual int GetReducedVertexCount() = 0;
    virtual void GetReducedVertices(double* out) = 0;
    virtual void GetReducedIndices(unsigned* out) = 0;
    // `mode` and `weight` are accepted for the callers' sake; the callback may be null.
    virtual int ReducerInitialize(int mode, double weight, ProgressCallback progress) = 0;
    // Collapses edges while the surface stays within `accuracy` (in the mesh's
    // units) of the given one. A positive finite accuracy is required.
    virtual int Reduce(int method, int flags, double accuracy) = 0;

protected:
    ~ISimplygon() = default;
};

using MakeStationFunction = IReducerStation* (*)();

}  // namespace pellux
