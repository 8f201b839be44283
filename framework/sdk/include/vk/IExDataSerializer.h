// The "exd1" extra-data container of SideDataCodec: typed values under 32-bit
// identifiers that travel beside an image. A plain interface, not a framework
// object: the library is loaded by name and the container is made by its one
// export, MakeExDataSerializer.
#pragma once

#include <cstdint>

struct IExDataSerializer {
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // 3 for the container that this header describes.
    virtual int32_t GetVersion() = 0;
    // Reads the block in place: the caller keeps it alive and unchanged until
    // TakeOwnership or Clear. False leaves the container as it was.
    virtual bool Parse(const void* block, uint32_t length) = 0;
    // A null buffer asks for the size; otherwise *length is the buffer's size.
    virtual bool Write(void* buffer, uint32_t* length) = 0;
    virtual bool SetData(uint32_t id, uint32_t type, const void* data, uint32_t size) = 0;
    virtual bool GetData(uint32_t id, uint32_t type, const void** data, uint32_t* size) = 0;
    virtual bool SetBlock16(uint32_t id, const void* block) = 0;
    virtual bool SetBlock64(uint32_t id, const void* block) = 0;
    virtual bool SetBlock24(uint32_t id, const void* block) = 0;
    virtual bool SetString(uint32_t id, const char* text) = 0;
    virtual bool SetDouble(uint32_t id, double value) = 0;
    virtual bool SetFloat(uint32_t id, float value) = 0;
    virtual bool SetIntType2(uint32_t id, int32_t value) = 0;
    virtual bool SetIntType1(uint32_t id, int32_t value) = 0;
    virtual bool SetBytes(uint32_t id, const void* data, uint32_t size) = 0;
    virtual bool GetBlock16(uint32_t id, void* out) = 0;
    virtual bool GetBlock64(uint32_t id, void* out) = 0;
    virtual bool GetBlock24(uint32_t id, void* out) = 0;
    virtual bool GetString(uint32_t id, const char** out) = 0;
    virtual bool GetDouble(uint32_t id, double* out) = 0;
    virtual bool GetFloat(uint32_t id, float* out) = 0;
    virtual bool GetIntType2(uint32_t id, int32_t* out) = 0;
    virtual bool GetIntType1(uint32_t id, int32_t* out) = 0;
    virtual bool GetBytes(uint32_t id, const void** data, uint32_t* size) = 0;
    virtual bool HasId(uint32_t id) = 0;
    virtual uint32_t GetCount() = 0;
    // Parsed entries first, then set ones, each in ascending identifier order.
    virtual uint32_t GetIdAt(uint32_t index) = 0;
    virtual uint32_t GetTypeAt(uint32_t index) = 0;
    virtual bool TakeOwnership() = 0;
    virtual bool IsExternal() = 0;
    virtual void Clear() = 0;

protected:
    ~IExDataSerializer() = default;
};

// Type codes of the values.
enum ExDataType : uint32_t {
    EXDATA_BYTES = 0,
    EXDATA_INT1 = 1,
    EXDATA_INT2 = 2,
    EXDATA_FLOAT = 3,
    EXDATA_DOUBLE = 4,
    EXDATA_STRING = 5,
    EXDATA_BLOCK24 = 6,
    EXDATA_BLOCK64 = 7,
    EXDATA_BLOCK16 = 9,
};

// Signature of the library's export, looked up by name after dlopen.
using MakeExDataSerializerFn = IExDataSerializer* (*)();
constexpr const char* kMakeExDataSerializerName = "MakeExDataSerializer";
constexpr int32_t kExDataSerializerVersion = 3;
