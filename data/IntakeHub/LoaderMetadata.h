// Reading the manifest metadata of loader and saver exports, and the file
// extension rules of the loader aggregator.
#pragma once

#include <string>
#include <vector>

namespace intake {

// The extensions named by a file-dialog filter text ("JPEG (*.jpg *.jpeg);;
// Bitmap (*.bmp)"), lower case, in order, repeats kept. Null gives none.
std::vector<std::string> FormatExtensions(const char* formats);

// The data interface identifiers of an "interfaces" value, split at ';'.
std::vector<std::string> InterfaceIds(const char* value);

// A "priority" value: optional sign, decimal digits, within 32 bits. Null
// gives 0; false for anything else (out then 0).
bool ParsePriority(const char* value, int* out);

// The text after the last '.' of the path, lower-cased; empty without one.
std::string PathExtension(const std::string& path);

// The path with its extension replaced by, or appended with, extension.
std::string WithExtension(const std::string& path, const std::string& extension);

}  // namespace intake
