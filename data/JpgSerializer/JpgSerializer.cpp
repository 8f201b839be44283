/*
 * Decodes JPEG data from memory into packed 8-bit grey or RGB rows and encodes such rows back,
 * carrying an optional block of extra bytes in APP9 segments. The two directions keep separate
 * state: LoadFromMemory fills what GetImageInfo, GetPixels and GetExData hand out, while SetImage,
 * SetExData and SetQuality prepare what SaveToMemory encodes. Loading therefore does not change
 * the picture waiting to be saved. Errors inside libjpeg come back through longjmp and turn into a
 * false return.
 */
#include "JpgSerializer.h"

#include <PictureKit/PictureLimits.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace {

// The extra-data block travels in APP9 segments that begin with this tag; a
// block larger than one segment is split over consecutive ones.
constexpr int kExDataMarker = JPEG_APP0 + 9;
constexpr char kExDataTag[] = "VQEXD";  // with its NUL: 6 bytes
constexpr size_t kExDataTagSize = sizeof(kExDataTag);
// A segment's 16-bit length counts its own two bytes, which leaves 65533 for content; after the
// 6-byte tag, 65527 bytes of the block fit in each segment.
constexpr size_t kSegmentPayload = 65533 - kExDataTagSize;
// Pictures beyond the limit of every picture reader are refused rather than
// allocated.
constexpr uint64_t kMaxPixels = PictureKit::kMaxPicturePixels;

struct ErrorManager {
    // Must stay the first member: libjpeg knows only the address of base, and OnError casts that
    // address back to the whole struct to reach jump.
    jpeg_error_mgr base;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. libjpeg does not expect
// error_exit to return, so control jumps to the setjmp of the running load or save.
void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

void OnMessage(j_common_ptr) {}  // warnings of damaged data are not printed

}  // namespace

int32_t CJpgSerializer::AddRef() { return ++m_refs; }

int32_t CJpgSerializer::Release()
{
    // The count is copied because members may not be read once the object has deleted itself.
    const int32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

int32_t CJpgSerializer::GetVersion() { return kJpgSerializerMajorVersion; }

bool CJpgSerializer::LoadFromMemory(const void* bytes, uint32_t size)
{
    // The old result is dropped before any check, so after a failed load the getters return false
    // instead of serving the previous picture.
    m_width = m_height = m_channels = 0;
    m_pixels.clear();
    m_exData.clear();
    m_hasExData = false;
    if (bytes == nullptr || size == 0)
        return false;

    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> exData;
    bool hasExData = false;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(bytes), size);
    // Must come before jpeg_read_header, since libjpeg skips APP9 content unless told to save it.
    // The 0xFFFF limit keeps even the longest segment whole.
    jpeg_save_markers(&info, kExDataMarker, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == kExDataMarker && marker->data_length >= kExDataTagSize &&
            std::memcmp(marker->data, kExDataTag, kExDataTagSize) == 0) {
            // Saved markers are listed in file order, so appending rebuilds a split block. A
            // segment holding the tag alone still counts as a block, of zero bytes, which is why
            // presence has its own flag.
            exData.insert(exData.end(), marker->data + kExDataTagSize, marker->data + marker->data_length);
            hasExData = true;
        }
    }
    // Grey stays grey; every colour space that libjpeg can turn into RGB does.
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
    } else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        // libjpeg offers no conversion from these four-channel spaces to RGB, so such files are
        // refused.
        jpeg_destroy_decompress(&info);
        return false;
    } else {
        info.out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(&info);
    const uint64_t count = uint64_t(info.output_width) * info.output_height;
    if (count == 0 || count > kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Rows are packed without padding: an RGB picture 5 pixels wide takes 15 bytes per row.
    const size_t rowBytes = size_t(info.output_width) * info.output_components;
    try {
        pixels.resize(rowBytes * info.output_height);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + size_t(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    m_width = static_cast<int>(info.output_width);
    m_height = static_cast<int>(info.output_height);
    m_channels = info.output_components;
    jpeg_destroy_decompress(&info);
    // Members change only after the whole picture has been decoded, so a partial result is never
    // visible.
    m_pixels.swap(pixels);
    m_exData.swap(exData);
    m_hasExData = hasExData;
    return true;
}

bool CJpgSerializer::GetImageInfo(int* width, int* height, int* bytesPerPixel)
{
    if (m_pixels.empty() || width == nullptr || height == nullptr || bytesPerPixel == nullptr)
        return false;
    *width = m_width;
    *height = m_height;
    *bytesPerPixel = m_channels;
    return true;
}

// The buffer size is not passed in; the caller must provide width * height * bytesPerPixel bytes,
// as reported by GetImageInfo.
bool CJpgSerializer::GetPixels(uint8_t* buffer)
{
    if (m_pixels.empty() || buffer == nullptr)
        return false;
    std::memcpy(buffer, m_pixels.data(), m_pixels.size());
    return true;
}

// Hands out a pointer into this object, not a copy. It holds until the next LoadFromMemory or the
// object's destruction.
bool CJpgSerializer::GetExData(const void** data, uint32_t* size)
{
    if (!m_hasExData || data == nullptr || size == nullptr)
        return false;
    *data = m_exData.data();
    *size = static_cast<uint32_t>(m_exData.size());
    return true;
}

bool CJpgSerializer::SetImage(int width, int height, int bytesPerPixel, const void* pixels)
{
    // The product is taken in 64 bits, so it cannot overflow before the comparison with the limit.
    if (width <= 0 || height <= 0 || (bytesPerPixel != 1 && bytesPerPixel != 3) || pixels == nullptr ||
        width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION || uint64_t(width) * height > kMaxPixels)
        return false;
    const size_t bytes = size_t(width) * height * bytesPerPixel;
    try {
        // The pixels are copied, so the caller may free its buffer after this call. Rows must be
        // packed, without alignment padding.
        m_inPixels.assign(static_cast<const uint8_t*>(pixels), static_cast<const uint8_t*>(pixels) + bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_inWidth = width;
    m_inHeight = height;
    m_inChannels = bytesPerPixel;
    return true;
}

// The block stays set across later SetImage and SaveToMemory calls until it is replaced, or
// removed by passing null.
bool CJpgSerializer::SetExData(const void* data, uint32_t size)
{
    if (data == nullptr) {
        m_outExData.clear();
        return true;
    }
    // The block must fit the segments of one file.
    if (size > 64 * kSegmentPayload)
        return false;
    m_outExData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
}

bool CJpgSerializer::SetQuality(int quality)
{
    if (quality < 1 || quality > 100)
        return false;
    m_quality = quality;
    return true;
}

// Returns true only if the encoded file fits in buffer. Otherwise, once encoding has succeeded,
// *size still receives the needed length, so a caller can pass a null buffer to learn the size and
// then call again. Each call encodes from scratch.
bool CJpgSerializer::SaveToMemory(void* buffer, uint32_t* size)
{
    if (m_inPixels.empty() || size == nullptr)
        return false;
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(encoded);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &encoded, &encodedSize);
    info.image_width = static_cast<JDIMENSION>(m_inWidth);
    info.image_height = static_cast<JDIMENSION>(m_inHeight);
    info.input_components = m_inChannels;
    info.in_color_space = m_inChannels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality
    // tables, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, m_quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> segment;
    // Markers are allowed only between jpeg_start_compress and the first scanline. A block of
    // 70000 bytes becomes two segments, with 65527 and 4473 bytes after their tags; an empty block
    // writes none.
    for (size_t at = 0; at < m_outExData.size(); at += kSegmentPayload) {
        const size_t part = std::min(kSegmentPayload, m_outExData.size() - at);
        segment.assign(kExDataTag, kExDataTag + kExDataTagSize);
        segment.insert(segment.end(), m_outExData.begin() + at, m_outExData.begin() + at + part);
        jpeg_write_marker(&info, kExDataMarker, segment.data(), static_cast<unsigned>(segment.size()));
    }
    const size_t rowBytes = size_t(m_inWidth) * m_inChannels;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = m_inPixels.data() + size_t(info.next_scanline) * rowBytes;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // On input *size is the capacity of buffer, so it is compared before being overwritten with
    // the encoded length.
    const bool fits = buffer != nullptr && encodedSize <= *size;
    if (fits)
        std::memcpy(buffer, encoded, encodedSize);
    *size = static_cast<uint32_t>(encodedSize);
    // jpeg_mem_dest allocated this buffer with malloc and leaves it to the caller;
    // jpeg_destroy_compress does not free it.
    std::free(encoded);
    return fits;
}
