// Camera settings written into file names (aperture, shutter time,
// sensitivity, colour correction, HDR and shot mode) as metadata keys.
#pragma once

#include "ItemText.h"

#include <string>

namespace TagProbe {

// Writes "Av", "Tv", "ISO" and "ColorCorrection"; false as soon as the
// aperture, shutter time or sensitivity marker is missing, the keys found
// before it staying in the table.
bool ParseFileName(const std::string& name, ItemTable& table);
// Write "HDRMode" and "ShotMode": the first known name found in the file
// name, or the default. They always succeed.
bool DetectHdrMode(const std::string& name, ItemTable& table);
bool DetectShotMode(const std::string& name, ItemTable& table);

}  // namespace TagProbe
