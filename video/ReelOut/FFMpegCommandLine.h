// The argument lists of the two ffmpeg runs of an export: the first reads
// frames from standard input and writes the movie, the second copies that
// movie and adds a silent audio track. Every path reaches ffmpeg as one
// argument with the "file:" protocol, so no name can turn into an option or
// another protocol; no shell is involved.
#pragma once

#include <string>
#include <vector>

namespace reelout {

enum InputKind { kInputNone = 0, kInputJpeg = 1, kInputRaw = 2 };

struct FFMpegSettings {
    std::string program;
    int inputKind = kInputNone;
    int sourceWidth = -1;
    int sourceHeight = -1;
    int frameRate = 15;
    int container = 1;  // 1 avi, 2 mp4, 3 mov, 4 gif, 5 flv, 6 webm
    int codec = 1;      // 1 gif, 2 h264, 3 flv, 4 mpeg4, 5 huffyuv, 6 png, 7 mjpeg, 8 libvpx
    int quality = 1;    // 0 default, 1 low, 2 normal, 3 high
    std::string extraArguments;
    int outputWidth = -1;
    int outputHeight = -1;
    // An ffmetadata file that carries the movie's comment; empty for none.
    std::string metadataFile;
    bool stereoSideBySide = false;
    bool addSilentAudio = true;
};

// Raw input is packed RGB24 rows top row first, so the movie is written as
// given: no flip.
// False when the input kind, the container, or its pairing with the codec is
// not one that ffmpeg is run with, or a size does not fit.
bool BuildFirstPass(const FFMpegSettings& settings, const std::string& output, std::vector<std::string>& arguments);

void BuildSilentAudioPass(const FFMpegSettings& settings, const std::string& input, const std::string& output,
                          std::vector<std::string>& arguments);

// The ffmetadata document that gives the movie this comment.
std::string MetadataFileText(const std::string& comment);

// Whitespace-separated words.
std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace reelout
