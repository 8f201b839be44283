#include "FFMpegCommandLine.h"

#include <sstream>

namespace reelout {

namespace {

// Widths and heights are written in at most five characters, the frame
// rate in at most four.
constexpr size_t kSideCharacters = 5;
constexpr size_t kRateCharacters = 4;

// Appends each piece to the line exactly as given and its words, or the one
// value it quotes, to the arguments.
class RunBuilder {
public:
    explicit RunBuilder(FFMpegRun& run) : m_run(run)
    {
        m_run.line.clear();
        m_run.arguments.clear();
    }
    void Piece(const std::string& text)
    {
        m_run.line += text;
        for (std::string& word : SplitArguments(text))
            m_run.arguments.push_back(std::move(word));
    }
    // The value between double quotes on the line, a double quote in it
    // behind a backslash; one argument, `prefix` before it, when run.
    void Quoted(const std::string& prefix, const std::string& value)
    {
        m_run.line += '"';
        for (char c : value) {
            if (c == '"')
                m_run.line += '\\';
            m_run.line += c;
        }
        m_run.line += '"';
        m_run.arguments.push_back(prefix + value);
    }
    // Only run, never on the line.
    void Argument(const std::string& argument) { m_run.arguments.push_back(argument); }
    // Only on the line, the start of the argument that follows.
    void LineText(const std::string& text) { m_run.line += text; }

private:
    FFMpegRun& m_run;
};

bool Fits(int value, size_t characters) { return std::to_string(value).size() <= characters; }

std::string SizePiece(int width, int height) { return " -s " + std::to_string(width) + "x" + std::to_string(height); }

const char* QualityPiece(int quality)
{
    switch (quality) {
    case 1:
        return " -crf 20.0 -q:v 9 ";
    case 2:
        return " -crf 17.0 -q:v 5 ";
    case 3:
        return " -crf 16.0 -q:v 2.5 ";
    default:
        return "";
    }
}

// The codecs each container is written with: avi, mp4 and mov make no
// command line with another; flv and webm take any, giving "-c:v " with
// nothing after it; gif has no codec piece.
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

void AppendCodec(RunBuilder& builder, const FFMpegSettings& settings)
{
    static const char* const kEncoders[] = {nullptr,    nullptr, "libx264 ", "flv ",   "mpeg4 ",
                                            "huffyuv ", "png ",  "mjpeg ",   "libvpx "};
    if (!Listed(settings.container, settings.codec) || settings.codec < 2 || settings.codec > 8)
        return;
    builder.Piece(kEncoders[settings.codec]);
    if (!settings.extraArguments.empty()) {
        builder.Piece(settings.extraArguments + " ");
        return;
    }
    if (settings.codec == 2)
        builder.Piece(" -preset slow -profile:v main -tune film -pix_fmt yuvj420p -color_range 2 -threads 4 ");
    if (settings.codec != 5 && settings.codec != 6)
        builder.Piece(QualityPiece(settings.quality));
}

void AppendComment(RunBuilder& builder, const FFMpegSettings& settings)
{
    if (settings.comment.empty())
        return;
    builder.Piece(" -metadata ");
    builder.LineText("comment=");
    builder.Quoted("comment=", settings.comment);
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

bool BuildFirstPass(const FFMpegSettings& settings, const std::string& output, FFMpegRun& run)
{
    RunBuilder builder(run);
    if (settings.program.empty() || output.empty() || settings.container < 1 || settings.container > 6 ||
        !Accepts(settings.container, settings.codec) || !Fits(settings.frameRate, kRateCharacters))
        return false;
    builder.Quoted("", settings.program);
    // Each line of ffmpeg's output then carries its level, so that its
    // error lines are told from any text it echoes, such as a file name.
    builder.Argument("-loglevel");
    builder.Argument("level+info");
    if (settings.inputKind == kInputJpeg) {
        builder.Piece("-f image2pipe -c:v mjpeg ");
    } else if (settings.inputKind == kInputRaw) {
        if (!Fits(settings.sourceWidth, kSideCharacters) || !Fits(settings.sourceHeight, kSideCharacters))
            return false;
        builder.Piece("-f rawvideo -c:v rawvideo -pix_fmt rgb24 ");
        builder.Piece(SizePiece(settings.sourceWidth, settings.sourceHeight));
    } else {
        return false;
    }
    builder.Piece(" -r " + std::to_string(settings.frameRate));
    builder.Piece(" -i - ");
    if (settings.inputKind == kInputRaw) {
        builder.Piece("-vf ");
        builder.Quoted("", "vflip");
    }
    builder.Piece(" ");

    static const char* const kContainers[] = {nullptr,     "avi -c:v ", "mp4 -c:v ", "mov -c:v ", "gif -pix_fmt rgb24",
                                              "flv -c:v ", "webm -c:v "};
    builder.Piece(std::string("-f ") + kContainers[settings.container]);
    if (settings.container != 4)
        AppendCodec(builder, settings);
    if (settings.outputWidth > 0 && settings.outputHeight > 0) {
        if (!Fits(settings.outputWidth, kSideCharacters) || !Fits(settings.outputHeight, kSideCharacters))
            return false;
        builder.Piece(SizePiece(settings.outputWidth, settings.outputHeight));
    }
    AppendComment(builder, settings);
    if (settings.stereoSideBySide && settings.container == 6 && !settings.addSilentAudio) {
        builder.Piece(" -metadata ");
        builder.Quoted("", "stereo_mode=left_right");
        builder.Piece(" ");
    }
    builder.Piece(" -y ");
    builder.Quoted("file:", output);
    return run.line.size() <= kMaxCommandLine;
}

void BuildSilentAudioPass(const FFMpegSettings& settings, const std::string& input, const std::string& output,
                          FFMpegRun& run)
{
    RunBuilder builder(run);
    // The line names no program; the run does.
    builder.Argument(settings.program);
    builder.Piece(" -f lavfi -i aevalsrc=0 -i ");
    builder.Quoted("file:", input);
    builder.Piece(" -shortest -c:v copy -c:a ");
    builder.Piece(settings.container == 6 ? " libvorbis " : " aac ");
    builder.Piece(" -strict experimental ");
    AppendComment(builder, settings);
    if (settings.stereoSideBySide && settings.container == 6)
        builder.Piece(" -metadata stereo_mode=left_right ");
    builder.Piece(" -y ");
    builder.Quoted("file:", output);
}

}  // namespace reelout
