// What the first directory of a TIFF file declares about the blocks its
// pixels come in: the TIFF reader allocates one tile or one strip of the
// declared size before it reads a byte of pixel data, and a directory may
// declare a tile far larger than the picture. Measured from the file's own
// bytes, before any reader sees them.
#pragma once

#include <cstdint>
#include <string>

namespace PictureKit {

struct TiffBlock {
    bool tiled = false;
    uint64_t width = 0;   // pixels across one tile or strip
    uint64_t height = 0;  // its rows
    uint64_t bitsPerPixel = 0;
    uint64_t bytes = 0;  // the decoded bytes of one tile or strip, saturated
};

// False when the bytes hold no TIFF header, or the first directory or a
// value it names lies outside them (no TIFF reader reads such a file).
bool MeasureTiffBlock(const std::string& bytes, TiffBlock* out);

// The bits of one sample and the samples of one pixel of the first
// directory, as libtiff itself reads them for the image reader (a field it
// ignores takes its default). False when libtiff cannot open the bytes.
bool ReadTiffSampleLayout(const std::string& bytes, unsigned* bitsPerSample, unsigned* samplesPerPixel);

}  // namespace PictureKit
