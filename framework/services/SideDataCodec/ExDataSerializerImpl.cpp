/*
 * Stores typed values under 32-bit ids and converts them to and from one flat "exd1" block: a
 * 16-byte header, a table of 16-byte entries, then the data. Parse checks a block and indexes its
 * entries in m_parsed, while the setters copy values into m_set; an id sits in at most one of the
 * two maps. The typed setters go through SetData and the typed getters through GetData, and Write
 * merges both maps into a new block. Parsed values are read through ParsedBase, so the caller's
 * block must stay alive and unchanged until TakeOwnership, Clear or another successful Parse.
 */
#include "ExDataSerializerImpl.h"

#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kMagic = 0x31647865;  // "exd1" read as a little-endian word
constexpr uint32_t kWrittenFormat = 1;

// Builds the word byte by byte, so p needs no alignment and the result does not depend on the
// host's byte order. The bytes 24 00 00 00 (hex) give 36.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

enum EntryField { FIELD_ID = 0, FIELD_TYPE = 1, FIELD_SIZE = 2, FIELD_OFFSET = 3 };

}  // namespace

// A new object starts with a count of 0, so its maker must call AddRef before the first Release.
// The Release that brings the count back to 0 deletes the object.
int32_t ExDataSerializerImpl::AddRef() { return ++m_refCount; }

int32_t ExDataSerializerImpl::Release()
{
    // The count is kept in a local because m_refCount may not be read once the object has deleted
    // itself.
    const int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

int32_t ExDataSerializerImpl::GetVersion() { return kExDataSerializerVersion; }

// Null until a block has been parsed, and again after Clear. m_parsed is empty in those states, so
// ParsedField is not reached with a null base.
const uint8_t* ExDataSerializerImpl::ParsedBase() const { return m_ownedInUse ? m_owned.data() : m_block; }

// entryOffset counts from the start of the block and field is a word index. For the first entry,
// at 16, FIELD_OFFSET (3) reads the word at byte 28.
uint32_t ExDataSerializerImpl::ParsedField(uint32_t entryOffset, int field) const
{
    return ReadU32(ParsedBase() + entryOffset + 4 * field);
}

bool ExDataSerializerImpl::Parse(const void* block, uint32_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    if (bytes == nullptr || length < kHeaderSize)
        return false;
    // The stored size must equal length exactly, so a block with extra bytes behind it is refused
    // too.
    if (ReadU32(bytes) != length || ReadU32(bytes + 4) != kMagic)
        return false;
    const uint64_t count = ReadU32(bytes + 8);
    // The header is as large as one entry, hence count + 1. A 36-byte block can hold one entry (32
    // bytes of header and table) but not two (48). The 64-bit product keeps a huge count from
    // wrapping round to a small number.
    if (static_cast<uint64_t>(kEntrySize) * (count + 1) > length)
        return false;

    // Everything is checked before anything changes, so a refused block
    // leaves the container exactly as it was.
    ParsedIndex parsed;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = kHeaderSize + kEntrySize * i;
        const uint32_t size = ReadU32(bytes + entry + 8);
        // Held in 64 bits so that the sum below cannot wrap: 0xFFFFFFF0 + 0x20 would be 0x10 in 32
        // bits and pass the test. Two entries may name the same bytes.
        const uint64_t offset = ReadU32(bytes + entry + 12);
        if (size == 0 || offset + size > length)
            return false;
        parsed[ReadU32(bytes + entry)] = entry;  // a later duplicate wins
    }

    // The entries of an earlier block would point into memory that no longer
    // belongs to this container: a new block replaces them all.
    for (const auto& item : parsed)
        m_set.erase(item.first);
    // Set values whose ids are not in the new block survive. Those that clash were erased just
    // above, which keeps each id in one map and lets GetCount simply add the two sizes.
    m_parsed.swap(parsed);
    m_block = bytes;
    m_length = length;
    m_owned.clear();
    m_ownedInUse = false;
    return true;
}

// Adds up in 64 bits so that Write can see a total too large for the format's 32-bit size word.
// One 4-byte value gives 16 + 16 + 4 = 36. Data shared by two parsed entries counts twice, because
// Write stores it once for each.
uint64_t ExDataSerializerImpl::TotalSize() const
{
    uint64_t total = kHeaderSize + static_cast<uint64_t>(kEntrySize) * (m_parsed.size() + m_set.size());
    for (const auto& item : m_parsed)
        total += ParsedField(item.second, FIELD_SIZE);
    for (const auto& item : m_set)
        total += item.second.data.size();
    return total;
}

// Meant to be called twice: with a null buffer it only reports the needed size in *length, then
// with a buffer it fills that many bytes. The second call reads *length as the capacity and leaves
// it unchanged, even if the buffer is larger than needed.
bool ExDataSerializerImpl::Write(void* buffer, uint32_t* length)
{
    if (length == nullptr)
        return false;
    const uint64_t total = TotalSize();
    if (total > UINT32_MAX)
        return false;
    if (buffer == nullptr) {
        *length = static_cast<uint32_t>(total);
        return true;
    }
    // Tested before the first byte is written, so a buffer that is too small stays untouched.
    if (*length < total)
        return false;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    WriteU32(out, static_cast<uint32_t>(total));
    WriteU32(out + 4, kMagic);
    WriteU32(out + 8, GetCount());
    WriteU32(out + 12, kWrittenFormat);
    uint32_t entry = kHeaderSize;
    // Data starts right behind the table: with two entries at 16 + 32 = 48. The values follow one
    // another without padding.
    uint32_t dataOffset = kHeaderSize + kEntrySize * GetCount();
    auto put = [&](uint32_t id, uint32_t type, const uint8_t* data, uint32_t size) {
        WriteU32(out + entry, id);
        WriteU32(out + entry + 4, type);
        WriteU32(out + entry + 8, size);
        WriteU32(out + entry + 12, dataOffset);
        std::memcpy(out + dataOffset, data, size);
        entry += kEntrySize;
        dataOffset += size;
    };
    for (const auto& item : m_parsed) {
        const uint32_t e = item.second;
        // Only the source offset is looked up here; put assigns a new one, so the data may move if
        // the parsed block was laid out differently.
        put(item.first, ParsedField(e, FIELD_TYPE), ParsedBase() + ParsedField(e, FIELD_OFFSET),
            ParsedField(e, FIELD_SIZE));
    }
    for (const auto& item : m_set)
        put(item.first, item.second.type, item.second.data.data(), static_cast<uint32_t>(item.second.data.size()));
    return true;
}

// Copies the value, so the caller's memory is free again on return. Dropping the parsed entry of
// the same id keeps the id in one map; the block's own bytes are not changed.
bool ExDataSerializerImpl::SetData(uint32_t id, uint32_t type, const void* data, uint32_t size)
{
    if (data == nullptr || size == 0)
        return false;
    m_parsed.erase(id);
    SetEntry& entry = m_set[id];
    entry.type = type;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    entry.data.assign(bytes, bytes + size);
    return true;
}

// Gives a pointer to the stored bytes, not a copy, and writes the outputs only on success. A
// pointer to a set value lasts until that id is set again or replaced by a parsed block, or until
// Clear. One to a parsed value taken before TakeOwnership still points into the caller's block
// afterwards.
bool ExDataSerializerImpl::GetData(uint32_t id, uint32_t type, const void** data, uint32_t* size)
{
    if (data == nullptr || size == nullptr)
        return false;
    auto set = m_set.find(id);
    if (set != m_set.end()) {
        if (set->second.type != type)
            return false;
        *data = set->second.data.data();
        *size = static_cast<uint32_t>(set->second.data.size());
        return true;
    }
    auto parsed = m_parsed.find(id);
    if (parsed == m_parsed.end() || ParsedField(parsed->second, FIELD_TYPE) != type)
        return false;
    *data = ParsedBase() + ParsedField(parsed->second, FIELD_OFFSET);
    *size = ParsedField(parsed->second, FIELD_SIZE);
    return true;
}

bool ExDataSerializerImpl::CopyValue(uint32_t id, uint32_t type, void* out, uint32_t width)
{
    if (out == nullptr)
        return false;
    const void* data = nullptr;
    uint32_t size = 0;
    if (!GetData(id, type, &data, &size) || size < width)
        return false;
    // Values in a block may start at any byte, so they are copied rather than read through a typed
    // pointer. A stored value longer than width gives its first bytes.
    std::memcpy(out, data, width);
    return true;
}

bool ExDataSerializerImpl::SetBlock16(uint32_t id, const void* block) { return SetData(id, EXDATA_BLOCK16, block, 16); }

bool ExDataSerializerImpl::SetBlock64(uint32_t id, const void* block) { return SetData(id, EXDATA_BLOCK64, block, 64); }

bool ExDataSerializerImpl::SetBlock24(uint32_t id, const void* block) { return SetData(id, EXDATA_BLOCK24, block, 24); }

bool ExDataSerializerImpl::SetString(uint32_t id, const char* text)
{
    if (text == nullptr)
        return false;
    // The terminator is stored as well: "gem" takes 4 bytes, and an empty text takes 1, which
    // SetData accepts where it would refuse a size of 0.
    return SetData(id, EXDATA_STRING, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

bool ExDataSerializerImpl::SetDouble(uint32_t id, double value)
{
    return SetData(id, EXDATA_DOUBLE, &value, sizeof value);
}

bool ExDataSerializerImpl::SetFloat(uint32_t id, float value)
{
    return SetData(id, EXDATA_FLOAT, &value, sizeof value);
}

bool ExDataSerializerImpl::SetIntType2(uint32_t id, int32_t value)
{
    return SetData(id, EXDATA_INT2, &value, sizeof value);
}

bool ExDataSerializerImpl::SetIntType1(uint32_t id, int32_t value)
{
    return SetData(id, EXDATA_INT1, &value, sizeof value);
}

bool ExDataSerializerImpl::SetBytes(uint32_t id, const void* data, uint32_t size)
{
    return SetData(id, EXDATA_BYTES, data, size);
}

bool ExDataSerializerImpl::GetBlock16(uint32_t id, void* out) { return CopyValue(id, EXDATA_BLOCK16, out, 16); }

bool ExDataSerializerImpl::GetBlock64(uint32_t id, void* out) { return CopyValue(id, EXDATA_BLOCK64, out, 64); }

bool ExDataSerializerImpl::GetBlock24(uint32_t id, void* out) { return CopyValue(id, EXDATA_BLOCK24, out, 24); }

bool ExDataSerializerImpl::GetString(uint32_t id, const char** out)
{
    if (out == nullptr)
        return false;
    const void* data = nullptr;
    uint32_t size = 0;
    if (!GetData(id, EXDATA_STRING, &data, &size))
        return false;
    // Text from an image file may lack its terminator: hand out only a text
    // that ends inside its own entry.
    if (std::memchr(data, 0, size) == nullptr)
        return false;
    *out = static_cast<const char*>(data);
    return true;
}

bool ExDataSerializerImpl::GetDouble(uint32_t id, double* out)
{
    return CopyValue(id, EXDATA_DOUBLE, out, sizeof *out);
}

bool ExDataSerializerImpl::GetFloat(uint32_t id, float* out) { return CopyValue(id, EXDATA_FLOAT, out, sizeof *out); }

bool ExDataSerializerImpl::GetIntType2(uint32_t id, int32_t* out)
{
    return CopyValue(id, EXDATA_INT2, out, sizeof *out);
}

bool ExDataSerializerImpl::GetIntType1(uint32_t id, int32_t* out)
{
    return CopyValue(id, EXDATA_INT1, out, sizeof *out);
}

bool ExDataSerializerImpl::GetBytes(uint32_t id, const void** data, uint32_t* size)
{
    return GetData(id, EXDATA_BYTES, data, size);
}

bool ExDataSerializerImpl::HasId(uint32_t id) { return m_set.count(id) != 0 || m_parsed.count(id) != 0; }

uint32_t ExDataSerializerImpl::GetCount() { return static_cast<uint32_t>(m_parsed.size() + m_set.size()); }

// Out of range gives 0 for both: the index is the caller's to keep below
// GetCount, and 0 is the answer that reads nothing.
uint32_t ExDataSerializerImpl::GetIdAt(uint32_t index)
{
    // Indexes run through the parsed entries, then the set ones, each in ascending id order, as
    // Write stores them. With two of each, index 3 is the second set entry. Setting, parsing or
    // clearing can shift the indexes.
    if (index < m_parsed.size())
        return std::next(m_parsed.begin(), index)->first;
    index -= static_cast<uint32_t>(m_parsed.size());
    if (index < m_set.size())
        return std::next(m_set.begin(), index)->first;
    return 0;
}

uint32_t ExDataSerializerImpl::GetTypeAt(uint32_t index)
{
    if (index < m_parsed.size())
        return ParsedField(std::next(m_parsed.begin(), index)->second, FIELD_TYPE);
    index -= static_cast<uint32_t>(m_parsed.size());
    if (index < m_set.size())
        return std::next(m_set.begin(), index)->second.type;
    return 0;
}

// Copies the whole block, so the entry offsets in m_parsed stay right and only the base changes.
// Fails if no block was parsed, even when there are set values, as those are already the
// container's own.
bool ExDataSerializerImpl::TakeOwnership()
{
    if (ParsedBase() == nullptr)
        return false;
    if (m_ownedInUse)
        return true;  // already independent of the caller's memory
    m_owned.assign(m_block, m_block + m_length);
    m_ownedInUse = true;
    return true;
}

// Tells only that no own copy is in use, so it is also true for an empty container.
bool ExDataSerializerImpl::IsExternal() { return !m_ownedInUse; }

// Drops the parsed and set values but not the references: m_refCount stays, and the object can be
// used again.
void ExDataSerializerImpl::Clear()
{
    m_block = nullptr;
    m_length = 0;
    m_parsed.clear();
    m_set.clear();
    m_owned.clear();
    m_ownedInUse = false;
}
