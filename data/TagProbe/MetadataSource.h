// Where ParseFile finds its text: the EXIF user comment of a JPEG image, the
// comment tag of an MP4 movie or the description of an ICC profile, or else
// the file's name.
#pragma once

#include <string>

namespace TagProbe {

struct MetadataSource {
    // With text: the embedded text (decoded when it was base64); without:
    // the file name without folder and extension.
    bool hasText = false;
    std::string text;
};

// Chooses the reader by the extension (".jpg", ".jpeg", ".mp4", ".icm",
// case-sensitive); any file that gives no text leads to its name.
void ReadMetadataSource(const std::string& path, MetadataSource& result);

// The readers themselves; "" when the file holds no such text. Only regular
// files are opened.
std::string ReadExifUserComment(const std::string& path);
std::string ReadMp4Comment(const std::string& path);
std::string ReadIccDescription(const std::string& path);

}  // namespace TagProbe
