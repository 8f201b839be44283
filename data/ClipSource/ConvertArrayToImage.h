// Turns a decoded FLM frame (rows from the top; three bytes per pixel in
// blue, green, red order, or one gray byte) into a frozen RGBA image stored
// bottom row first, like the frames of movies.
#pragma once

#include "TIppImage.h"

#include <qvl/interfaces/IImage.h>

#include <memory>

namespace clipsource {

using FrameBuffer = TIppImage<unsigned char>;

// The factory's result or -1 for an empty source.
int ConvertArrayToImage(qvl::IImageFactory* factory, const std::shared_ptr<FrameBuffer>& source,
                        qvl::IConstImage** out);

}  // namespace clipsource
