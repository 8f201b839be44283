// The movie exporter: a catalogue of engines, container formats, codecs and
// qualities, and one export run (Begin, AddFrame per frame, End) that feeds
// the frames to the ffmpeg program or to a built-in writer. The plug-in
// ReelOutHost hands exporters out through a qvl::IFactory; the library ReelOut
// through its exported CreateObject.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <cstdio>

namespace reelout {

// Catalogue records; callers in other modules read their fields directly.
struct QualityRecord {
    int id;
    const char* key;
    const char* name;
};

struct CodecRecord {
    int id;
    const char* key;
    const char* name;
    const QualityRecord* const* qualities;
    int qualityCount;
};

struct EngineRecord {
    int id;
    const char* key;
    const char* name;
    bool available;
};

struct FormatRecord {
    int id;
    const char* key;
    const char* name;
    const char* extension;
    const EngineRecord* engine;
    const CodecRecord* const* codecs;
    int codecCount;
};

// Called with the number of frames written so far; for the ffmpeg engine on
// the engine's output-reader thread.
using ProgressCallback = void (*)(void* userData, int frames);

// Frame kinds of AddFrame.
constexpr int kFrameJpeg = 0;
// Packed rows of the source size, 3 bytes per pixel in red, green, blue
// order, top row first.
constexpr int kFrameRgb = 1;

// Metadata targets.
constexpr int kMetadataSideFile = 1;
constexpr int kMetadataEmbedded = 2;

struct IReelOut5 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.moviexporter.IReelOut/5.0")
    virtual bool SetEnginePath(const char* path) = 0;
    virtual bool GetFormats(const FormatRecord** formats, int* count) = 0;
    virtual bool GetEngines(const EngineRecord** engines, int* count) = 0;
    virtual bool SelectFormat(int formatId, int codecId, int qualityId) = 0;
    virtual bool SetOutputFile(const char* path) = 0;
    // 1 to 100 frames per second.
    virtual bool SetFrameRate(int framesPerSecond) = 0;
    virtual bool SetFrameSize(int width, int height) = 0;
    virtual bool SetProgressCallback(ProgressCallback callback, void* userData) = 0;
    virtual bool Begin() = 0;
    virtual bool AddFrame(int kind, const void* data, int size) = 0;
    virtual bool End() = 0;
    // The ffmpeg engine copies the program's output there; always false.
    virtual bool SetEngineLogFile(FILE* file) = 0;
    virtual const FormatRecord* FindFormat(const char* extension, const char* engineKey) = 0;
    virtual const CodecRecord* FindCodec(const FormatRecord* format, const char* codecKey) = 0;
    virtual const QualityRecord* FindQuality(const CodecRecord* codec, const char* qualityKey) = 0;
    virtual bool SelectByNames(const char* extension, const char* engineKey, const char* codecKey,
                               const char* qualityKey) = 0;
    virtual bool SetImageNamePattern(const char* pattern) = 0;
    virtual bool IsEngineAvailable(int engineId) = 0;
    virtual bool SetQuickTimeParameter(int selector, int first, int second) = 0;
    virtual bool SetQuickTimeFlag(int flag) = 0;

protected:
    ~IReelOut5() = default;
};

// Encodings of metadata texts: plain, base64, CDATA.
struct IReelOut5_1 : IReelOut5 {
    QVL_INTERFACE_ID("com.velquor.general.moviexporter.IReelOut/5.1")
    virtual bool SetMetadataInt(const char* key, int value) = 0;
    virtual bool SetMetadataDouble(const char* key, double value) = 0;
    virtual bool SetMetadataStringAs(const char* key, const char* value, int encoding) = 0;
    virtual bool SetMetadataString(const char* key, const char* value) = 0;
    virtual bool SetMetadataBytes(const char* key, const unsigned char* bytes, int count) = 0;
    virtual bool RemoveMetadata(const char* key) = 0;
    virtual bool SetMetadataTargets(int targets) = 0;
    virtual bool SetSourceWidth(int width) = 0;
    virtual bool SetSourceHeight(int height) = 0;
    // No reference is added.
    virtual qvl::IObject* GetEngineObject(const char* engineKey) = 0;
    // 8-bit RGB, packed rows; needs the "jpegset" selection.
    virtual bool WriteImage(const char* path, const void* pixels, int width, int height) = 0;
    virtual bool SetMetadataBool(const char* key, bool value) = 0;
    virtual bool SetMetadataBoolArray(const char* key, const bool* values, int count) = 0;
    virtual bool SetMetadataIntArray(const char* key, const int* values, int count) = 0;
    virtual bool SetMetadataUIntArray(const char* key, const unsigned* values, int count) = 0;
    virtual bool SetMetadataStringArray(const char* key, const char* const* values, int count, int encoding) = 0;
    virtual bool SetMetadataBoolMatrix(const char* key, const bool* values, int rowLength, int rowCount) = 0;
    virtual bool ClearMetadata() = 0;

protected:
    ~IReelOut5_1() = default;
};

struct IReelOut5_2 : IReelOut5_1 {
    QVL_INTERFACE_ID("com.velquor.general.moviexporter.IReelOut/5.2")
    virtual bool SetStereoSideBySide(int sideBySide) = 0;
    virtual bool SetMetadataDoubleArray(const char* key, const double* values, int count) = 0;

protected:
    ~IReelOut5_2() = default;
};

// The ffmpeg engine behind GetEngineObject("ffmpeg").
struct IFFMPegReelOut3 : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.general.moviexporter.IFFMPegReelOut/3.0")
    // Encoder arguments that replace the built-in presets; "" restores them.
    virtual int SetExtraArguments(const char* arguments) = 0;
    // 1 JPEG frames, 2 raw frames; after Begin it starts the program.
    virtual int SetInputKind(int kind) = 0;
    virtual int SetAddSilentAudio(bool add) = 0;
    virtual int GetAddSilentAudio(bool* out) = 0;

protected:
    ~IFFMPegReelOut3() = default;
};

// Exports of the library ReelOut. CreateObject's exporter has no reference
// yet: the caller's first query takes it.
using CreateReelOutFn = qvl::IObject* (*)();
using GetReelOutVersionFn = void (*)(int* major, int* minor);
constexpr const char* kReelOutLibraryName = "libReelOut.so";
constexpr int kReelOutMajorVersion = 5;

}  // namespace reelout
