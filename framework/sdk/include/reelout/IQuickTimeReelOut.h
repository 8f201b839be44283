// The QuickTime engine of the movie exporter: the plain shared library
// QuickTimeReelOut, loaded by absolute path from the exporter's own folder,
// whose one object writes a QuickTime movie from frames of blue, green, red
// pixels. The exporter offers the "qt" engine only when the library loads and
// its object initialises.
#pragma once

namespace reelout {

// Every operation that returns an int answers 0 or more on success and a
// negative number on failure.
struct IQuickTimeReelOut {
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // Once, before anything else; a negative answer leaves the object unusable.
    virtual int Initialize() = 0;
    // Starts a movie of width x height frames at frameRate frames per second.
    // path holds the exporter's 8-bit path widened byte by byte
    // (ToWideString), so that every byte of a file name survives the trip.
    // The file at path is replaced only when End succeeds.
    virtual int Begin(int width, int height, int frameRate, const char16_t* path) = 0;
    // width x height pixels of Begin, 3 bytes each in blue, green, red order,
    // rows packed, top row first.
    virtual int AddFrame(const void* pixels) = 0;
    // Finishes the movie and puts it at the path of Begin.
    virtual int End() = 0;
    // The codes of the exporter's QuickTime tables; both are refused during a
    // movie, and a codec that cannot be encoded here is refused always.
    virtual int SetQuality(int quality) = 0;
    virtual int SetCodec(int codec) = 0;
    // The flag and the parameters apply from the next Begin.
    virtual int SetFlag(int flag) = 0;
    // A selector below, with two arguments whose meaning the selector gives;
    // any other selector is refused.
    virtual int SetParameter(int selector, int first, int second) = 0;

protected:
    ~IQuickTimeReelOut() = default;
};

// Quality codes.
constexpr int kQuickTimeQualityLow = 3;
constexpr int kQuickTimeQualityNormal = 4;
constexpr int kQuickTimeQualityHigh = 5;

// Codec codes.
constexpr int kQuickTimeCodecMotionJpeg = 0;
constexpr int kQuickTimeCodecPng = 2;
constexpr int kQuickTimeCodecH264 = 3;
constexpr int kQuickTimeCodecMotionJpeg2000 = 4;
constexpr int kQuickTimeCodecSorenson3 = 5;
constexpr int kQuickTimeCodecMpeg4 = 6;

// SetFlag: 1 puts the movie's index in front of its frames ("fast start"), so
// that a player can start before the whole file has arrived; 0 leaves it at
// the end, where the muxer writes it.
constexpr int kQuickTimeFlagFastStart = 1;

// SetParameter selectors.
// first: frames from one key frame to the next, 0 for the codec's own choice.
constexpr int kQuickTimeKeyFrameInterval = 0;
// first:second, the width of a pixel to its height; 0:0 for square pixels.
constexpr int kQuickTimePixelAspect = 1;

// The library's entry: version must be kQuickTimeReelOutVersion, the version
// of this interface, or the answer is null. The object has no reference yet:
// the caller's AddRef takes the first.
using CreateQuickTimeReelOutFn = IQuickTimeReelOut* (*)(int version);
constexpr const char* kQuickTimeReelOutLibraryName = "libQuickTimeReelOut.so";
constexpr const char* kCreateQuickTimeReelOutName = "CreateQuickTimeReelOut";
constexpr int kQuickTimeReelOutVersion = 5;

}  // namespace reelout
