// The JPEG codec library JpgSerializer: a plain shared library, loaded by
// absolute path from the program's folder, whose one object decodes and
// encodes JPEG pictures and carries an extra-data block inside them.
#pragma once

#include <cstdint>

struct IJpgSerializer {
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // kJpgSerializerMajorVersion for the object that this header describes.
    virtual int32_t GetVersion() = 0;

    // Decodes the complete bytes of a JPEG file; the bytes are not kept.
    virtual bool LoadFromMemory(const void* bytes, uint32_t size) = 0;
    // bytesPerPixel is 1 for grey pictures and 3 for colour ones.
    virtual bool GetImageInfo(int* width, int* height, int* bytesPerPixel) = 0;
    // Height packed rows of width x bytesPerPixel bytes, top row first,
    // colour in red, green, blue order.
    virtual bool GetPixels(uint8_t* buffer) = 0;
    // The extra-data block of the decoded picture, owned by this object and
    // valid until its next load or its destruction; false when it has none.
    virtual bool GetExData(const void** data, uint32_t* size) = 0;

    // The picture to encode: packed rows, top row first, 1 (grey) or 3 (red,
    // green, blue) bytes per pixel. The pixels are copied.
    virtual bool SetImage(int width, int height, int bytesPerPixel, const void* pixels) = 0;
    // The extra-data block to embed in the next encodings; null clears it.
    virtual bool SetExData(const void* data, uint32_t size) = 0;
    // 1 to 100.
    virtual bool SetQuality(int quality) = 0;
    // *size: in, the buffer's capacity; out, the encoded length. The data
    // begin with the start-of-image marker and an 18-byte JFIF APP0 segment.
    // A buffer too small gives false and the needed length in *size.
    virtual bool SaveToMemory(void* buffer, uint32_t* size) = 0;

protected:
    ~IJpgSerializer() = default;
};

using MakeJpgSerializerFn = IJpgSerializer* (*)();
using GetJpgSerializerVersionFn = void (*)(int* major, int* minor);
constexpr const char* kJpgSerializerLibraryName = "libJpgSerializer.so";
constexpr const char* kMakeJpgSerializerName = "MakeJpgSerializer";
constexpr const char* kGetJpgSerializerVersionName = "GetDllVersion";
constexpr int kJpgSerializerMajorVersion = 1;
