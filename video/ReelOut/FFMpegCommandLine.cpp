#include "FFMpegCommandLine.h"

#include <sstream>

namespace reelout {

namespace {

constexpr int kMaxSide = 99999;
const char* const kX264Preset = "-preset slow -profile:v main -tune film -pix_fmt yuvj420p -color_range 2 -threads 4";

void Append(std::vector<std::string>& arguments, const std::string& words)
{
    for (const std::string& word : SplitArguments(words))
        arguments.push_back(word);
}

void AppendQuality(std::vector<std::string>& arguments, int quality)
{
    switch (quality) {
    case 1:
        Append(arguments, "-crf 20.0 -q:v 9");
        break;
    case 2:
        Append(arguments, "-crf 17.0 -q:v 5");
        break;
    case 3:
        Append(arguments, "-crf 16.0 -q:v 2.5");
        break;
    default:
        break;
    }
}

// The codecs each container is written with. Avi, mp4 and mov refuse any
// other; flv and webm take any, giving "-c:v" without a codec.
bool Accepts(int container, int codec)
{
    switch (container) {
    case 1:
        return codec >= 4 && codec <= 7;
    case 2:
        return codec == 2 || codec == 4;
    case 3:
        return codec == 2 || codec == 4 || codec == 6 || codec == 7;
    case 4:
        return true;
    case 5:
    case 6:
        return true;
    default:
        return false;
    }
}

bool Listed(int container, int codec)
{
    if (container == 5)
        return codec == 2 || codec == 3;
    if (container == 6)
        return codec == 8;
    return Accepts(container, codec);
}

bool AppendCodec(std::vector<std::string>& arguments, const FFMpegSettings& settings)
{
    static const char* const kEncoders[] = {nullptr,   nullptr, "libx264", "flv",   "mpeg4",
                                            "huffyuv", "png",   "mjpeg",   "libvpx"};
    if (!Listed(settings.container, settings.codec)) {
        // Flv or webm with a codec of another container: nothing follows.
        arguments.push_back("-c:v");
        return true;
    }
    if (settings.codec < 2 || settings.codec > 8)
        return false;
    arguments.push_back("-c:v");
    arguments.push_back(kEncoders[settings.codec]);
    if (!settings.extraArguments.empty()) {
        Append(arguments, settings.extraArguments);
        return true;
    }
    if (settings.codec == 2)
        Append(arguments, kX264Preset);
    if (settings.codec != 5 && settings.codec != 6)
        AppendQuality(arguments, settings.quality);
    return true;
}

bool FitsSide(int side) { return side > 0 && side <= kMaxSide; }

void AppendMetadataInput(std::vector<std::string>& arguments, const FFMpegSettings& settings, int inputIndex)
{
    if (settings.metadataFile.empty())
        return;
    arguments.insert(arguments.end(), {"-f", "ffmetadata", "-i", "file:" + settings.metadataFile, "-map_metadata",
                                       std::to_string(inputIndex)});
}

}  // namespace

std::vector<std::string> SplitArguments(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

bool BuildFirstPass(const FFMpegSettings& settings, const std::string& output, std::vector<std::string>& arguments)
{
    arguments.clear();
    if (settings.program.empty() || output.empty())
        return false;
    if (settings.container < 1 || settings.container > 6 || !Accepts(settings.container, settings.codec))
        return false;
    // Level-tagged lines let the reader tell ffmpeg's error lines from any
    // text it echoes, such as a file name.
    arguments = {settings.program, "-hide_banner", "-loglevel", "level+info"};
    if (settings.inputKind == kInputJpeg) {
        Append(arguments, "-f image2pipe -c:v mjpeg");
    } else if (settings.inputKind == kInputRaw) {
        if (!FitsSide(settings.sourceWidth) || !FitsSide(settings.sourceHeight))
            return false;
        Append(arguments, "-f rawvideo -c:v rawvideo -pix_fmt rgb24 -s");
        arguments.push_back(std::to_string(settings.sourceWidth) + "x" + std::to_string(settings.sourceHeight));
    } else {
        return false;
    }
    arguments.insert(arguments.end(), {"-r", std::to_string(settings.frameRate), "-i", "-"});
    AppendMetadataInput(arguments, settings, 1);

    static const char* const kContainers[] = {nullptr, "avi", "mp4", "mov", "gif", "flv", "webm"};
    arguments.push_back("-f");
    arguments.push_back(kContainers[settings.container]);
    if (settings.container == 4) {
        Append(arguments, "-pix_fmt rgb24");
    } else if (!AppendCodec(arguments, settings)) {
        arguments.clear();
        return false;
    }
    if (settings.outputWidth > 0 && settings.outputHeight > 0) {
        if (!FitsSide(settings.outputWidth) || !FitsSide(settings.outputHeight)) {
            arguments.clear();
            return false;
        }
        arguments.push_back("-s");
        arguments.push_back(std::to_string(settings.outputWidth) + "x" + std::to_string(settings.outputHeight));
    }
    if (settings.stereoSideBySide && settings.container == 6 && !settings.addSilentAudio)
        arguments.insert(arguments.end(), {"-metadata:s:v:0", "stereo_mode=left_right"});
    arguments.insert(arguments.end(), {"-y", "file:" + output});
    return true;
}

void BuildSilentAudioPass(const FFMpegSettings& settings, const std::string& input, const std::string& output,
                          std::vector<std::string>& arguments)
{
    arguments = {settings.program, "-hide_banner", "-nostdin",   "-loglevel", "level+error",  "-f",
                 "lavfi",          "-i",           "aevalsrc=0", "-i",        "file:" + input};
    AppendMetadataInput(arguments, settings, 2);
    arguments.insert(arguments.end(), {"-map", "1:v", "-map", "0:a", "-shortest", "-c:v", "copy", "-c:a",
                                       settings.container == 6 ? "libvorbis" : "aac", "-strict", "experimental"});
    if (settings.stereoSideBySide && settings.container == 6)
        arguments.insert(arguments.end(), {"-metadata:s:v:0", "stereo_mode=left_right"});
    arguments.insert(arguments.end(), {"-y", "file:" + output});
}

std::string MetadataFileText(const std::string& comment)
{
    std::string text = ";FFMETADATA1\ncomment=";
    for (char c : comment) {
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n')
            text += '\\';
        text += c;
    }
    return text + "\n";
}

}  // namespace reelout
