// What an exporter can write: engines, container formats, codecs and
// qualities linked to one another, and the tables that turn their
// identifiers into the codes each engine understands.
#pragma once

#include <reelout/IReelOut.h>

#include <map>
#include <set>
#include <vector>

namespace reelout {

enum EngineId { kEngineInternal = 1, kEngineFfmpeg = 2, kEngineQuickTime = 3 };
enum FormatId { kFormatVkv = 5, kFormatJpegSet = 6, kFormatQuickTimeMov = 7 };

class CCatalogue {
public:
    CCatalogue();
    CCatalogue(const CCatalogue&) = delete;
    CCatalogue& operator=(const CCatalogue&) = delete;

    // Makes the lists anew; the engine list takes copies of the engine
    // records with their flags of this moment.
    void Build();

    const FormatRecord* Formats() const { return m_formats.data(); }
    int FormatCount() const { return static_cast<int>(m_formats.size()); }
    const EngineRecord* Engines() const { return m_engineList.data(); }
    int EngineCount() const { return static_cast<int>(m_engineList.size()); }

    const FormatRecord* FindFormat(const char* extension, const char* engineKey) const;
    static const CodecRecord* FindCodec(const FormatRecord* format, const char* codecKey);
    static const QualityRecord* FindQuality(const CodecRecord* codec, const char* qualityKey);

    // Availability: the set decides, the engine record's flag follows.
    void SetAvailable(int engineId, bool available);
    void MarkUnavailable(int engineId);
    bool IsAvailable(int engineId) const { return m_available.count(engineId) != 0; }

    // Engine codes; false when the identifier is not in the table.
    static bool FfmpegContainer(int formatId, int* code);
    static bool FfmpegCodec(int codecId, int* code);
    static bool FfmpegQuality(int qualityId, int* code);
    static bool JpegQuality(int qualityId, int* quality);
    static bool QuickTimeCodec(int codecId, int* code);
    static bool QuickTimeQuality(int qualityId, int* code);

private:
    EngineRecord m_engines[3];
    std::vector<EngineRecord> m_engineList;
    std::vector<FormatRecord> m_formats;
    std::set<int> m_available;
};

}  // namespace reelout
