// The two ffmpeg runs of an export: the first reads frames from standard
// input and writes the movie, the second copies that movie and adds a silent
// audio track. Each is made twice over from the same pieces: as the one line
// of text that the exporter has always given ffmpeg (its length is what the
// exporter limits), and as the argument list that is run. No shell is
// involved; every path reaches ffmpeg as one argument with the "file:"
// protocol, so that no name can turn into another protocol such as "pipe:".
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
    // The movie's comment; empty for none.
    std::string comment;
    bool stereoSideBySide = false;
    bool addSilentAudio = true;
};

struct FFMpegRun {
    // The command line as one text, the program's path quoted first.
    std::string line;
    // What is run: the program's path, then its arguments.
    std::vector<std::string> arguments;
};

// The longest first-pass command line, in characters, that is run.
constexpr size_t kMaxCommandLine = 32766;

// Raw frames come bottom row first, as the system's pictures lie; ffmpeg
// turns them upright. False when the input kind, the container, its pairing
// with the codec or a number's width is not one ffmpeg is run with, or when
// the command line grows too long.
bool BuildFirstPass(const FFMpegSettings& settings, const std::string& output, FFMpegRun& run);

void BuildSilentAudioPass(const FFMpegSettings& settings, const std::string& input, const std::string& output,
                          FFMpegRun& run);

// Whitespace-separated words.
std::vector<std::string> SplitArguments(const std::string& text);

}  // namespace reelout
