// The built-in picture-set writer ("jpegset"): one JPEG file per frame in a
// folder, named by a pattern with the picture number, each carrying the
// metadata text in its EXIF user comment. It also writes the exporter's
// single pictures.
#pragma once

#include "pvx/PvxImage.h"

#include <reelout/IReelOut.h>
#include <vk/IJpgSerializer.h>

#include <string>
#include <vector>

namespace reelout {

class CPictureSetWriter {
public:
    int quality = 100;
    int width = -1;
    int height = -1;
    bool started = false;
    std::string folder;
    ProgressCallback callback = nullptr;
    void* callbackData = nullptr;
    int pictureNumber = 0;
    std::string comment;

    // A printf pattern with exactly one integer conversion and no other.
    bool SetNamePattern(const std::string& pattern);
    const std::string& NamePattern() const { return m_pattern; }
    std::string FileName(int number) const;

    bool AddFrame(const void* pixels, int frameWidth, int frameHeight, IJpgSerializer* serializer);
    bool AddEncodedFrame(const void* bytes, int count, IJpgSerializer* serializer);
    bool WritePicture(const std::string& path, const void* pixels, int frameWidth, int frameHeight,
                      IJpgSerializer* serializer);

private:
    std::string m_pattern = "Photo%03d";
    pvx::SimpleImage m_decoded;
    pvx::SimpleImage m_resized;
};

// The EXIF block (Intel order) holding the comment as an ASCII UserComment;
// false when it cannot be made or would not fit one APP1 segment.
bool BuildExifComment(const std::string& comment, std::vector<unsigned char>& block);

}  // namespace reelout
