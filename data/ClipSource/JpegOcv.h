// Decodes a JPEG stream held in memory into the caller's pixel buffer.
#pragma once

namespace JpegOcv {

// width and height, when positive on entry, are the size the caller's buffer
// was made for: a stream of any other size is refused before anything is
// decoded or written. On success they hold the decoded size and out holds
// width x height bytes (gray) or width x height x 3 bytes in the order red,
// green, blue (colour). Every failure gives false with nothing written.
bool readGrayImage(int& width, int& height, const unsigned char* data, int size, unsigned char* out);
bool readColorImage(int& width, int& height, const unsigned char* data, int size, unsigned char* out);

}  // namespace JpegOcv
