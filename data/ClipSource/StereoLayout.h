// Decides how a freshly loaded video is laid out and played: split type,
// inverted frames, half time, round, mono frames shift and frames shift, from
// the loader's default, the markers in the file name, the metadata the source
// attached and the loader options (the parsed command line), and writes them
// into the video. Holding Shift while loading keeps the values but marks
// none as taken from the metadata.
#pragma once

#include <vk/ILaunchArgs.h>

#include <qvl/interfaces/ISimpleMap.h>

#include <string>

namespace clipsource {

struct StereoSettings {
    int splitType = 1;
    bool splitFromMetadata = false;
    bool inverted = false;
    bool invertedFromMetadata = false;
    bool halfTime = false;
    bool halfTimeFromMetadata = false;
    bool loop = true;
    bool round = false;
    bool setMonoFramesShift = false;
    int monoFramesShift = 0;
    int framesShift = -3;
};

class StereoLayout {
public:
    // The whole procedure on a video (qvl::IObject answering IFileData and
    // IVideoData/1.6); options may be null. Reads the keyboard state.
    static int Apply(qvl::IObject* video, int defaultSplitType, qvl::IObject* options);

    // The decision alone; metadata and options may be null.
    static int Decide(qvl::ISimpleMap* metadata, const std::string& fileName, int defaultSplitType,
                      vk::ICommandLineParameters* options, bool shiftHeld, int frameCount, StereoSettings* out);

    // The split type that the markers of the name give, or -1.
    static int SplitTypeFromName(const std::string& fileName);
    static bool HalfTimeFromName(const std::string& fileName);

    // Readers of one metadata key; *found false when the map lacks it. A
    // boolean key holding anything but 0 or 1 fails the read (-1), and with
    // it the load.
    static int ReadInt(qvl::ISimpleMap* metadata, const char* key, bool* found, int* value);
    static int ReadBool(qvl::ISimpleMap* metadata, const char* key, bool* found, bool* value);
    static int ReadText(qvl::ISimpleMap* metadata, const char* key, bool* found, std::string* value);
    // "CommonSettings/1.0\StereoSplitType" by its four names; others are logged.
    static int GetSplitTypeFromVideoMetadata(qvl::ISimpleMap* metadata, bool* found, int* splitType);

    // A decimal integer: optional sign, digits, nothing else, within int.
    static bool ParseFramesShift(const std::string& text, int* value);
};

}  // namespace clipsource
