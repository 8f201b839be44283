/*
 * Links fixed records by pointer, from format to engine and codecs and from codec to qualities,
 * and searches them by key. The constructor builds the lists; a caller then narrows its choice
 * from format to codec to quality, and the static tables turn the chosen identifiers into engine
 * codes. Formats point into the catalogue's own engine records, so a changed availability flag
 * shows through them at once, while the separate engine list holds copies until the next Build.
 * List order matters throughout, because each search takes the first match.
 */
#include "Catalogue.h"

#include <cstring>

namespace reelout {

namespace {

// The numbers are the keys of the quality tables at the end of the file, so changing one means
// changing it there too.
const QualityRecord kLow{1, "low", "Low Quality"};
const QualityRecord kNormal{2, "normal", "Normal Quality"};
const QualityRecord kHigh{3, "high", "High Quality"};
// Listed by no codec; every engine refuses it.
const QualityRecord kLossless{4, "lossless", "Lossless Quality"};
const QualityRecord kDefault{5, "default", "Default Quality"};

const QualityRecord* const kGraded[] = {&kLow, &kNormal, &kHigh};
const QualityRecord* const kDefaultOnly[] = {&kDefault};
// Default stands first, so a JPEG search without a quality key gives kDefault; with kGraded the
// same search gives kLow.
const QualityRecord* const kJpegQualities[] = {&kDefault, &kLow, &kNormal, &kHigh};

// The list must be the array itself, since its length comes from sizeof: kGraded has three
// pointers and gives 3. A pointer in its place would give a wrong count.
#define QVL_CODEC(id, key, name, list)                                                                                 \
    CodecRecord { id, key, name, list, static_cast<int>(sizeof(list) / sizeof(list[0])) }
const CodecRecord kH264 = QVL_CODEC(1, "h264", "H.264/MPEG-4 AVC", kGraded);
const CodecRecord kGif = QVL_CODEC(2, "gif", "GIF", kDefaultOnly);
const CodecRecord kRaw = QVL_CODEC(3, "raw", "Uncompressed Data", kDefaultOnly);
const CodecRecord kJpg = QVL_CODEC(4, "jpg", "JPEG", kJpegQualities);
const CodecRecord kSorenson263 = QVL_CODEC(5, "sorensonh263", "Sorenson H.263", kGraded);
const CodecRecord kMpeg4 = QVL_CODEC(6, "mpeg4", "MPEG-4 Part 2", kGraded);
const CodecRecord kHuffyuv = QVL_CODEC(7, "Huffyuv", "HuffYUV (lossless)", kDefaultOnly);
const CodecRecord kPng = QVL_CODEC(8, "png", "PNG (Portable Network Graphics)", kDefaultOnly);
const CodecRecord kMjpg = QVL_CODEC(9, "mjpg", "Motion JPEG", kGraded);
const CodecRecord kMjpg2000 = QVL_CODEC(10, "mjpg2000", "Motion JPEG 2000", kGraded);
const CodecRecord kSorenson3 = QVL_CODEC(11, "sorenson3", "Sorenson 3", kGraded);
const CodecRecord kVpx = QVL_CODEC(12, "vpx", "VPX", kGraded);
#undef QVL_CODEC

const CodecRecord* const kAviCodecs[] = {&kMpeg4, &kHuffyuv, &kMjpg};
const CodecRecord* const kMovCodecs[] = {&kH264, &kPng, &kMjpg, &kMpeg4};
const CodecRecord* const kFlvCodecs[] = {&kSorenson263, &kH264};
const CodecRecord* const kGifCodecs[] = {&kGif};
const CodecRecord* const kVkvCodecs[] = {&kRaw};
const CodecRecord* const kJpegSetCodecs[] = {&kJpg};
// Motion JPEG must stay ahead of Motion JPEG 2000. The key "mjpg" is also part of "mjpg2000", so
// the other order would give codec 10 for "mjpg" instead of 9.
const CodecRecord* const kQtMovCodecs[] = {&kMjpg, &kPng, &kH264, &kMjpg2000, &kSorenson3, &kMpeg4};
const CodecRecord* const kMp4Codecs[] = {&kH264, &kMpeg4};
const CodecRecord* const kWebmCodecs[] = {&kVpx};

// A null `code` only asks whether the identifier is known. On a miss `code` is left as it was, so
// callers must look at the answer first.
bool Lookup(const std::map<int, int>& table, int id, int* code)
{
    const auto found = table.find(id);
    if (found == table.end())
        return false;
    if (code != nullptr)
        *code = found->second;
    return true;
}

// A null or empty part matches everything, even a null text, which is how a search leaves a key
// open. Otherwise any substring counts, and case matters.
bool Contains(const char* text, const char* part)
{
    return part == nullptr || *part == '\0' || (text != nullptr && std::strstr(text, part) != nullptr);
}

}  // namespace

// Build picks the engines by position, so this order must stay. The flags start true but the set
// starts empty, so IsAvailable answers false until SetAvailable adds an engine.
CCatalogue::CCatalogue()
    : m_engines{{kEngineInternal, "internal", "Built-in", true},
                {kEngineFfmpeg, "ffmpeg", "FFmpeg library", true},
                {kEngineQuickTime, "qt", "Apple QuickTime", true}}
{
    Build();
}

// Refills both vectors, so pointers got earlier from Formats, Engines or FindFormat must not be
// used after a second call.
void CCatalogue::Build()
{
    m_engineList.assign(std::begin(m_engines), std::end(m_engines));
    const EngineRecord* internal = &m_engines[0];
    const EngineRecord* ffmpeg = &m_engines[1];
    const EngineRecord* qt = &m_engines[2];
#define QVL_FORMAT(id, key, name, ext, engine, list)                                                                   \
    FormatRecord{id, key, name, ext, engine, list, static_cast<int>(sizeof(list) / sizeof(list[0]))}
    // Two formats have the extension "mov". A search for it without an engine key gives format 2
    // of ffmpeg; with "qt" it passes over that one and gives format 7. Identifiers 5, 6 and 7 must
    // agree with FormatId in the header.
    m_formats = {QVL_FORMAT(1, "avi", "AVI", "avi", ffmpeg, kAviCodecs),
                 QVL_FORMAT(2, "mov", "QuickTime MOV", "mov", ffmpeg, kMovCodecs),
                 QVL_FORMAT(3, "flv", "Flash FLV", "flv", ffmpeg, kFlvCodecs),
                 QVL_FORMAT(4, "gif", "GIF", "gif", ffmpeg, kGifCodecs),
                 QVL_FORMAT(5, "vkv", "Velquor Carvenix Movie", "vkv", internal, kVkvCodecs),
                 QVL_FORMAT(6, "jpegset", "Set of JPEGs", "jpg", internal, kJpegSetCodecs),
                 QVL_FORMAT(7, "mov", "QuickTime MOV", "mov", qt, kQtMovCodecs),
                 QVL_FORMAT(8, "mp4", "MP4", "mp4", ffmpeg, kMp4Codecs),
                 QVL_FORMAT(9, "webm", "WebM", "webm", ffmpeg, kWebmCodecs)};
#undef QVL_FORMAT
}

// Both keys must match the same record. Availability is not looked at, so the format found may
// belong to an engine that cannot be used.
const FormatRecord* CCatalogue::FindFormat(const char* extension, const char* engineKey) const
{
    for (const FormatRecord& format : m_formats) {
        if (Contains(format.extension, extension) && Contains(format.engine->key, engineKey))
            return &format;
    }
    return nullptr;
}

// A null format gives null, so the result of FindFormat can be passed straight in. Without a key
// the format's first codec is the answer.
const CodecRecord* CCatalogue::FindCodec(const FormatRecord* format, const char* codecKey)
{
    if (format == nullptr)
        return nullptr;
    for (int i = 0; i < format->codecCount; ++i) {
        if (Contains(format->codecs[i]->key, codecKey))
            return format->codecs[i];
    }
    return nullptr;
}

// Takes a null codec the same way, so all three searches can be chained and checked once at the
// end.
const QualityRecord* CCatalogue::FindQuality(const CodecRecord* codec, const char* qualityKey)
{
    if (codec == nullptr)
        return nullptr;
    for (int i = 0; i < codec->qualityCount; ++i) {
        if (Contains(codec->qualities[i]->key, qualityKey))
            return codec->qualities[i];
    }
    return nullptr;
}

void CCatalogue::SetAvailable(int engineId, bool available)
{
    if (available)
        m_available.insert(engineId);
    for (EngineRecord& engine : m_engines) {
        if (engine.id == engineId)
            engine.available = available;
    }
}

void CCatalogue::MarkUnavailable(int engineId)
{
    m_available.erase(engineId);
    SetAvailable(engineId, false);
}

bool CCatalogue::FfmpegContainer(int formatId, int* code)
{
    // The codes match the positions in kContainers in FFMpegCommandLine.cpp: format 8, MP4,
    // becomes 2, which stands for "mp4 -c:v ". Formats of the other two engines are absent and
    // give false.
    static const std::map<int, int> table{{1, 1}, {8, 2}, {2, 3}, {4, 4}, {3, 5}, {9, 6}};
    return Lookup(table, formatId, code);
}

bool CCatalogue::FfmpegCodec(int codecId, int* code)
{
    // Codes from 2 up pick the encoder in AppendCodec: codec 1, H.264, becomes 2 and so libx264.
    // GIF becomes 1, which has no encoder name.
    static const std::map<int, int> table{{2, 1}, {1, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {12, 8}};
    return Lookup(table, codecId, code);
}

bool CCatalogue::FfmpegQuality(int qualityId, int* code)
{
    // Default becomes 0, for which QualityPiece adds no quality options.
    static const std::map<int, int> table{{5, 0}, {1, 1}, {2, 2}, {3, 3}};
    return Lookup(table, qualityId, code);
}

bool CCatalogue::JpegQuality(int qualityId, int* quality)
{
    // Gives a JPEG quality figure rather than an engine code; default and high both give 100.
    static const std::map<int, int> table{{1, 70}, {2, 86}, {3, 100}, {5, 100}};
    return Lookup(table, qualityId, quality);
}

bool CCatalogue::QuickTimeCodec(int codecId, int* code)
{
    // Codes 1 and 7 are never produced; the engine's tests expect both to be refused.
    static const std::map<int, int> table{{9, 0}, {8, 2}, {1, 3}, {10, 4}, {11, 5}, {6, 6}};
    return Lookup(table, codecId, code);
}

bool CCatalogue::QuickTimeQuality(int qualityId, int* code)
{
    // The engine has no code of its own for default, so it shares 5 with high.
    static const std::map<int, int> table{{1, 3}, {2, 4}, {3, 5}, {5, 5}};
    return Lookup(table, qualityId, code);
}

}  // namespace reelout
