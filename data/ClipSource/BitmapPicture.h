// Header probe of Windows bitmaps (BITMAPINFOHEADER and BITMAPCOREHEADER
// files): format check, size, depth and the stored bytes per pixel, without
// decoding a pixel.
#pragma once

namespace BitmapPicture {

bool CheckFormat(const char* path);
// The outputs are written only when it returns true. channels is the stored
// bytes per pixel rounded down, row padding included (0 when the header
// stores no image size).
bool GetImageInfo(const char* path, int* width, int* height, int* bitsPerPixel, int* channels);

}  // namespace BitmapPicture
