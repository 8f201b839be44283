// Camera raw files as the image library's raw reader reads them with LibRaw:
// the picture that LibRaw will give of one, read from its header without
// decoding it. LibRaw stretches a picture whose pixels are not square (a
// DNG's DefaultScale) and turns one as its header says, so the decoded
// picture may be far larger than the sensor's size in the header.
#pragma once

#include <FileHeaders/ByteSource.h>

#include <cstdint>
#include <string>

FILEHEADERS_BEGIN
namespace fileheaders {

struct RawShape {
    // The decoded picture.
    uint64_t width = 0;
    uint64_t height = 0;
    // The embedded preview that the image library unpacks beside the
    // picture for its metadata: its bytes in the file, and its size as the
    // file's directory gives it.
    uint64_t previewBytes = 0;
    uint64_t previewWidth = 0;
    uint64_t previewHeight = 0;
    // Whether LibRaw hands the preview out as pixels; otherwise as the bytes
    // of a picture file (a JPEG), which the image library reads again.
    bool previewIsBitmap = false;
    // Those bytes, where they were asked for and the preview is a file.
    std::string preview;
};

enum class RawPreview {
    Unread,  // only what the directory says of it
    Read,    // its bytes too, as LibRaw unpacks them
};

// LibRaw's reading of the source with the image library's settings: the
// decoded size, stretched and turned; NoSize where LibRaw opens no such
// file, Unknown where it may have stopped at what the source may read.
HeaderRead ReadRawShape(ByteSource& source, RawShape* out, RawPreview preview = RawPreview::Unread);

}  // namespace fileheaders
FILEHEADERS_END
