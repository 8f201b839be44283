// Pieces of the loader's load operations that the tests reach directly.
#pragma once

#include "VideoDataImage.h"

#include <qvl/helpers/Ref.h>

#include <string>
#include <vector>

namespace clipsource {

// The source format of a lower-case extension; 0 for none of the nine.
int SourceFormatOfExtension(const std::string& extension);
// The extension of the path's file name, ASCII letters lower-cased.
std::string LowerExtension(const std::string& path);

// A new image set of the format (5 to 9) over the paths, or -1 with the
// reason logged.
int MakeImagesMovie(const std::vector<std::string>& paths, int code, qvl::Ref<CVideoDataImage>* out);

// Gives a RAW video its own converter, made by the gamma converter's export
// when installed, else by the first RAW converter export.
int SetUpRawConverter(qvl::IObject* video);

}  // namespace clipsource
