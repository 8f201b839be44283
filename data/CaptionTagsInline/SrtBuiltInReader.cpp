/*
 * Reads metadata from a movie's subtitle stream: ffmpeg copies the stream as SRT into an anonymous
 * memory file, and the side-file factory's reader then opens that file by its /proc/self/fd name.
 * CMetadataSRTBuiltInReader owns the descriptor, the inner reader and the movie map, and Open has
 * to succeed before Inner() gives anything but null. CSRTMetadataBuiltInReaderWrapper offers this
 * as vk::IMetadataReader1, turning results into status codes and passing the frame calls on to the
 * inner reader. Movie metadata is answered from the map built during Open, without asking the
 * inner reader again.
 */
#include "SrtBuiltInReader.h"

#include "AnsweringWait.h"
#include "CaptionTagsInlineFactory.h"

#include <vk/IMetadataFactory.h>

#include <vk/MetadataQueries.h>

#include <sys/mman.h>
#include <unistd.h>

namespace CaptionTagsInline {

namespace {

// Gives the part after the last slash, for the progress text: "/a/b.mp4" becomes "b.mp4", and a
// path without a slash comes back whole.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CMetadataSRTBuiltInReader::~CMetadataSRTBuiltInReader()
{
    m_inner.Reset();
    if (m_sideFd >= 0)
        ::close(m_sideFd);
    m_movieMetadata.Reset();
}

bool CMetadataSRTBuiltInReader::ExtractInternalMetadata(const std::string& moviePath, int into)
{
    // The provider's log names this step whichever caller asked for it, and
    // has the command line before ffmpeg runs.
    ::qvl::internal::LogStream<CCaptionTagsInlineFactory>(
        "Main", ::qvl::LOG_DEBUG, std::string("CMetadataSRTBuiltInReader::ExtractInternalMetadata"), __FILE__, __LINE__)
            .Stream()
        << "Extract subtitles with command line: " << ExtractCommandLine(moviePath);
    TrackExtraction extraction;
    auto extract = [&](const std::atomic<bool>& cancel) {
        extraction = ExtractSubtitleTrack(moviePath, into, &cancel);
    };
    if (into < 0) {
        // Whether there is a track shows in its first bytes, which come as
        // soon as ffmpeg has read the movie's index: the caller waits for
        // them, as for any other answer, within the extraction's limits.
        const std::atomic<bool> goOn{false};
        extract(goOn);
    } else {
        RunAnswering("Reading the metadata in the subtitle track of \"" + NameOf(moviePath) + "\"...",
                     ExtractTimeLimit(), extract);
    }
    // A cut is no failure by itself: the result is still true when at least one whole entry was
    // kept, so this log line is the only sign that entries are missing.
    if (!extraction.cut.empty())
        QVL_LOG_WARN(CCaptionTagsInlineFactory)
            << "The subtitle track of \"" << moviePath << "\" is cut at " << extraction.bytes << " bytes, as "
            << extraction.cut << "; the entries before the cut are read";
    return extraction.written;
}

// Builds what the other methods rely on, each step needing the one before: memory file, extracted
// text, inner reader, movie map. m_inner is assigned only after the reader has opened, so a failed
// Open leaves Inner() null.
bool CMetadataSRTBuiltInReader::Open()
{
    // A second Open extracts afresh: the former side file goes first.
    m_inner.Reset();
    if (m_sideFd >= 0)
        ::close(m_sideFd);
    m_sideFd = ::memfd_create("facetdesk-subtitle-track", MFD_CLOEXEC);
    if (m_sideFd < 0) {
        QVL_LOG_ERROR(CCaptionTagsInlineFactory) << "No memory file for the subtitle track";
        m_sideFile.clear();
        return false;
    }
    // The factory takes a path, and a memory file has none in any folder; descriptor 7 is reached
    // as "/proc/self/fd/7" while it stays open. Opening that name gives a file offset of its own,
    // so the reader starts at byte 0 although the extraction has moved m_sideFd's offset to the
    // end of the text.
    m_sideFile = "/proc/self/fd/" + std::to_string(m_sideFd);
    if (!ExtractInternalMetadata(m_moviePath, m_sideFd))
        return false;
    qvl::Ref<vk::IMetadataFactoryDirectExternal> sideFiles = CCaptionTagsInlineFactory::SideFiles();
    if (!sideFiles)
        return false;
    qvl::Ref<vk::IMetadataReader1> reader;
    if (sideFiles->CreateReaderForFile(m_sideFile.c_str(), reader.OutParam()) < 0 || !reader || reader->Open() < 0)
        return false;
    m_inner = reader;
    m_movieMetadata.Reset();
    m_inner->GetMovieMetadata(m_movieMetadata.OutParam());
    MergeQuobeMetadata();
    return true;
}

// Combines the device's movie values with the track's in a fresh map, which then takes the place
// of m_movieMetadata. Every early return leaves the track's own map as it was, so a movie without
// device metadata can still be read.
void CMetadataSRTBuiltInReader::MergeQuobeMetadata()
{
    qvl::Ref<vk::IMetadataFactory1> quobe = CCaptionTagsInlineFactory::Quobe();
    if (!quobe)
        return;
    bool has = false;
    quobe->HasMetadata(m_moviePath.c_str(), &has);
    if (!has)
        return;
    qvl::Ref<vk::IMetadataReader1> reader;
    quobe->CreateReader(m_moviePath.c_str(), reader.OutParam());
    if (!reader)
        return;
    qvl::Ref<qvl::ISimpleMap> device;
    reader->GetMovieMetadata(device.OutParam());
    qvl::Ref<qvl::IFactory> maps = CCaptionTagsInlineFactory::Maps();
    if (!maps)
        return;
    qvl::Ref<qvl::IObject> object;
    maps->CreateObject(object.OutParam());
    qvl::Ref<qvl::ISimpleMap1> merged = qvl::QueryRef<qvl::ISimpleMap1>(object.Get());
    if (!merged)
        return;
    // The track's own values win over the device's; a missing map adds
    // nothing (the merged map refuses it with its check line).
    merged->SetSubMap("", qvl::QueryRef<qvl::ISimpleMap1>(device.Get()).Get());
    merged->SetSubMap("", qvl::QueryRef<qvl::ISimpleMap1>(m_movieMetadata.Get()).Get());
    m_movieMetadata = qvl::Ref<qvl::ISimpleMap>(merged.Get());
}

int CSRTMetadataBuiltInReaderWrapper::QueryInterface(const char* id, void** out)
{
    return vk::QueryMetadataReader(this, id, out);
}

int CSRTMetadataBuiltInReaderWrapper::Open() { return m_reader.Open() ? 0 : -1; }

int CSRTMetadataBuiltInReaderWrapper::GetFrameIndex(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    vk::IMetadataReader1* inner = m_reader.Inner();
    if (inner == nullptr) {
        QVL_CHECK_LINE_("QVL_CHECK_PRECOND", __FILE__, __LINE__);
        QVL_RETURN_FAIL_IF(true);
    }
    // Starting at -1 makes an inner reader that stores nothing count as failed, and the caller's
    // variable is written only with an index of 0 or more.
    int index = -1;
    inner->GetFrameIndex(&index);
    QVL_RETURN_FAIL_IF(index < 0);
    *out = index;
    return 0;
}

int CSRTMetadataBuiltInReaderWrapper::SetFrameIndex(int index)
{
    vk::IMetadataReader1* inner = m_reader.Inner();
    if (inner == nullptr) {
        QVL_CHECK_LINE_("QVL_CHECK_PRECOND", __FILE__, __LINE__);
        QVL_RETURN_FAIL_IF(true);
    }
    QVL_RETURN_FAIL_IF(inner->SetFrameIndex(index) < 0);
    return 0;
}

// Closing without an inner reader prints a check line but returns 0, unlike the frame calls. The
// inner reader is closed, not released, so it and the memory file stay until the next Open or the
// destructor.
int CSRTMetadataBuiltInReaderWrapper::Close()
{
    vk::IMetadataReader1* inner = m_reader.Inner();
    if (inner == nullptr) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF", __FILE__, __LINE__);
        return 0;
    }
    inner->Close();
    return 0;
}

// The temporary Ref takes a reference of its own and Detach passes it to the caller, who has to
// release it. Before the first successful Open there is no map: the caller then receives null
// together with status 0.
int CSRTMetadataBuiltInReaderWrapper::GetMovieMetadata(qvl::ISimpleMap** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::ISimpleMap>(m_reader.MovieMetadata()).Detach();
    return 0;
}

int CSRTMetadataBuiltInReaderWrapper::GetFrameMetadata(qvl::ISimpleMap** out)
{
    vk::IMetadataReader1* inner = m_reader.Inner();
    QVL_CHECK_PRECOND(inner != nullptr);
    return inner->GetFrameMetadata(out);
}

}  // namespace CaptionTagsInline
