// The metadata parser of the TagProbe library as the image utilities use it:
// it reads the device metadata of a file as key/value texts.
#pragma once

#include <TagProbe/ITagProbe.h>

namespace PictureKit {

using ITagProbe = TagProbe::ITagProbe2;
using TagProbeVersionFn = TagProbe::VersionFunction;
using TagProbeCreateFn = TagProbe::CreateFunction;

}  // namespace PictureKit
