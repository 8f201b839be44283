// The "exd1" container behind IExDataSerializer. Parsed values are read in
// place from the caller's block (or from the container's own copy after
// TakeOwnership); set values live in the container.
#pragma once

#include <vk/IExDataSerializer.h>

#include <cstdint>
#include <map>
#include <vector>

class ExDataSerializerImpl : public IExDataSerializer {
public:
    ExDataSerializerImpl() = default;
    virtual ~ExDataSerializerImpl() = default;

    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetVersion() override;
    bool Parse(const void* block, uint32_t length) override;
    bool Write(void* buffer, uint32_t* length) override;
    bool SetData(uint32_t id, uint32_t type, const void* data, uint32_t size) override;
    bool GetData(uint32_t id, uint32_t type, const void** data, uint32_t* size) override;
    bool SetBlock16(uint32_t id, const void* block) override;
    bool SetBlock64(uint32_t id, const void* block) override;
    bool SetBlock24(uint32_t id, const void* block) override;
    bool SetString(uint32_t id, const char* text) override;
    bool SetDouble(uint32_t id, double value) override;
    bool SetFloat(uint32_t id, float value) override;
    bool SetIntType2(uint32_t id, int32_t value) override;
    bool SetIntType1(uint32_t id, int32_t value) override;
    bool SetBytes(uint32_t id, const void* data, uint32_t size) override;
    bool GetBlock16(uint32_t id, void* out) override;
    bool GetBlock64(uint32_t id, void* out) override;
    bool GetBlock24(uint32_t id, void* out) override;
    bool GetString(uint32_t id, const char** out) override;
    bool GetDouble(uint32_t id, double* out) override;
    bool GetFloat(uint32_t id, float* out) override;
    bool GetIntType2(uint32_t id, int32_t* out) override;
    bool GetIntType1(uint32_t id, int32_t* out) override;
    bool GetBytes(uint32_t id, const void** data, uint32_t* size) override;
    bool HasId(uint32_t id) override;
    uint32_t GetCount() override;
    uint32_t GetIdAt(uint32_t index) override;
    uint32_t GetTypeAt(uint32_t index) override;
    bool TakeOwnership() override;
    bool IsExternal() override;
    void Clear() override;

private:
    // A parsed entry: the offset of its 16-byte table entry in the block.
    using ParsedIndex = std::map<uint32_t, uint32_t>;
    struct SetEntry {
        uint32_t type;
        std::vector<uint8_t> data;
    };

    const uint8_t* ParsedBase() const;
    uint32_t ParsedField(uint32_t entryOffset, int field) const;
    // Copies exactly `width` bytes of a value of `type`; refuses a value
    // whose stored size is smaller, so a short entry is never over-read.
    bool CopyValue(uint32_t id, uint32_t type, void* out, uint32_t width);
    uint64_t TotalSize() const;

    int32_t m_refCount = 0;
    const uint8_t* m_block = nullptr;
    uint32_t m_length = 0;
    ParsedIndex m_parsed;
    std::map<uint32_t, SetEntry> m_set;
    std::vector<uint8_t> m_owned;
    bool m_ownedInUse = false;
};
