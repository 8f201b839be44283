/*
 * Writes each frame as its own JPEG file, named by formatting a running number with a checked
 * pattern. Encoded frames are first decoded to RGB and then take the path of raw ones through
 * AddFrame, which hands the pixels to WritePicture for scaling, encoding and an optional Exif
 * comment. Frames are refused unless started is set, and a picture that cannot be decoded or
 * written clears it, which ends the set.
 */
#include "PictureSetWriter.h"

#include "pvx/PvxFilters.h"

#include <qvl/utils/FileSystem.h>

#include <libexif/exif-data.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace reelout {

namespace {

// An APP1 segment's length field counts itself: 65535 - 2 bytes of data.
constexpr size_t kMaxApp1Data = 65533;
// The start-of-image marker and the JFIF APP0 segment of the encoder.
constexpr size_t kEncoderPrefix = 20;
const unsigned char kAsciiCode[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};

bool IsIntegerConversion(char c) { return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'o'; }

}  // namespace

bool CPictureSetWriter::SetNamePattern(const std::string& pattern)
{
    // The pattern is formatted with one int: any other conversion would read
    // what was never passed, so such a pattern is refused.
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%')
            continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        // In "shot%04d" the flag loop takes the 0, the digit loop the 4, and d ends the
        // conversion. A precision, a * or a length modifier fails the test below: %ld would read a
        // long where an int is passed.
        size_t j = i + 1;
        while (j < pattern.size() && std::strchr("-+ #0", pattern[j]) != nullptr)
            ++j;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9')
            ++j;
        if (j >= pattern.size() || !IsIntegerConversion(pattern[j]))
            return false;
        ++conversions;
        i = j;
    }
    // Without a conversion every number would give the same name, and each picture would overwrite
    // the last.
    if (conversions != 1)
        return false;
    m_pattern = pattern;
    return true;
}

std::string CPictureSetWriter::FileName(int number) const
{
    char name[512];
    const int length = std::snprintf(name, sizeof(name), m_pattern.c_str(), number);
    // snprintf returns the length it needed, so 512 or more means a cut name; the empty result
    // makes AddFrame fail.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(name))
        return std::string();
    return std::string(name) + ".jpg";
}

bool CPictureSetWriter::AddFrame(const void* pixels, int frameWidth, int frameHeight, IJpgSerializer* serializer)
{
    if (!started)
        return false;
    ++pictureNumber;
    if (!FileSystem::IsDirectory(folder) && !FileSystem::MakeDirectory(folder))
        return false;
    const std::string name = FileName(pictureNumber);
    if (name.empty() ||
        !WritePicture(FileSystem::MakePath(folder, name, ""), pixels, frameWidth, frameHeight, serializer)) {
        started = false;
        return false;
    }
    if (callback != nullptr)
        callback(callbackData, pictureNumber);
    return true;
}

bool CPictureSetWriter::AddEncodedFrame(const void* bytes, int count, IJpgSerializer* serializer)
{
    if (!started)
        return false;
    int w = 0;
    int h = 0;
    int channels = 0;
    // The target buffer is RGB, so grey or four-channel pictures are refused. The pixels move to
    // m_decoded because AddFrame encodes with the same serializer.
    if (serializer == nullptr || count <= 0 || !serializer->LoadFromMemory(bytes, static_cast<uint32_t>(count)) ||
        !serializer->GetImageInfo(&w, &h, &channels) || channels != 3 ||
        !m_decoded.Create(w, h, pvx::kRgb, pvx::kUInt8) || !serializer->GetPixels(m_decoded.Data())) {
        started = false;
        return false;
    }
    return AddFrame(m_decoded.Data(), w, h, serializer);
}

bool CPictureSetWriter::WritePicture(const std::string& path, const void* pixels, int frameWidth, int frameHeight,
                                     IJpgSerializer* serializer)
{
    if (serializer == nullptr || pixels == nullptr || frameWidth < 1 || frameHeight < 1)
        return false;
    pvx::ExternalImageWrapper input;
    if (!input.Attach(const_cast<void*>(pixels), frameWidth, frameHeight, frameWidth * 3, pvx::kRgb, pvx::kUInt8))
        return false;
    const pvx::Image* picture = &input;
    int outWidth = frameWidth;
    int outHeight = frameHeight;
    if (width > 0 && height > 0 && (frameWidth != width || frameHeight != height)) {
        pvx::FilterResize resize(width, height, 2);
        pvx::ApplyFilter(m_resized, input, resize);
        picture = &m_resized;
        outWidth = width;
        outHeight = height;
    }
    // The extra 8192 bytes leave tiny pictures room for the JPEG headers: 1 by 1 gets 8195 bytes,
    // not 3.
    std::vector<unsigned char> jpeg(static_cast<size_t>(outWidth) * outHeight * 3 + 8192);
    uint32_t size = static_cast<uint32_t>(jpeg.size());
    if (!serializer->SetImage(outWidth, outHeight, 3, picture->rows[0]) || !serializer->SetQuality(quality) ||
        !serializer->SaveToMemory(jpeg.data(), &size) || size < kEncoderPrefix)
        return false;
    // The comment block is built before the file is opened, since opening empties a picture
    // already there.
    std::vector<unsigned char> exif;
    if (!comment.empty() && !BuildExifComment(comment, exif))
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    if (exif.empty()) {
        file.write(reinterpret_cast<const char*>(jpeg.data()), size);
    } else {
        // The length is stored high byte first: a block of 300 bytes gives 302, written as 01 2E.
        // The header brings its own start-of-image marker, so the encoder's prefix is left out and
        // the Exif segment takes the place of the JFIF one.
        const size_t length = exif.size() + 2;
        const unsigned char header[6] = {
            0xFF, 0xD8, 0xFF, 0xE1, static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length & 0xFF)};
        file.write(reinterpret_cast<const char*>(header), sizeof(header));
        file.write(reinterpret_cast<const char*>(exif.data()), static_cast<std::streamsize>(exif.size()));
        file.write(reinterpret_cast<const char*>(jpeg.data() + kEncoderPrefix), size - kEncoderPrefix);
    }
    // Closing flushes the last buffered bytes, so a full disk may show only in the state tested
    // afterwards.
    file.close();
    return static_cast<bool>(file);
}

bool BuildExifComment(const std::string& comment, std::vector<unsigned char>& block)
{
    block.clear();
    // This bounds the comment at 65525 bytes; the tags around it add more, so the saved size is
    // checked again below.
    if (comment.size() + sizeof(kAsciiCode) > kMaxApp1Data)
        return false;
    ExifData* data = exif_data_new();
    if (data == nullptr)
        return false;
    exif_data_set_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Data type and byte order come before the fix, which adds the mandatory tags according to
    // them.
    exif_data_set_data_type(data, EXIF_DATA_TYPE_COMPRESSED);
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    exif_data_fix(data);
    bool made = false;
    ExifEntry* entry = exif_entry_new();
    if (entry != nullptr) {
        const size_t size = sizeof(kAsciiCode) + comment.size();
        // The entry owns this memory and libexif releases it with free, so it must come from
        // malloc, not new.
        entry->data = static_cast<unsigned char*>(std::malloc(size));
        if (entry->data != nullptr) {
            std::memcpy(entry->data, kAsciiCode, sizeof(kAsciiCode));
            std::memcpy(entry->data + sizeof(kAsciiCode), comment.data(), comment.size());
            entry->size = static_cast<unsigned int>(size);
            entry->components = size;
            entry->format = EXIF_FORMAT_UNDEFINED;
            entry->tag = EXIF_TAG_USER_COMMENT;
            exif_content_add_entry(data->ifd[EXIF_IFD_EXIF], entry);
            made = true;
        }
        // The directory took its own reference when the entry was added; this drops only the local
        // one.
        exif_entry_unref(entry);
    }
    unsigned char* saved = nullptr;
    unsigned int savedSize = 0;
    if (made)
        exif_data_save_data(data, &saved, &savedSize);
    // The saved block is a separate allocation, so it outlives the data and needs its own free.
    exif_data_unref(data);
    if (saved == nullptr)
        return false;
    // A block past the segment limit would wrap the length field.
    const bool fits = savedSize > 0 && savedSize <= kMaxApp1Data;
    if (fits)
        block.assign(saved, saved + savedSize);
    std::free(saved);
    return fits;
}

}  // namespace reelout
