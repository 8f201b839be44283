#include <FileHeaders/PictureHeader.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fileheaders {

namespace {

// Bytes read forward in blocks, with jumps over what is not read.
class ForwardReader {
public:
    explicit ForwardReader(ByteSource& source) : m_source(source) {}
    uint64_t At() const { return m_at; }
    bool Byte(unsigned* out)
    {
        if (m_next == m_end) {
            Fill();
            if (m_end == 0)
                return false;
        }
        *out = m_block[m_next++];
        ++m_at;
        return true;
    }
    // To the next byte of `value`, which stays to be read; false at the end.
    bool SkipTo(unsigned char value)
    {
        for (;;) {
            if (m_next == m_end) {
                Fill();
                if (m_end == 0)
                    return false;
            }
            const auto* hit = static_cast<const unsigned char*>(std::memchr(m_block + m_next, value, m_end - m_next));
            const uint64_t passed = hit != nullptr ? uint64_t(hit - (m_block + m_next)) : m_end - m_next;
            m_next += passed;
            m_at += passed;
            if (hit != nullptr)
                return true;
        }
    }
    void Skip(uint64_t bytes)
    {
        const uint64_t buffered = m_end - m_next;
        if (bytes <= buffered) {
            m_next += bytes;
        } else {
            m_next = m_end = 0;
            m_want = kSmallBlock;
        }
        m_at += bytes;
    }

private:
    // The next block: small after a jump, as a segment's length comes next,
    // and larger while the bytes are read one after the other.
    void Fill()
    {
        m_end = m_source.ReadAt(m_at, m_block, m_want);
        m_next = 0;
        m_want = std::min<uint64_t>(m_want * 2, sizeof m_block);
    }

    static constexpr uint64_t kSmallBlock = 4096;
    ByteSource& m_source;
    unsigned char m_block[1 << 16];
    uint64_t m_want = kSmallBlock;
    uint64_t m_next = 0;
    uint64_t m_end = 0;
    uint64_t m_at = 0;
};

uint64_t BigEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// How the JPEG library takes a marker met before any frame header.
enum class MarkerRole {
    Alone,    // no length follows: TEM and the restart markers
    Segment,  // passed over by its length: APPn, COM, DNL
    Tables,   // read by its contents, which must fill its length: DHT, DAC, DQT, DRI
    Frame,    // a frame header: SOFn
    Stop,     // the image ends (EOI) or its first scan begins (SOS) before any
              // frame, or a marker that the library refuses: a second SOI, JPG,
              // DHP, EXP, JPGn and every reserved code
};

MarkerRole RoleOf(unsigned marker)
{
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        return MarkerRole::Alone;
    if (marker == 0xC4 || marker == 0xCC || marker == 0xDB || marker == 0xDD)
        return MarkerRole::Tables;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC8)
        return MarkerRole::Frame;
    if (marker == 0xDC || (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)
        return MarkerRole::Segment;
    return MarkerRole::Stop;
}

unsigned DLL_CALLCONV ReadStream(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* stream = static_cast<ImageLibraryStream*>(handle);
    if (size == 0)
        return 0;
    const uint64_t got = stream->source->ReadAt(stream->at, buffer, uint64_t(size) * count);
    stream->at += got;
    return unsigned(got / size);
}

unsigned DLL_CALLCONV WriteNothing(void*, unsigned, unsigned, fi_handle) { return 0; }

int DLL_CALLCONV SeekStream(fi_handle handle, long offset, int origin)
{
    auto* stream = static_cast<ImageLibraryStream*>(handle);
    const int64_t base = origin == SEEK_CUR   ? int64_t(stream->at)
                         : origin == SEEK_END ? int64_t(stream->source->Size())
                                              : 0;
    if (base + offset < 0)
        return -1;
    stream->at = uint64_t(base + offset);
    return 0;
}

long DLL_CALLCONV TellStream(fi_handle handle) { return long(static_cast<ImageLibraryStream*>(handle)->at); }

uint64_t Unsigned(const unsigned char* bytes, unsigned count, bool bigEndian)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i)
        value = value << 8 | bytes[bigEndian ? i : count - 1 - i];
    return value;
}

std::string Bytes(uint64_t value, unsigned count, bool bigEndian)
{
    std::string bytes(count, '\0');
    for (unsigned i = 0; i < count; ++i)
        bytes[bigEndian ? count - 1 - i : i] = char(value >> (8 * i));
    return bytes;
}

// The tags of the first directory that name thumbnails.
constexpr unsigned kSubDirectories = 330;
constexpr unsigned kPhotoshop = 34377;
constexpr unsigned kExifDirectory = 34665;

bool Advertised(FREE_IMAGE_FORMAT format)
{
    return format == FIF_JPEG || format == FIF_TIFF || format == FIF_PNG || format == FIF_BMP || format == FIF_RAW;
}

}  // namespace

HeaderRead ReadJpegFrame(ByteSource& source, PictureSize* out)
{
    ForwardReader reader(source);
    const uint64_t size = source.Size();
    unsigned first = 0, second = 0;
    if (size < 4 || !reader.Byte(&first) || !reader.Byte(&second))
        return Unsized(source);
    if (first != 0xFF || second != 0xD8)
        return HeaderRead::NoSize;
    for (;;) {
        unsigned byte = 0;
        // As the JPEG library does, bytes before a marker are skipped, and
        // so are fill bytes; FF 00 is a stuffed zero, no marker, and the
        // search goes on after it.
        if (!reader.SkipTo(0xFF) || !reader.Byte(&byte))
            return Unsized(source);
        while (byte == 0xFF)
            if (!reader.Byte(&byte))
                return Unsized(source);
        if (byte == 0x00)
            continue;
        const MarkerRole role = RoleOf(byte);
        if (role == MarkerRole::Alone)
            continue;
        if (role == MarkerRole::Stop)
            return HeaderRead::NoSize;
        unsigned char head[8];
        const uint64_t at = reader.At();
        if (at + 2 > size)
            return HeaderRead::NoSize;
        for (int i = 0; i < 2; ++i) {
            unsigned b = 0;
            if (!reader.Byte(&b))
                return Unsized(source);
            head[i] = static_cast<unsigned char>(b);
        }
        const uint64_t length = BigEndian(head, 2);
        // A length that does not even cover its own two bytes: the library
        // passes over nothing more of a segment, and refuses tables and
        // frames.
        if (length < 2 && role != MarkerRole::Segment)
            return HeaderRead::NoSize;
        if (at + std::max<uint64_t>(length, 2) > size)
            return HeaderRead::NoSize;
        if (role != MarkerRole::Frame) {
            if (length > 2)
                reader.Skip(length - 2);
            continue;
        }
        if (length < 8)
            return HeaderRead::NoSize;
        for (int i = 2; i < 8; ++i) {
            unsigned b = 0;
            if (!reader.Byte(&b))
                return Unsized(source);
            head[i] = static_cast<unsigned char>(b);
        }
        out->height = BigEndian(head + 3, 2);
        out->width = BigEndian(head + 5, 2);
        out->components = head[7];
        out->bitsPerSample = head[2];
        return HeaderRead::Sized;
    }
}

TiffWithoutThumbnails::TiffWithoutThumbnails(ByteSource& source) : m_source(source)
{
    unsigned char head[16];
    if (source.ReadAt(0, head, sizeof head) < 8 || head[0] != head[1] || (head[0] != 'I' && head[0] != 'M'))
        return;
    const bool bigEndian = head[0] == 'M';
    const uint64_t version = Unsigned(head + 2, 2, bigEndian);
    const bool bigTiff = version == 43;
    if (version != 42 && !bigTiff)
        return;
    const uint64_t directory = bigTiff ? Unsigned(head + 8, 8, bigEndian) : Unsigned(head + 4, 4, bigEndian);
    const unsigned countBytes = bigTiff ? 8 : 2, entryBytes = bigTiff ? 20 : 12, valueBytes = bigTiff ? 8 : 4;
    unsigned char countField[8];
    if (source.ReadAt(directory, countField, countBytes) != countBytes)
        return;
    // No directory of the TIFF library holds more entries; it refuses one
    // that claims more.
    const uint64_t entries = Unsigned(countField, countBytes, bigEndian);
    if (entries == 0 || entries > 65535)
        return;
    std::string table(size_t(entries * entryBytes + valueBytes), '\0');
    const uint64_t tableAt = directory + countBytes;
    if (source.ReadAt(tableAt, table.data(), table.size()) != table.size())
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(table.data());
    const auto tagOf = [&](uint64_t i) { return unsigned(Unsigned(bytes + i * entryBytes, 2, bigEndian)); };
    std::vector<unsigned> tags(static_cast<size_t>(entries));
    for (uint64_t i = 0; i < entries; ++i)
        tags[size_t(i)] = tagOf(i);
    std::vector<unsigned> sorted = tags;
    std::sort(sorted.begin(), sorted.end());
    const auto holds = [&sorted](unsigned tag) { return std::binary_search(sorted.begin(), sorted.end(), tag); };
    for (uint64_t i = 0; i < entries; ++i) {
        const unsigned tag = tags[size_t(i)];
        if (tag != kSubDirectories && tag != kPhotoshop)
            continue;
        // One up is a tag that neither library knows, in the order of the
        // tags, unless the directory holds that one too: then the entry
        // keeps its tag and holds no values.
        const uint64_t entryAt = tableAt + i * entryBytes;
        if (!holds(tag + 1) && (i + 1 == entries || tags[size_t(i + 1)] > tag + 1))
            m_patches.push_back({entryAt, Bytes(tag + 1, 2, bigEndian)});
        else
            m_patches.push_back({entryAt + 4, std::string(valueBytes, '\0')});
    }
    const uint64_t next = Unsigned(bytes + entries * entryBytes, valueBytes, bigEndian);
    if (holds(kExifDirectory) && next != 0) {
        m_patches.push_back({tableAt + entries * entryBytes, std::string(valueBytes, '\0')});
    }
}

uint64_t TiffWithoutThumbnails::ReadAt(uint64_t at, void* to, uint64_t bytes)
{
    const uint64_t got = m_source.ReadAt(at, to, bytes);
    for (const Patch& patch : m_patches) {
        const uint64_t from = std::max(at, patch.at);
        const uint64_t end = std::min(at + got, patch.at + patch.bytes.size());
        if (from < end)
            std::memcpy(static_cast<char*>(to) + (from - at), patch.bytes.data() + (from - patch.at),
                        size_t(end - from));
    }
    return got;
}

FreeImageIO ImageLibraryCalls() { return FreeImageIO{ReadStream, WriteNothing, SeekStream, TellStream}; }

FREE_IMAGE_FORMAT PictureFormat(ByteSource& source, const std::string& name)
{
    FreeImageIO io = ImageLibraryCalls();
    ImageLibraryStream stream{&source};
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &stream, 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(name.c_str());
    return Advertised(format) ? format : FIF_UNKNOWN;
}

}  // namespace fileheaders
