// The movie exporter: its catalogue, the choice of engine, format, codec and
// quality, the metadata items, and one export run handed to the ffmpeg
// engine, to a built-in writer or to the QuickTime engine library. The same class serves the plug-in
// ReelOutHost and the library ReelOut.
#pragma once

#include "Catalogue.h"
#include "FFMpegReelOut.h"
#include "MetadataStore.h"
#include "PictureSetWriter.h"
#include "RawMovieWriter.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <pvx/PvxLibrary.h>
#include <reelout/IQuickTimeReelOut.h>
#include <reelout/IReelOut.h>

#include <memory>
#include <string>
#include <vector>

namespace reelout {

class CReelOutImpl : public IReelOut5_2, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CReelOutImpl)
    // libraryFolder: where the JPEG serializer and the QuickTime engine are
    // looked for; empty for the folder of this module and then its parent.
    explicit CReelOutImpl(std::string libraryFolder = std::string());
    ~CReelOutImpl();
    // False when the JPEG serializer cannot be loaded: no exporter then.
    // Without the QuickTime engine the "qt" engine is only unavailable.
    bool Initialize();

    int QueryInterface(const char* id, void** out) override;

    bool SetEnginePath(const char* path) override;
    bool GetFormats(const FormatRecord** formats, int* count) override;
    bool GetEngines(const EngineRecord** engines, int* count) override;
    bool SelectFormat(int formatId, int codecId, int qualityId) override;
    bool SetOutputFile(const char* path) override;
    bool SetFrameRate(int framesPerSecond) override;
    bool SetFrameSize(int width, int height) override;
    bool SetProgressCallback(ProgressCallback callback, void* userData) override;
    bool Begin() override;
    bool AddFrame(int kind, const void* data, int size) override;
    bool End() override;
    bool SetEngineLogFile(FILE* file) override;
    const FormatRecord* FindFormat(const char* extension, const char* engineKey) override;
    const CodecRecord* FindCodec(const FormatRecord* format, const char* codecKey) override;
    const QualityRecord* FindQuality(const CodecRecord* codec, const char* qualityKey) override;
    bool SelectByNames(const char* extension, const char* engineKey, const char* codecKey,
                       const char* qualityKey) override;
    bool SetImageNamePattern(const char* pattern) override;
    bool IsEngineAvailable(int engineId) override;
    bool SetQuickTimeParameter(int selector, int first, int second) override;
    bool SetQuickTimeFlag(int flag) override;

    bool SetMetadataInt(const char* key, int value) override;
    bool SetMetadataDouble(const char* key, double value) override;
    bool SetMetadataStringAs(const char* key, const char* value, int encoding) override;
    bool SetMetadataString(const char* key, const char* value) override;
    bool SetMetadataBytes(const char* key, const unsigned char* bytes, int count) override;
    bool RemoveMetadata(const char* key) override;
    bool SetMetadataTargets(int targets) override;
    bool SetSourceWidth(int width) override;
    bool SetSourceHeight(int height) override;
    qvl::IObject* GetEngineObject(const char* engineKey) override;
    bool WriteImage(const char* path, const void* pixels, int width, int height) override;
    bool SetMetadataBool(const char* key, bool value) override;
    bool SetMetadataBoolArray(const char* key, const bool* values, int count) override;
    bool SetMetadataIntArray(const char* key, const int* values, int count) override;
    bool SetMetadataUIntArray(const char* key, const unsigned* values, int count) override;
    bool SetMetadataStringArray(const char* key, const char* const* values, int count, int encoding) override;
    bool SetMetadataBoolMatrix(const char* key, const bool* values, int rowLength, int rowCount) override;
    bool ClearMetadata() override;
    bool SetStereoSideBySide(int sideBySide) override;
    bool SetMetadataDoubleArray(const char* key, const double* values, int count) override;

    // For tests.
    CFFMpegReelOut& Engine() { return *m_ffmpeg; }
    int SelectedEngine() const { return m_engineKind; }
    const CMetadataStore& Metadata() const { return m_metadata; }
    // The side file that End writes for the current output path.
    std::string SideFilePath() const;

private:
    std::vector<std::string> LibraryFolders() const;
    IJpgSerializer* Serializer();
    IQuickTimeReelOut* QuickTime();
    bool DecodeJpeg(const void* data, int size, int* width, int* height);
    // Packed red, green, blue rows of width x height; raw frames are the
    // caller's and are copied before they are converted.
    bool AddQuickTimeFrame(void* pixels, int width, int height, bool callersPixels);

    std::string m_libraryFolder;
    CCatalogue m_catalogue;
    qvl::Ref<CFFMpegReelOut> m_ffmpeg;
    CRawMovieWriter m_raw;
    CPictureSetWriter m_pictures;
    pvx::Ref<pvx::DLL> m_serializerLibrary;
    IJpgSerializer* m_serializer = nullptr;
    pvx::Ref<pvx::DLL> m_quickTimeLibrary;
    IQuickTimeReelOut* m_quickTime = nullptr;
    int m_quickTimeFrames = 0;
    // The frame size of the QuickTime engine's last Begin.
    int m_quickTimeWidth = 0;
    int m_quickTimeHeight = 0;
    pvx::SimpleImage m_sourceCopy;
    pvx::SimpleImage m_work;
    int m_engineKind = 0;
    int m_frameRate = 15;
    int m_width = -1;
    int m_height = -1;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    std::string m_outputPath;
    ProgressCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    std::vector<unsigned char> m_decoded;
    CMetadataStore m_metadata;
    int m_targets = 0;
};

// Creates and initialises an exporter; null when it cannot be initialised.
// The result has no reference yet.
CReelOutImpl* CreateReelOut(const std::string& libraryFolder = std::string());

}  // namespace reelout
