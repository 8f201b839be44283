/*
 * Turns left and right pictures, or single ones, into an mp4 movie by way of an exporter plug-in
 * that runs ffmpeg. SetFrameFormat has to succeed first: it fetches the exporter and fixes the
 * picture size. OpenEx then derives the movie's size, sets up encoder and metadata and begins,
 * each written frame is assembled in the one shared buffer and handed over, and Close ends the
 * movie. Quality and metadata settings are merely stored when set and take effect at the next
 * OpenEx.
 */
#include "StereoVideoWriter.h"

#include "StereoVideoWriterFactory.h"

#include <qvl/utils/ProgramRun.h>
#include <vk/IMetadataFactory.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace stereovideowriter {

namespace {

// The source the writer's check lines name, as the readers of those lines know it.
const char* const kFile = "src/StereoVideoWriter";

// Container and codec are keys looked up in the exporter's tables, and the container doubles as
// the file extension. The arguments go to ffmpeg as they stand.
struct Preset {
    const char* container;
    const char* codec;
    const char* arguments;
};

// A quantizer of 0 makes x264 lossless, which the main profile does not allow, so no profile is
// named here. No pixel format is forced either, and -g 1 makes each frame a key frame.
const Preset kLossless{"mp4", "h264",
                       "-preset ultrafast -qp 0                                                               -g 1  "
                       "-threads 2"};
// A lower crf means better quality and a larger file. The yuvj420p format halves the colour
// resolution in both directions and so needs even picture sizes, which OpenEx provides.
const Preset kHigh{"mp4", "h264",
                   "-preset ultrafast -profile:v main -tune psnr -crf 15 -pix_fmt yuvj420p -color_range 2 -g 5  "
                   "-threads 2"};
const Preset kMedium{"mp4", "h264",
                     "-preset ultrafast -profile:v main -tune psnr -crf 17.5 -pix_fmt yuvj420p -color_range 2 -g 10 "
                     "-threads 2"};
// Differs from medium in the crf alone, 20 against 17.5.
const Preset kLow{"mp4", "h264",
                  "-preset ultrafast -profile:v main -tune psnr -crf 20 -pix_fmt yuvj420p -color_range 2 -g 10 "
                  "-threads 2"};

const char* const kSplitTypeKey = "CommonSettings/1.0\\StereoSplitType";
const char* const kInvertedKey = "CommonSettings/1.0\\StereoInvertedFrames";
const char* const kFramesShiftKey = "CommonSettings/1.0\\FramesShift";
const char* const kQuobePrefix = "Quobe/1.0";

// Whatever is neither side by side nor frames shift is called mono; OpenEx has checked the range
// before this is asked.
const char* SplitTypeText(int splitType)
{
    switch (splitType) {
    case kSideBySide:
        return "side-by-side";
    case kFramesShift:
        return "frames-shift";
    default:
        return "mono";
    }
}

}  // namespace

// With a preset in place from the start, a movie can be opened without choosing a quality first.
CStereoVideoWriter::CStereoVideoWriter() { SetQualityMedium(); }

CStereoVideoWriter::~CStereoVideoWriter()
{
    // A movie still open is finished, not abandoned.
    if (IsOpen())
        Close();
}

int CStereoVideoWriter::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IStereoVideoWriter1>(IStereoVideoWriter1::IID(), this),
                                qvl::QueryPart<IStereoVideoWriter1>(IStereoVideoWriter::IID(), this),
                                qvl::QueryPart<IStereoVideoWriter1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IStereoVideoWriter1>(qvl::IObjectBase::IID(), this)});
}

// The three fields change together, so a container is never paired with another preset's codec or
// arguments.
#define QVL_SELECT_PRESET(preset)                                                                                      \
    m_container = preset.container;                                                                                    \
    m_codec = preset.codec;                                                                                            \
    m_encoderArguments = preset.arguments

void CStereoVideoWriter::SetQualityLossless() { QVL_SELECT_PRESET(kLossless); }
void CStereoVideoWriter::SetQualityHigh() { QVL_SELECT_PRESET(kHigh); }
void CStereoVideoWriter::SetQualityMedium() { QVL_SELECT_PRESET(kMedium); }
void CStereoVideoWriter::SetQualityLow() { QVL_SELECT_PRESET(kLow); }
#undef QVL_SELECT_PRESET

int CStereoVideoWriter::MakeExporter()
{
    // One exporter serves all movies of this writer.
    if (m_exporter)
        return 0;
    qvl::Ref<qvl::IFactory> factory = CStereoVideoWriterFactory::GetImport<qvl::IFactory>("ReelOut");
    QVL_RETURN_EPOINTER_IF_NULL_AT(factory, kFile, __LINE__);
    qvl::Ref<qvl::IObject> created;
    // The result is not looked at here: a failed creation leaves the object null, which the check
    // after the conversion catches.
    factory->CreateObject(created.OutParam());
    qvl::Ref<reelout::IReelOut5> exporter(created.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(exporter, kFile, __LINE__);
    // The movies are set up through operations of version 5.1 as well
    // (source size, engine object, metadata items): an exporter without
    // them could not be called there.
    qvl::Ref<reelout::IReelOut5_1> extended(exporter.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(extended, kFile, __LINE__);
    // Stored only after both checks, so a non-null m_exporter is known to offer the 5.1
    // operations.
    m_exporter = extended;
    return 0;
}

bool CStereoVideoWriter::SetFrameFormat(int width, int height, int bytesPerPixel)
{
    // Cleared first, so that a rejected format leaves the writer with none: OpenEx and WriteFrame
    // refuse until a valid one is set.
    m_formatSet = false;
    if (width < 1 || height < 1 || (bytesPerPixel != 1 && bytesPerPixel != 3))
        return false;
    m_width = width;
    m_height = height;
    m_bytesPerPixel = bytesPerPixel;
    if (MakeExporter() < 0)
        return false;
    // clear alone would keep the memory. The new size depends on the split type too, so OpenEx
    // allocates the buffer.
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_formatSet = true;
    return true;
}

bool CStereoVideoWriter::Open(const char* path, int framesPerSecond, int splitType)
{
    // A frames-shift movie opened this way carries a shift of 0 in its metadata.
    return OpenEx(path, framesPerSecond, splitType, 0);
}

bool CStereoVideoWriter::OpenEx(const char* path, int framesPerSecond, int splitType, int framesShift)
{
    if (IsOpen() || !m_formatSet || splitType < kMono || splitType > kFramesShift || path == nullptr ||
        framesPerSecond < 1 || !m_exporter)
        return false;
    // The movie's frames always carry 3 bytes per pixel: grey pictures are
    // widened as they are copied in, since the exporter reads RGB.
    m_bufferHeight = m_height + (m_height & 1);
    // Pictures of 641 x 481 side by side give a movie of 1282 x 482; a single one gives 642 x 482.
    // Two widths always add up to an even number, so the rounding below matters for the other
    // split types.
    m_bufferWidth = splitType == kSideBySide ? 2 * m_width : m_width;
    m_bufferWidth += m_bufferWidth & 1;
    try {
        // The casts make the product a size_t: 30000 x 30000 pixels take 2.7 billion bytes, more
        // than an int holds. When memory runs out the writer is still closed and can be opened
        // again with a smaller format.
        m_buffer.assign(static_cast<size_t>(m_bufferWidth) * 3 * static_cast<size_t>(m_bufferHeight), 0);
    } catch (const std::bad_alloc&) {
        m_buffer.clear();
        return false;
    }
    // From here on the writer counts as open, also when a step below fails:
    // only a Close that succeeds opens the way for another movie.
    m_splitType = splitType;
    // The order matters: SetUpExporter makes the output path that SetUpMetadata names its writer
    // after, and the metadata items must be with the exporter before Begin.
    if (!SetUpExporter(path, framesPerSecond) || !SetUpMetadata(framesShift) ||
        !m_exporter->SetSourceWidth(m_bufferWidth) || !m_exporter->SetSourceHeight(m_bufferHeight) ||
        !m_exporter->Begin())
        return false;
    // Starts the program at once.
    qvl::Ref<reelout::IFFMPegReelOut3> engine(m_exporter->GetEngineObject("ffmpeg"));
    return engine && engine->SetInputKind(2) >= 0;
}

bool CStereoVideoWriter::SetUpExporter(const std::string& path, int framesPerSecond)
{
    const std::string program = qvl::ProgramBesideExecutable("ffmpeg");
    // The program's path is set before the exporter is asked whether the engine is available.
    if (!m_exporter->SetEnginePath(program.c_str()))
        return false;
    const reelout::EngineRecord* engines = nullptr;
    int count = 0;
    if (!m_exporter->GetEngines(&engines, &count))
        return false;
    // Stays false when no engine in the list has the key, which fails the set-up below.
    bool available = false;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(engines[i].key, "ffmpeg") == 0)
            available = m_exporter->IsEngineAvailable(engines[i].id);
    }
    const reelout::FormatRecord* format = m_exporter->FindFormat(m_container.c_str(), "ffmpeg");
    const reelout::CodecRecord* codec = m_exporter->FindCodec(format, m_codec.c_str());
    if (!available || codec == nullptr || codec->qualityCount < 1)
        return false;
    // Takes the last quality listed, index 2 of 3; the check above ensures that there is one. The
    // preset's own arguments are added at the end of this method.
    const reelout::QualityRecord* quality = codec->qualities[codec->qualityCount - 1];
    if (!m_exporter->SelectFormat(format->id, codec->id, quality->id))
        return false;
    // The caller gives the path without an extension: "clip" becomes "clip.mp4", and "clip.mp4"
    // would become "clip.mp4.mp4".
    m_outputPath = path + std::string(".") + m_container;
    if (!m_exporter->SetOutputFile(m_outputPath.c_str()) || !m_exporter->SetFrameRate(framesPerSecond) ||
        !m_exporter->SetFrameSize(m_bufferWidth, m_bufferHeight))
        return false;
    qvl::Ref<reelout::IFFMPegReelOut3> engine(m_exporter->GetEngineObject("ffmpeg"));
    return engine && engine->SetExtraArguments(m_encoderArguments.c_str()) >= 0;
}

bool CStereoVideoWriter::SetUpMetadata(int framesShift)
{
    // A null writer is how the rest of the class knows that there is no metadata to write.
    if (!m_writeMetadata) {
        m_metadataWriter = nullptr;
        return true;
    }
    qvl::Ref<vk::IMetadataFactory> factory =
        CStereoVideoWriterFactory::GetImport<vk::IMetadataFactory>("MetadataFactory");
    qvl::Ref<qvl::IString> name;
    if (!factory || GetOutputFileName(name.OutParam()) < 0 || !name)
        return false;
    qvl::Ref<vk::IMetadataWriter3> created;
    factory->CreateWriter(name->GetString(), created.OutParam());
    m_metadataWriter = qvl::QueryRef<vk::IMetadataWriter2>(created.Get());
    // If the factory makes no writer, the movie goes on without metadata, and the Quobe items are
    // not handed over either. A missing factory or map, by contrast, fails the opening.
    if (!m_metadataWriter)
        return true;
    qvl::Ref<qvl::IFactory> maps = CStereoVideoWriterFactory::GetImport<qvl::IFactory>("SimpleMap");
    qvl::Ref<qvl::ISimpleMap3> map = maps ? maps->CreateRef<qvl::ISimpleMap3>() : qvl::Ref<qvl::ISimpleMap3>();
    if (!map)
        return false;
    // The given metadata goes in first and the writer's own items after it, so that split type and
    // shift describe this movie and not the one the metadata came from.
    if (m_metadata) {
        qvl::Ref<qvl::ISimpleMap1> given(m_metadata.Get());
        if (given)
            map->SetSubMap("", given.Get());
    }
    map->SetString(kSplitTypeKey, SplitTypeText(m_splitType));
    // Not inverted, because WriteFrame puts the left picture in the left half.
    map->SetInt(kInvertedKey, 0);
    if (m_splitType == kFramesShift)
        map->SetInt(kFramesShiftKey, framesShift);
    m_metadataWriter->AddMetadata("", map.Get());
    m_metadataWriter->Open();
    // Any mode other than 1 leaves these items out.
    if (m_quobeMode == 1)
        HandOverQuobeItems(map.Get());
    return true;
}

// Passes the items under the Quobe prefix to the exporter, to be embedded in the movie file. A map
// without that prefix is no failure; the target is set all the same.
void CStereoVideoWriter::HandOverQuobeItems(qvl::ISimpleMap* map)
{
    qvl::Ref<qvl::ISimpleMap1> whole(map);
    qvl::Ref<qvl::ISimpleMap> found;
    if (whole && whole->GetSubMap(kQuobePrefix, found.OutParam()) >= 0 && found) {
        qvl::Ref<qvl::ISimpleMap4> quobe(found.Get());
        qvl::Ref<qvl::ISimpleMapIterator> it;
        if (quobe && quobe->GetIteratorNoSubMaps(it.OutParam()) >= 0 && it) {
            // A failing IsEnd ends the loop as well. Skipping an item with continue still runs
            // Next, so the loop moves on.
            for (bool end = false; it->IsEnd(&end) >= 0 && !end; it->Next()) {
                const char* key = it->GetKey();
                const char* value = it->GetValue();
                if (key == nullptr || value == nullptr)
                    continue;
                // An item may have a sub-map under its own key whose "Type" gives the encoding: a
                // Type of 2 passes 2, and a missing sub-map or Type passes 0.
                int encoding = 0;
                qvl::Ref<qvl::ISimpleMap> sub;
                if (quobe->GetSubMap(key, sub.OutParam()) == qvl::STATUS_KEY_FOUND && sub) {
                    int type = 0;
                    if (sub->GetInt("Type", &type) != qvl::STATUS_KEY_ABSENT)
                        encoding = type;
                }
                m_exporter->SetMetadataStringAs(key, value, encoding);
            }
        }
    }
    m_exporter->SetMetadataTargets(reelout::kMetadataEmbedded);
}

// The name exists from SetUpExporter until a successful Close, which empties it.
int CStereoVideoWriter::GetOutputFileName(qvl::IString** out)
{
    qvl::Ref<qvl::IStringFactory> strings = CStereoVideoWriterFactory::GetImport<qvl::IStringFactory>("String");
    if (!strings)
        return qvl::STATUS_FAIL;
    return strings->CreateString(m_outputPath.c_str(), out);
}

// The input rows are packed without padding, while the buffer's rows are m_bufferWidth * 3 bytes
// apart. byteColumn counts bytes, not pixels: for pictures 641 wide side by side, a row takes 3846
// bytes and the right picture starts at 1923.
void CStereoVideoWriter::CopyPicture(const void* picture, int byteColumn)
{
    const auto* in = static_cast<const uint8_t*>(picture);
    const size_t stride = static_cast<size_t>(m_bufferWidth) * 3;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* out = m_buffer.data() + y * stride + byteColumn;
        if (m_bytesPerPixel == 3) {
            std::memcpy(out, in + static_cast<size_t>(y) * m_width * 3, static_cast<size_t>(m_width) * 3);
        } else {
            const uint8_t* row = in + static_cast<size_t>(y) * m_width;
            // A grey value of 200 becomes the three bytes 200, 200, 200.
            for (int x = 0; x < m_width; ++x)
                std::memset(out + x * 3, row[x], 3);
        }
    }
}

bool CStereoVideoWriter::WriteFrame(const void* left, const void* right, bool stereo)
{
    // A stereo call needs a right picture even when the split type leaves it unused.
    if (!IsOpen() || !m_formatSet || left == nullptr || (stereo && right == nullptr))
        return false;
    // A format set while the movie was open emptied the buffer.
    if (m_buffer.size() != static_cast<size_t>(m_bufferWidth) * 3 * m_bufferHeight)
        return false;
    // The column and row that rounding to even sizes adds stay black.
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    CopyPicture(left, 0);
    // A mono picture in a side-by-side movie fills both halves. In the other split types only the
    // left picture is written.
    if (m_splitType == kSideBySide)
        CopyPicture(stereo ? right : left, m_width * 3);
    return m_exporter->AddFrame(reelout::kFrameRgb, m_buffer.data(), 0);
}

bool CStereoVideoWriter::WriteStereoFrame(const void* left, const void* right) { return WriteFrame(left, right, true); }

bool CStereoVideoWriter::WriteMonoFrame(const void* pixels) { return WriteFrame(pixels, nullptr, false); }

bool CStereoVideoWriter::WriteFrameMetadata(qvl::ISimpleMap* frameMetadata)
{
    // Having nothing to write counts as success, so callers may pass null or leave metadata
    // switched off.
    if (frameMetadata == nullptr || !m_metadataWriter)
        return true;
    return m_metadataWriter->AddFrameMetadata(frameMetadata) >= 0;
}

bool CStereoVideoWriter::WriteStereoFrameWithMetadata(const void* left, const void* right,
                                                      qvl::ISimpleMap* frameMetadata)
{
    // Metadata is added only once the picture has been accepted, so it cannot run ahead of the
    // frames. A false result may therefore also mean that the picture was written and its metadata
    // was not.
    return WriteStereoFrame(left, right) && WriteFrameMetadata(frameMetadata);
}

bool CStereoVideoWriter::WriteMonoFrameWithMetadata(const void* pixels, qvl::ISimpleMap* frameMetadata)
{
    return WriteMonoFrame(pixels) && WriteFrameMetadata(frameMetadata);
}

bool CStereoVideoWriter::Close()
{
    if (!IsOpen())
        return false;
    // The movie is complete before its metadata writer closes: a writer that
    // keeps the metadata inside the movie file copies it then. A movie that
    // cannot be ended stays open.
    if (!m_exporter || !m_exporter->End())
        return false;
    if (m_metadataWriter && m_metadataWriter->Close() < 0)
        return false;
    m_metadataWriter = nullptr;
    // The value -1 marks the writer as closed. Frame format, buffer and exporter stay, so another
    // movie of the same picture size needs no new SetFrameFormat.
    m_splitType = -1;
    m_outputPath.clear();
    return true;
}

int CStereoVideoWriter::SetWriteMetadata(bool write)
{
    // A movie already open keeps the metadata writer it started with, or goes on without one.
    m_writeMetadata = write;
    return 0;
}

int CStereoVideoWriter::GetWriteMetadata(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = m_writeMetadata;
    return 0;
}

int CStereoVideoWriter::SetMetadata(qvl::IObject* metadata)
{
    // Read when the next movie opens. An object that does not offer ISimpleMap1 is passed over
    // there without an error.
    m_metadata = metadata;
    return 0;
}

int CStereoVideoWriter::SetQuobeMetadataMode(int mode)
{
    // Stored unchecked. It has an effect only while metadata is written, since the hand-over is
    // part of that set-up.
    m_quobeMode = mode;
    return 0;
}

int CStereoVideoWriter::GetQuobeMetadataMode(int* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = m_quobeMode;
    return 0;
}

}  // namespace stereovideowriter
