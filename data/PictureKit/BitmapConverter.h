// Loads image files through FreeImage and brings the decoded bitmap into the
// layout that a requested image format needs.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace PictureKit {

class CBitmapConverter {
public:
    // Releases the bitmap when it goes.
    struct Bitmap {
        FIBITMAP* handle = nullptr;
        int repres = 0;
        Bitmap() = default;
        Bitmap(const Bitmap&) = delete;
        Bitmap& operator=(const Bitmap&) = delete;
        ~Bitmap()
        {
            if (handle != nullptr)
                FreeImage_Unload(handle);
        }
    };

    // Fills the table of conversions.
    void Build();
    bool IsBuilt() const { return !m_table.empty(); }

    // The whole of a regular file of at most kMaxPictureFileBytes: a pipe
    // or a device named like a picture is refused before it could block.
    // Paths are bytes as the file system takes them, whatever their text.
    // Raises -52 otherwise, saying why: the file is too large, is no
    // regular file (and what it is), is missing or may not be read.
    static std::string ReadFile(const std::string& path);
    // The FreeImage format to decode the bytes with: the one their content
    // shows, or where it shows none the one of the path's extension. Only
    // the formats that this system's loaders advertise are read: JPEG, TIFF,
    // PNG, BMP and camera raw. The header is read first, a camera raw file's
    // by LibRaw, for the size of the picture it decodes; raises -52 when the
    // format is another, the header does not read, or the picture has more
    // than kMaxPicturePixels pixels or would take more than
    // kMaxPictureRoadBytes to read and show, with what the reader reads
    // beside it (a raw file's embedded preview). path names the file in the
    // messages; pixels, when given, receives the width times the height of
    // the picture that decodes.
    static FREE_IMAGE_FORMAT Probe(const std::string& bytes, const std::string& path, uint64_t* pixels = nullptr);
    static uint64_t SampleBytes(FREE_IMAGE_TYPE type);
    // Decodes bytes that Probe accepted, a TIFF without the thumbnails that
    // its reader would decode beside the picture. Raises -52 when they do
    // not decode, the picture decoded is past the limits or the bitmap has
    // no conversion to the requested format.
    void Decode(const std::string& bytes, FREE_IMAGE_FORMAT format, int requestedFormat, const std::string& path,
                Bitmap* out) const;
    // ReadFile, Probe and Decode in turn.
    void LoadAndConvert(const std::string& path, int requestedFormat, Bitmap* out) const;
    // Copies the bitmap's (or a view's) rows into a packed buffer, top row
    // first when topDown.
    static void CopyRows(FIBITMAP* bitmap, void* buffer, int stride, int bitsPerPixel, bool topDown);

private:
    enum Conversion { KEEP, TO_24, TO_32, TO_RGB16, TO_RGBA16 };
    struct Entry {
        Conversion conversion;
        bool exchange;
        int repres;
    };
    using Key = std::tuple<int, unsigned, int>;  // image type, bits per pixel, requested format

    std::map<Key, Entry> m_table;
};

}  // namespace PictureKit
