/*
 * Keeps the caller's settings and drives one of four engines with them: ffmpeg, the raw movie
 * writer, the picture-set writer or QuickTime. SelectFormat picks the engine, Begin copies the
 * stored settings into it, AddFrame converts each frame to what it takes, and End closes it and
 * may write the metadata beside the output. The chosen engine kind steers all these calls, so a
 * format has to be selected before Begin and kept until End. The JPEG serializer and QuickTime
 * come from libraries loaded at run time, which must outlive the objects made by them.
 */
#include "ReelOutImpl.h"

#include <pvx/PvxFilters.h>
#include <qvl/platform/Platform.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>
#include <qvl/utils/TextEncoding.h>

#include <sys/stat.h>

#include <new>

namespace reelout {

namespace {

constexpr int kMaxFrameRate = 100;
constexpr int kMaxSide = 10000;
constexpr long long kMaxPixels = 25000000;

// Begin, AddFrame, End and SetMetadataTargets switch on these kinds and fail for one they don't
// list, so a new engine needs a case in each.
enum EngineKind { kKindNone = 0, kKindFfmpeg = 1, kKindRaw = 2, kKindPictures = 3, kKindQuickTime = 4 };

// The folder of this module's file: the plug-in's or the library's.
std::string OwnFolder()
{
    // Its address lies inside this module, which is how the module's own file is found rather than
    // the main program's.
    static const int anchor = 0;
    return FileSystem::GetDirectory(qvl::platform::ModulePath(&anchor));
}

// An existing file of any kind but a folder.
bool IsFileButNoFolder(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

// Turns a plain array into the texts the metadata store takes. A count below 1 gives an empty
// list; the setters refuse that beforehand.
template <class T, class F>
std::vector<std::string> Texts(const T* values, int count, F convert)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(convert(values[i]));
    return texts;
}

std::string BoolText(bool value) { return value ? "1" : "0"; }

// The entry of the library at the path, which stays loaded in library while
// it is held; null when either is missing.
void* LoadEntry(const std::string& path, const char* entry, pvx::Ref<pvx::DLL>& library)
{
    library = new pvx::DLL(path);
    // A library that cannot be loaded is an ordinary case here: the callers go on to the next
    // folder.
    try {
        library->Load();
    } catch (const pvx::Exception&) {
        return nullptr;
    }
    return library->GetFunction(entry);
}

}  // namespace

// Returns null when memory runs out or Initialize fails. No reference is added on success, so the
// caller has to take one.
CReelOutImpl* CreateReelOut(const std::string& libraryFolder)
{
    auto* exporter = new (std::nothrow) CReelOutImpl(libraryFolder);
    if (exporter != nullptr && !exporter->Initialize()) {
        // The count's own path deletes it.
        exporter->AddRef();
        exporter->Release();
        exporter = nullptr;
    }
    return exporter;
}

CReelOutImpl::CReelOutImpl(std::string libraryFolder)
    : m_libraryFolder(std::move(libraryFolder)), m_ffmpeg(new CFFMpegReelOut())
{
}

CReelOutImpl::~CReelOutImpl()
{
    m_ffmpeg = nullptr;
    // The members are destroyed only after this body has run, so the library with the serializer's
    // code is still loaded for this call.
    if (m_serializer != nullptr)
        m_serializer->Release();
    // Before its library goes with the members.
    if (m_quickTime != nullptr)
        m_quickTime->Release();
}

// The JPEG serializer is required and QuickTime is optional: without the first there is no
// exporter, without the second only its engine is marked unavailable.
bool CReelOutImpl::Initialize()
{
    if (Serializer() == nullptr)
        return false;
    const bool quickTime = QuickTime() != nullptr;
    m_catalogue.SetAvailable(kEngineInternal, true);
    if (quickTime)
        m_catalogue.SetAvailable(kEngineQuickTime, true);
    else
        m_catalogue.MarkUnavailable(kEngineQuickTime);
    // Stays so until SetEnginePath accepts a program file.
    m_catalogue.SetAvailable(kEngineFfmpeg, false);
    return true;
}

// A folder set by the caller replaces the default search instead of adding to it.
std::vector<std::string> CReelOutImpl::LibraryFolders() const
{
    if (!m_libraryFolder.empty())
        return {m_libraryFolder};
    // The plug-in lies one level below the program's libraries.
    const std::string own = OwnFolder();
    return {own, FileSystem::GetDirectory(own)};
}

// Loads the serializer on first use and keeps it. A failure is not remembered, so a later call
// searches the folders again.
IJpgSerializer* CReelOutImpl::Serializer()
{
    if (m_serializer != nullptr)
        return m_serializer;
    for (const std::string& folder : LibraryFolders()) {
        // Held for one pass of the loop only, so a library without a usable serializer is let go
        // before the next folder is tried.
        pvx::Ref<pvx::DLL> library;
        auto make = reinterpret_cast<MakeJpgSerializerFn>(
            LoadEntry(folder + "/" + kJpgSerializerLibraryName, kMakeJpgSerializerName, library));
        IJpgSerializer* serializer = make != nullptr ? make() : nullptr;
        if (serializer == nullptr)
            continue;
        serializer->AddRef();
        // Keeps the library loaded for as long as the exporter holds the serializer made by it.
        m_serializerLibrary = library;
        m_serializer = serializer;
        return m_serializer;
    }
    return nullptr;
}

// Searches like Serializer, but an engine counts only once its own Initialize has succeeded too.
IQuickTimeReelOut* CReelOutImpl::QuickTime()
{
    if (m_quickTime != nullptr)
        return m_quickTime;
    for (const std::string& folder : LibraryFolders()) {
        pvx::Ref<pvx::DLL> library;
        auto create = reinterpret_cast<CreateQuickTimeReelOutFn>(
            LoadEntry(folder + "/" + kQuickTimeReelOutLibraryName, kCreateQuickTimeReelOutName, library));
        IQuickTimeReelOut* engine = create != nullptr ? create(kQuickTimeReelOutVersion) : nullptr;
        if (engine == nullptr)
            continue;
        // Taken before Initialize so that the Release on failure balances it, while the local
        // library reference still keeps the engine's code loaded.
        engine->AddRef();
        if (engine->Initialize() < 0) {
            engine->Release();
            continue;
        }
        m_quickTimeLibrary = library;
        m_quickTime = engine;
        return m_quickTime;
    }
    return nullptr;
}

// The older interface ids are answered with the newest interface, so callers of all three versions
// share one object.
int CReelOutImpl::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IReelOut5_2>(IReelOut5_2::IID(), this), qvl::QueryPart<IReelOut5_2>(IReelOut5_1::IID(), this),
         qvl::QueryPart<IReelOut5_2>(IReelOut5::IID(), this), qvl::QueryPart<IReelOut5_2>(qvl::IObject::IID(), this),
         qvl::QueryPart<IReelOut5_2>(qvl::IObjectBase::IID(), this)});
}

// Sets the ffmpeg program and with it the engine's availability. A null path changes nothing; a
// path that is refused also marks the engine unavailable.
bool CReelOutImpl::SetEnginePath(const char* path)
{
    if (path == nullptr)
        return false;
    const bool accepted = !m_ffmpeg->IsBegun() && IsFileButNoFolder(path);
    if (accepted)
        m_ffmpeg->Settings().program = path;
    m_catalogue.SetAvailable(kEngineFfmpeg, accepted);
    return accepted;
}

bool CReelOutImpl::GetFormats(const FormatRecord** formats, int* count)
{
    // Runs ahead of the pointer check, so a call with null pointers still builds the catalogue
    // although it returns false.
    m_catalogue.Build();
    if (formats == nullptr || count == nullptr)
        return false;
    *formats = m_catalogue.Formats();
    *count = m_catalogue.FormatCount();
    return true;
}

bool CReelOutImpl::GetEngines(const EngineRecord** engines, int* count)
{
    if (engines == nullptr || count == nullptr)
        return false;
    *engines = m_catalogue.Engines();
    *count = m_catalogue.EngineCount();
    return true;
}

// Translates catalogue ids into the engine's own values. The engine kind changes only on success,
// so after a refusal the earlier choice still stands.
bool CReelOutImpl::SelectFormat(int formatId, int codecId, int qualityId)
{
    int container = 0;
    if (formatId == kFormatQuickTimeMov) {
        int codec = 0;
        int quality = 0;
        // Both ids are translated before the engine is told anything, so an unknown id never
        // reaches it.
        if (!m_catalogue.IsAvailable(kEngineQuickTime) || m_quickTime == nullptr ||
            !CCatalogue::QuickTimeCodec(codecId, &codec) || !CCatalogue::QuickTimeQuality(qualityId, &quality) ||
            m_quickTime->SetCodec(codec) < 0 || m_quickTime->SetQuality(quality) < 0)
            return false;
        m_engineKind = kKindQuickTime;
        return true;
    }
    if (CCatalogue::FfmpegContainer(formatId, &container)) {
        int codec = 0;
        int quality = 0;
        // A running ffmpeg must not have its settings changed under it, so the selection is
        // refused until it has finished.
        if (!m_catalogue.IsAvailable(kEngineFfmpeg) || !CCatalogue::FfmpegCodec(codecId, &codec) ||
            !CCatalogue::FfmpegQuality(qualityId, &quality) || m_ffmpeg->IsBegun())
            return false;
        FFMpegSettings& settings = m_ffmpeg->Settings();
        settings.container = container;
        settings.codec = codec;
        settings.quality = quality;
        m_engineKind = kKindFfmpeg;
        return true;
    }
    // Raw movies have neither codec nor quality, so both ids are ignored; picture sets below
    // ignore only the codec.
    if (formatId == kFormatVkv) {
        m_engineKind = kKindRaw;
        return true;
    }
    if (formatId == kFormatJpegSet) {
        int quality = 0;
        if (!CCatalogue::JpegQuality(qualityId, &quality))
            return false;
        m_pictures.quality = quality;
        m_engineKind = kKindPictures;
        return true;
    }
    return false;
}

bool CReelOutImpl::SetOutputFile(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    m_outputPath = path;
    return true;
}

// Accepts 0 to 100. As unsigned, -1 becomes 4294967295 and fails the same comparison as 101.
bool CReelOutImpl::SetFrameRate(int framesPerSecond)
{
    // Taken as unsigned: negative rates fail, 0 is accepted.
    if (static_cast<unsigned>(framesPerSecond) > static_cast<unsigned>(kMaxFrameRate))
        return false;
    m_frameRate = framesPerSecond;
    return true;
}

// Takes any positive size; Begin applies the upper limits, and only for ffmpeg.
bool CReelOutImpl::SetFrameSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    m_width = width;
    m_height = height;
    return true;
}

// The other engines are given the callback in Begin, while QuickTime frames read it from here each
// time. A change during a movie therefore reaches QuickTime only.
bool CReelOutImpl::SetProgressCallback(ProgressCallback callback, void* userData)
{
    m_callback = callback;
    m_callbackData = userData;
    return true;
}

// Hands the stored settings to the selected engine and starts it. Settings changed afterwards
// mostly wait for the next Begin.
bool CReelOutImpl::Begin()
{
    std::string comment;
    // Printed before any engine is touched, so metadata that cannot be printed stops the start
    // with nothing begun. Only ffmpeg and the picture set use the resulting comment.
    if ((m_targets & kMetadataEmbedded) != 0 && !m_metadata.Empty()) {
        std::string document;
        if (!m_metadata.Print(document))
            return false;
        // Base64 leaves plain ASCII, the form in which the pictures' EXIF comment is stored.
        comment = Base64Encode(document);
    }
    // Clears the comment of an earlier run whichever engine starts now; an ffmpeg run in progress
    // keeps its own.
    if (!m_ffmpeg->IsBegun())
        m_ffmpeg->SetComment(std::string());
    switch (m_engineKind) {
    case kKindFfmpeg: {
        // Both the sides and the area are limited: 5000 x 5000 is exactly 25000000 pixels and
        // passes, 10000 x 10000 passes the side limit but fails on area.
        if (m_ffmpeg->IsBegun() || m_width <= 0 || m_height <= 0 || m_width > kMaxSide || m_height > kMaxSide ||
            static_cast<long long>(m_width) * m_height > kMaxPixels)
            return false;
        FFMpegSettings& settings = m_ffmpeg->Settings();
        settings.frameRate = m_frameRate;
        settings.outputWidth = m_width;
        settings.outputHeight = m_height;
        settings.sourceWidth = m_sourceWidth;
        settings.sourceHeight = m_sourceHeight;
        m_ffmpeg->SetOutputPath(m_outputPath);
        m_ffmpeg->SetProgress(m_callback, m_callbackData);
        m_ffmpeg->SetComment(comment);
        return m_ffmpeg->Begin();
    }
    case kKindRaw:
        if (m_raw.IsStarted())
            return false;
        m_raw.frameRate = m_frameRate;
        m_raw.path = m_outputPath;
        // Without a valid size the writer keeps the one from its last start. If it never had one,
        // its width is still -1 and its Begin refuses.
        if (m_width > 0 && m_height > 0) {
            m_raw.width = m_width;
            m_raw.height = m_height;
        }
        m_raw.callback = m_callback;
        m_raw.callbackData = m_callbackData;
        return m_raw.Begin();
    case kKindPictures:
        if (m_pictures.started)
            return false;
        m_pictures.folder = m_outputPath;
        if (m_width > 0 && m_height > 0) {
            m_pictures.width = m_width;
            m_pictures.height = m_height;
        }
        m_pictures.callback = m_callback;
        m_pictures.callbackData = m_callbackData;
        m_pictures.comment = comment;
        if (m_outputPath.empty() || m_pictures.width < 1 || m_pictures.height < 1)
            return false;
        m_pictures.started = true;
        // Each set counts its pictures from the start again.
        m_pictures.pictureNumber = 0;
        return true;
    case kKindQuickTime:
        m_quickTimeFrames = 0;
        // The engine cannot be null here: SelectFormat chooses this kind only with the engine
        // loaded, and it is kept until the destructor.
        if (m_quickTime->Begin(m_width, m_height, m_frameRate, ToWideString(m_outputPath).c_str()) < 0)
            return false;
        // Remembered apart from the frame size, which SetFrameSize may change while the movie
        // runs.
        m_quickTimeWidth = m_width;
        m_quickTimeHeight = m_height;
        return true;
    default:
        return false;
    }
}

// Decodes into m_decoded as packed RGB and returns the picture's own size. The pixels last until
// the next decode.
bool CReelOutImpl::DecodeJpeg(const void* data, int size, int* width, int* height)
{
    IJpgSerializer* serializer = Serializer();
    int channels = 0;
    // The size is checked before the cast, which would turn a negative one into a huge count.
    // Pictures without exactly 3 channels are refused because the buffer and its users count 3
    // bytes per pixel.
    if (serializer == nullptr || size <= 0 || !serializer->LoadFromMemory(data, static_cast<uint32_t>(size)) ||
        !serializer->GetImageInfo(width, height, &channels) || channels != 3)
        return false;
    // The buffer must be large enough before GetPixels fills it: 640 x 480 needs 921600 bytes.
    m_decoded.resize(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 3);
    return serializer->GetPixels(m_decoded.data());
}

bool CReelOutImpl::AddQuickTimeFrame(void* pixels, int width, int height, bool callersPixels)
{
    // Frames are sized to the movie the engine began, whatever the frame
    // size has become since: the engine reads a frame of its own size.
    if (m_quickTimeWidth < 1 || m_quickTimeHeight < 1)
        return false;
    pvx::ExternalImageWrapper wrapper;
    if (!wrapper.Attach(pixels, width, height, 3 * width, pvx::kRgb, pvx::kUInt8, 1, 2.2))
        return false;
    pvx::ArrayDataImage* image = &wrapper;
    // The conversion below works in place. m_decoded may be overwritten, but a caller's frame has
    // to be copied first.
    if (callersPixels) {
        if (!pvx::CopyFrom(m_sourceCopy, wrapper))
            return false;
        image = &m_sourceCopy;
    }
    // The engine takes blue, green, red.
    if (!pvx::ConvertFormat(*image, pvx::kBgr))
        return false;
    const uint8_t* frame = image->data;
    if (image->width != m_quickTimeWidth || image->height != m_quickTimeHeight) {
        pvx::FilterResize resize(m_quickTimeWidth, m_quickTimeHeight, 2);
        pvx::ApplyFilter(m_work, *image, resize);
        // The engine gets a bare pointer with no size, so a resize that gave other dimensions must
        // not reach it.
        if (m_work.width != m_quickTimeWidth || m_work.height != m_quickTimeHeight)
            return false;
        frame = m_work.Data();
    }
    if (m_quickTime->AddFrame(frame) < 0)
        return false;
    if (m_callback != nullptr)
        m_callback(m_callbackData, ++m_quickTimeFrames);
    return true;
}

// Chooses the route by frame kind and engine. The size argument counts only for JPEG frames; the
// length of an RGB frame follows from the source width and height.
bool CReelOutImpl::AddFrame(int kind, const void* data, int size)
{
    if ((kind != kFrameJpeg && kind != kFrameRgb) || data == nullptr)
        return false;
    if (kind == kFrameJpeg) {
        int width = 0;
        int height = 0;
        switch (m_engineKind) {
        case kKindFfmpeg:
            // A negative count would read before or past the caller's frame.
            if (size < 0)
                return false;
            m_ffmpeg->Settings().inputKind = kInputJpeg;
            // ffmpeg takes the JPEG bytes as they are, whereas the raw and QuickTime routes below
            // have to decode them first.
            return m_ffmpeg->WriteFrame(data, static_cast<size_t>(size));
        case kKindRaw:
            return DecodeJpeg(data, size, &width, &height) && m_raw.AddFrame(m_decoded.data(), width, height);
        case kKindPictures:
            // Passed on still encoded; the picture writer gets the serializer to work with them.
            return m_pictures.AddEncodedFrame(data, size, Serializer());
        case kKindQuickTime:
            return DecodeJpeg(data, size, &width, &height) && AddQuickTimeFrame(m_decoded.data(), width, height, false);
        default:
            return false;
        }
    }
    // RGB data carries no size of its own, so SetSourceWidth and SetSourceHeight must have been
    // called first. JPEG frames have already returned above and don't need them.
    if (m_sourceWidth < 1 || m_sourceHeight < 1)
        return false;
    switch (m_engineKind) {
    case kKindFfmpeg:
        m_ffmpeg->Settings().inputKind = kInputRaw;
        // Widened before multiplying. A 640 x 480 source makes the engine read 921600 bytes from
        // the caller.
        return m_ffmpeg->WriteFrame(data, static_cast<size_t>(m_sourceWidth) * m_sourceHeight * 3);
    case kKindRaw:
        return m_raw.AddFrame(data, m_sourceWidth, m_sourceHeight);
    case kKindPictures:
        return m_pictures.AddFrame(data, m_sourceWidth, m_sourceHeight, Serializer());
    case kKindQuickTime:
        // Only read: the copy is converted, never the caller's frame.
        return AddQuickTimeFrame(const_cast<void*>(data), m_sourceWidth, m_sourceHeight, true);
    default:
        return false;
    }
}

std::string CReelOutImpl::SideFilePath() const
{
    // The movie's path with ".metadata" for its extension; inside a picture
    // set's folder, named as the folder without its extension.
    const std::string baseName = FileSystem::GetTitle(m_outputPath);
    // For a picture set in /out/shots this gives /out/shots/shots.metadata, while a movie
    // /out/clip.mp4 gets /out/clip.metadata.
    if (m_engineKind == kKindPictures)
        return FileSystem::MakePath(m_outputPath, baseName, "metadata");
    return FileSystem::MakePath(FileSystem::GetDirectory(m_outputPath), baseName, "metadata");
}

// Finishes the engine selected now, then writes the side file if it is asked for and there is
// metadata. False can therefore also mean that the movie was finished but its side file could not
// be saved.
bool CReelOutImpl::End()
{
    bool finished = false;
    switch (m_engineKind) {
    case kKindFfmpeg:
        finished = m_ffmpeg->Finish();
        break;
    case kKindRaw:
        finished = m_raw.Finish();
        break;
    case kKindPictures:
        // Nothing is left to close, as each picture is a file of its own; ending only has to have
        // been preceded by a start.
        finished = m_pictures.started;
        m_pictures.started = false;
        break;
    case kKindQuickTime:
        finished = m_quickTime->End() >= 0;
        break;
    default:
        break;
    }
    // No side file is written for output that was not finished.
    if (!finished)
        return false;
    if ((m_targets & kMetadataSideFile) != 0 && !m_metadata.Empty())
        return m_metadata.Save(SideFilePath());
    return true;
}

bool CReelOutImpl::SetEngineLogFile(FILE* file)
{
    // A run in progress keeps the log file it started with.
    if (!m_ffmpeg->IsBegun())
        m_ffmpeg->SetLogFile(file);
    return false;
}

const FormatRecord* CReelOutImpl::FindFormat(const char* extension, const char* engineKey)
{
    return m_catalogue.FindFormat(extension, engineKey);
}

const CodecRecord* CReelOutImpl::FindCodec(const FormatRecord* format, const char* codecKey)
{
    return CCatalogue::FindCodec(format, codecKey);
}

const QualityRecord* CReelOutImpl::FindQuality(const CodecRecord* codec, const char* qualityKey)
{
    return CCatalogue::FindQuality(codec, qualityKey);
}

// Looks up the records by name and selects them by id. A missing format is passed on as null, so
// FindCodec and FindQuality have to answer null with null.
bool CReelOutImpl::SelectByNames(const char* extension, const char* engineKey, const char* codecKey,
                                 const char* qualityKey)
{
    const FormatRecord* format = FindFormat(extension, engineKey);
    const CodecRecord* codec = FindCodec(format, codecKey);
    const QualityRecord* quality = FindQuality(codec, qualityKey);
    // The format and codec are read only once the quality is found, since a quality implies both.
    return quality != nullptr && SelectFormat(format->id, codec->id, quality->id);
}

// Null is tested first because a std::string cannot be made from it. Two characters are the least
// a conversion such as %d needs.
bool CReelOutImpl::SetImageNamePattern(const char* pattern)
{
    return pattern != nullptr && std::string(pattern).size() >= 2 && m_pictures.SetNamePattern(pattern);
}

bool CReelOutImpl::IsEngineAvailable(int engineId) { return m_catalogue.IsAvailable(engineId); }

bool CReelOutImpl::SetQuickTimeParameter(int selector, int first, int second)
{
    // Needs only a loaded engine, not a selected QuickTime format.
    if (selector >= 3 || m_quickTime == nullptr)
        return false;
    // The engine's own answer is not the caller's.
    m_quickTime->SetParameter(selector, first, second);
    return true;
}

bool CReelOutImpl::SetQuickTimeFlag(int flag)
{
    if (m_quickTime == nullptr)
        return false;
    m_quickTime->SetFlag(flag);
    return true;
}

// Like the other typed setters, this passes the value to the store as text.
bool CReelOutImpl::SetMetadataInt(const char* key, int value)
{
    return m_metadata.SetText(key, std::to_string(value), 0);
}

bool CReelOutImpl::SetMetadataDouble(const char* key, double value)
{
    return m_metadata.SetText(key, CMetadataStore::FromDouble(value), 0);
}

bool CReelOutImpl::SetMetadataStringAs(const char* key, const char* value, int encoding)
{
    // The null test has to come first, as the value is turned into a string for the store.
    return value != nullptr && m_metadata.SetText(key, value, encoding);
}

bool CReelOutImpl::SetMetadataString(const char* key, const char* value)
{
    return value != nullptr && m_metadata.SetText(key, value, 1);
}

bool CReelOutImpl::SetMetadataBytes(const char* key, const unsigned char* bytes, int count)
{
    // Each byte becomes its decimal number, not a character: the bytes 0 and 255 are stored as "0"
    // and "255".
    return bytes != nullptr && count >= 1 &&
           m_metadata.SetArray(key, Texts(bytes, count, [](unsigned char b) { return std::to_string(b); }), 0);
}

bool CReelOutImpl::RemoveMetadata(const char* key) { return m_metadata.Remove(key); }

// Which targets are allowed depends on the engine, so a format must be selected first. A refusal
// leaves the earlier targets in place.
bool CReelOutImpl::SetMetadataTargets(int targets)
{
    switch (m_engineKind) {
    case kKindFfmpeg:
        if ((targets & 4) != 0)
            return false;
        break;
    case kKindPictures:
        break;
    case kKindRaw:
    case kKindQuickTime:
        // Begin passes these two engines no comment, so the side file alone is accepted; 0 or a
        // combination with other bits fails.
        if (targets != kMetadataSideFile)
            return false;
        break;
    default:
        return false;
    }
    m_targets = targets;
    return true;
}

// Stored unchecked, like the height; AddFrame refuses RGB frames while either is below 1.
bool CReelOutImpl::SetSourceWidth(int width)
{
    m_sourceWidth = width;
    return true;
}

bool CReelOutImpl::SetSourceHeight(int height)
{
    m_sourceHeight = height;
    return true;
}

qvl::IObject* CReelOutImpl::GetEngineObject(const char* engineKey)
{
    if (engineKey == nullptr || std::string(engineKey) != "ffmpeg")
        return nullptr;
    // No reference is added here, so a caller who wants to keep the engine has to take one.
    return m_ffmpeg.Get();
}

// Writes one picture inside a full Begin and End of the selected engine. It therefore fails
// whenever Begin would, for example while a picture set is already started.
bool CReelOutImpl::WriteImage(const char* path, const void* pixels, int width, int height)
{
    if (path == nullptr || !Begin())
        return false;
    IJpgSerializer* serializer = Serializer();
    // A missing serializer or a failed write doesn't return early, so End is reached and the
    // engine isn't left started.
    const bool written = serializer != nullptr && m_pictures.WritePicture(path, pixels, width, height, serializer);
    End();
    return written;
}

bool CReelOutImpl::SetMetadataBool(const char* key, bool value) { return m_metadata.SetText(key, BoolText(value), 0); }

bool CReelOutImpl::SetMetadataBoolArray(const char* key, const bool* values, int count)
{
    return values != nullptr && count >= 1 && m_metadata.SetArray(key, Texts(values, count, BoolText), 0);
}

bool CReelOutImpl::SetMetadataIntArray(const char* key, const int* values, int count)
{
    return values != nullptr && count >= 1 &&
           m_metadata.SetArray(key, Texts(values, count, [](int v) { return std::to_string(v); }), 0);
}

bool CReelOutImpl::SetMetadataUIntArray(const char* key, const unsigned* values, int count)
{
    return values != nullptr && count >= 1 &&
           m_metadata.SetArray(key, Texts(values, count, [](unsigned v) { return std::to_string(v); }), 0);
}

bool CReelOutImpl::SetMetadataStringArray(const char* key, const char* const* values, int count, int encoding)
{
    if (values == nullptr || count < 1)
        return false;
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        // One null entry refuses the whole array before the store is touched, so a value already
        // under the key stays.
        if (values[i] == nullptr)
            return false;
        texts.push_back(values[i]);
    }
    return m_metadata.SetArray(key, std::move(texts), encoding);
}

bool CReelOutImpl::SetMetadataBoolMatrix(const char* key, const bool* values, int rowLength, int rowCount)
{
    if (values == nullptr || rowLength < 1 || rowCount < 1)
        return false;
    std::vector<std::vector<std::string>> rows;
    // The values lie row after row: with 3 per row, row 1 starts at values + 3. The cast keeps the
    // offset of a large matrix from overflowing int.
    for (int r = 0; r < rowCount; ++r)
        rows.push_back(Texts(values + static_cast<size_t>(r) * rowLength, rowLength, BoolText));
    return m_metadata.SetRows(key, std::move(rows));
}

bool CReelOutImpl::ClearMetadata()
{
    m_metadata.Clear();
    return true;
}

bool CReelOutImpl::SetStereoSideBySide(int sideBySide)
{
    if (sideBySide >= 2)
        return false;
    // Only 1 turns it on; lower values turn it off, and 2 and above were refused.
    m_ffmpeg->Settings().stereoSideBySide = sideBySide == 1;
    return true;
}

bool CReelOutImpl::SetMetadataDoubleArray(const char* key, const double* values, int count)
{
    // Uses the same conversion as SetMetadataDouble, so a number reads the same alone and in an
    // array.
    return values != nullptr && count >= 1 &&
           m_metadata.SetArray(key, Texts(values, count, CMetadataStore::FromDouble), 0);
}

}  // namespace reelout
