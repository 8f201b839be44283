#include <FileHeaders/RawHeader.h>

#include <libraw.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace fileheaders {

namespace {

// The source as LibRaw reads a file: a byte, a line or a block at a time,
// from a block kept of it, so that the source is read in blocks.
class SourceStream : public LibRaw_abstract_datastream {
public:
    explicit SourceStream(ByteSource& source) : m_source(source), m_size(source.Size()), m_block(kBlockBytes) {}

    int valid() override { return 1; }
    int read(void* to, size_t size, size_t count) override
    {
        if (size == 0 || count == 0)
            return 0;
        const uint64_t bytes = count > UINT64_MAX / size ? UINT64_MAX : uint64_t(size) * count;
        return int(std::min<uint64_t>(Copy(to, bytes) / size, INT32_MAX));
    }
    int seek(INT64 offset, int whence) override
    {
        // As LibRaw's own streams do, a position outside the file stops at
        // its ends.
        int64_t base = 0;
        if (whence == SEEK_CUR)
            base = int64_t(m_at);
        else if (whence == SEEK_END)
            base = int64_t(m_size);
        else if (whence != SEEK_SET)
            return -1;
        const int64_t to = offset > INT64_MAX - base ? INT64_MAX : base + offset;
        m_at = to < 0 ? 0 : std::min(uint64_t(to), m_size);
        return 0;
    }
    INT64 tell() override { return INT64(m_at); }
    INT64 size() override { return INT64(m_size); }
    int get_char() override
    {
        unsigned char byte = 0;
        return Copy(&byte, 1) == 1 ? byte : -1;
    }
    char* gets(char* text, int size) override
    {
        if (size <= 0)
            return nullptr;
        int length = 0;
        while (length < size - 1) {
            const int byte = get_char();
            if (byte < 0)
                break;
            text[length++] = char(byte);
            if (byte == '\n')
                break;
        }
        text[length] = '\0';
        return length > 0 ? text : nullptr;
    }
    int scanf_one(const char* format, void* value) override
    {
        // One value from the text here, which then is passed over as far
        // as the next space or end of text, but 24 bytes at most.
        char text[64];
        const uint64_t at = m_at;
        const uint64_t got = Copy(text, sizeof text - 1);
        m_at = at;
        text[got] = '\0';
        const int scanned = std::sscanf(text, format, value);
        if (scanned > 0) {
            uint64_t passed = 0;
            while (passed < got) {
                ++passed;
                const char c = text[passed];
                if (c == '\0' || c == ' ' || c == '\t' || c == '\n' || passed > 24)
                    break;
            }
            m_at = at + passed;
        }
        return scanned;
    }
    int eof() override { return m_at >= m_size ? 1 : 0; }
    void* make_jas_stream() override { return nullptr; }

private:
    static constexpr uint64_t kBlockBytes = 1 << 16;

    uint64_t Copy(void* to, uint64_t bytes)
    {
        auto* out = static_cast<unsigned char*>(to);
        uint64_t done = 0;
        while (done < bytes && m_at < m_size) {
            if (m_at >= m_blockAt && m_at < m_blockAt + m_blockLength) {
                const uint64_t count = std::min(bytes - done, m_blockAt + m_blockLength - m_at);
                std::memcpy(out + done, m_block.data() + (m_at - m_blockAt), size_t(count));
                done += count;
                m_at += count;
                continue;
            }
            // A long read goes past the block.
            if (bytes - done >= kBlockBytes) {
                const uint64_t got = m_source.ReadAt(m_at, out + done, bytes - done);
                done += got;
                m_at += got;
                break;
            }
            m_blockAt = m_at;
            m_blockLength = m_source.ReadAt(m_at, m_block.data(), kBlockBytes);
            if (m_blockLength == 0)
                break;
        }
        return done;
    }

    ByteSource& m_source;
    const uint64_t m_size;
    uint64_t m_at = 0;
    std::vector<unsigned char> m_block;
    uint64_t m_blockAt = 0;
    uint64_t m_blockLength = 0;
};

// LibRaw's complaints about damaged data stay with this reading.
void Quiet(void*, const char*, const int) {}

}  // namespace

HeaderRead ReadRawShape(ByteSource& source, RawShape* out, RawPreview preview)
{
    // The stream outlives the reader, which refers to it until it goes; the
    // reader is too large for a stack. Without the memory for it nothing is
    // known of the file.
    SourceStream stream(source);
    std::unique_ptr<LibRaw> raw(new (std::nothrow) LibRaw);
    if (!raw)
        return HeaderRead::Unknown;
    raw->set_dataerror_handler(Quiet, nullptr);
    // The settings that the image library's raw reader opens a file with.
    libraw_output_params_t& params = raw->imgdata.params;
    params.shot_select = 0;
    params.use_camera_wb = 1;
    params.use_camera_matrix = 1;
    params.half_size = 0;
    if (raw->open_datastream(&stream) != LIBRAW_SUCCESS)
        return Unsized(source);
    const libraw_thumbnail_t& thumbnail = raw->imgdata.thumbnail;
    out->previewBytes = thumbnail.tlength;
    out->previewWidth = thumbnail.twidth;
    out->previewHeight = thumbnail.theight;
    // The sizes after the stretch and the turns that processing applies.
    if (raw->adjust_sizes_info_only() != LIBRAW_SUCCESS)
        return Unsized(source);
    out->width = raw->imgdata.sizes.iwidth;
    out->height = raw->imgdata.sizes.iheight;
    if (out->width == 0 || out->height == 0)
        return Unsized(source);
    if (preview == RawPreview::Read && thumbnail.tlength > 0 && raw->unpack_thumb() == LIBRAW_SUCCESS) {
        // What the image library is handed of it.
        int error = 0;
        libraw_processed_image_t* image = raw->dcraw_make_mem_thumb(&error);
        if (image != nullptr) {
            out->previewIsBitmap = image->type == LIBRAW_IMAGE_BITMAP;
            if (!out->previewIsBitmap)
                out->preview.assign(reinterpret_cast<const char*>(image->data), image->data_size);
            LibRaw::dcraw_clear_mem(image);
        }
    }
    return HeaderRead::Sized;
}

}  // namespace fileheaders
