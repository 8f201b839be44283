// The headers of picture files as this system's loaders read them: the JPEG
// frame header that gives a JPEG's size, and the format that the picture
// loaders take a file's content for.
#pragma once

#include <FileHeaders/ByteSource.h>

#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <vector>

FILEHEADERS_BEGIN
namespace fileheaders {

struct PictureSize {
    uint64_t width = 0;
    uint64_t height = 0;
    // Colour components (JPEG) or bits per sample (PNG).
    uint64_t components = 0;
    uint64_t bitsPerSample = 8;
};

// The first frame header of a JPEG, found as the JPEG library finds it: by
// its segments from the start-of-image marker, skipping bytes before a
// marker, fill bytes and stuffed zeros (FF 00, which is no marker);
// segments are passed over by their lengths. NoSize when the image ends, or
// its first scan begins, before any frame header, at a marker that the
// library refuses there, or where a segment runs past the end of the file.
HeaderRead ReadJpegFrame(ByteSource& source, PictureSize* out);

// The format that the picture loaders read the file as: its content decides,
// its name only where the content tells nothing (camera raw files carry no
// signature of their own); FIF_UNKNOWN for every format they do not
// advertise (JPEG, TIFF, PNG, BMP, camera raw).
FREE_IMAGE_FORMAT PictureFormat(ByteSource& source, const std::string& name);

// A TIFF as the image library's TIFF reader is to read it: with the
// thumbnails of its first directory hidden. That reader decodes the first
// sub-directory, or the next page of a file with EXIF data, or the
// Photoshop resources' picture, in full as a thumbnail beside the picture,
// even where it is asked for the header alone; no reading of this system
// shows a thumbnail. The entries that name them read as entries of no
// meaning (their tag one up, or no values) and the first directory as the
// last; every other byte is the file's.
class TiffWithoutThumbnails : public ByteSource {
public:
    explicit TiffWithoutThumbnails(ByteSource& source);
    uint64_t Size() const override { return m_source.Size(); }
    uint64_t ReadAt(uint64_t at, void* to, uint64_t bytes) override;
    bool Exhausted() const override { return m_source.Exhausted(); }

private:
    struct Patch {
        uint64_t at;
        std::string bytes;
    };
    ByteSource& m_source;
    std::vector<Patch> m_patches;
};

// The image library's calls on a byte source, for its own readers.
FreeImageIO ImageLibraryCalls();
struct ImageLibraryStream {
    ByteSource* source;
    uint64_t at = 0;
};

}  // namespace fileheaders
FILEHEADERS_END
