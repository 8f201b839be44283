// The recognition library as its callers see it: the station that MakeStation
// returns, the factory it answers for kRecognitionFactoryId, the recognition
// object that places a scan polyhedron onto a target polyhedron, and the
// result information object that the caller implements and the library fills.
//
// The library ships as libRecognition.so beside the program; a caller loads
// it by absolute path, looks up MakeStation and releases what it retained in
// reverse order before unloading.
#pragma once

#include <cstdint>
#include <cstring>

namespace vel {
class POLYHEDRON;
}

#define RECOGNITION_API extern "C" __attribute__((visibility("default")))

// A 16-byte identifier in the usual GUID layout; compared as 16 bytes.
struct RecognitionGuid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

constexpr RecognitionGuid kRecognitionFactoryId = {
    0x0F60710D, 0x100D, 0x465E, {0xB7, 0xFD, 0x8F, 0x0F, 0x6E, 0x1B, 0x6C, 0x42}};
// The two names of the result information object.
constexpr RecognitionGuid kResultInfoId = {
    0x2E607116, 0xDD3B, 0x4DB0, {0x98, 0xB4, 0x40, 0x25, 0x5C, 0xDB, 0x02, 0xC8}};
constexpr RecognitionGuid kResultInfoIdB = {
    0x58C399A4, 0xF0F1, 0x4051, {0xB0, 0x36, 0xE3, 0xD8, 0x70, 0x23, 0xA8, 0x3D}};

inline bool SameRecognitionGuid(const RecognitionGuid& a, const RecognitionGuid& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The placement of the scan on the target: p -> magn * R(spin) * p + trans,
// the spin a quaternion with spinT its scalar part.
struct ConformRecord {
    double spinT, spinX, spinY, spinZ;
    double transX, transY, transZ;
    double magn;
};

// Implemented by the caller; the library sets at least the first value (the
// root mean square distance of the matched points after the placement).
class IRecognitionResultInfo {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual int QueryInterface(const RecognitionGuid* iid, void** out) = 0;
    virtual void SetTransform(const double* transform) = 0;
    virtual bool GetTransform(void* out) = 0;
    virtual void SetFirstValue(double value) = 0;
    virtual bool GetFirstValue(double* out) = 0;
    virtual void SetSecondValue(double value) = 0;
    virtual bool GetSecondValue(double* out) = 0;
    virtual void SetThirdValue(double value) = 0;
    virtual bool GetThirdValue(double* out) = 0;

protected:
    virtual ~IRecognitionResultInfo() = default;
};

class IRecognitionObject {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // The records are read when Prepare runs; the caller keeps them alive until then.
    virtual void SetScanPolyhedron(const vel::POLYHEDRON* scan) = 0;
    virtual void SetTargetPolyhedron(const vel::POLYHEDRON* target) = 0;
    // The argument is reserved and must be null. False when a record is
    // missing or has no surface.
    virtual bool Prepare(void* reserved) = 0;
    // Nonzero on success.
    virtual int Recognize() = 0;
    virtual bool GetResult(ConformRecord* out, int index) = 0;
    virtual bool GetResultInfo(IRecognitionResultInfo* info, int index) = 0;

protected:
    ~IRecognitionObject() = default;
};

class IRecognitionFactory {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual IRecognitionObject* CreateRecognitionObject() = 0;

protected:
    ~IRecognitionFactory() = default;
};

class IRecognitionStation {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // 0 and a retained object in *out for a known identifier; -1 otherwise.
    virtual int Query(const RecognitionGuid* iid, void** out) = 0;

protected:
    ~IRecognitionStation() = default;
};

// The library's one export, "MakeStation": a new station, or null.
using MakeRecognitionStationFunction = IRecognitionStation* (*)();
