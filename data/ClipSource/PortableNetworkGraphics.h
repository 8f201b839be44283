// Header probe of PNG files through libpng: signature check, size, bit depth
// times channels and the channel count, without decoding a pixel.
#pragma once

namespace PortableNetworkGraphics {

bool CheckFormat(const char* path);
// The outputs are written only when it returns true.
bool GetImageInfo(const char* path, int* width, int* height, int* bitsPerPixel, int* channels);

}  // namespace PortableNetworkGraphics
