/*
 * Gathers metadata through the side-file factory's writer into track.srt in a private temporary
 * folder, and on Close packs that file into the movie. MetadataSRTBuiltInWriter sets up the inner
 * writer in its constructor, remembers whether a frame rate was accepted, and decides from the
 * packing's outcome whether the folder is kept. CSRTMetadataBuiltInWriterWrapper offers this as
 * vk::IMetadataWriter3 and forwards the metadata calls to the inner writer, so they work only
 * until Close has released it.
 */
#include "SrtBuiltInWriter.h"

#include "CaptionTagsInlineFactory.h"

#include <SideFile.h>

#include <sys/stat.h>

#include <vk/IMetadataFactory.h>

#include <vk/MetadataQueries.h>

namespace CaptionTagsInline {

namespace {

// A failed stat counts as empty, so a side file that was never created ends Close the same way as
// one of zero bytes.
bool IsEmptyOrMissing(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) != 0 || status.st_size == 0;
}

}  // namespace

// Each early return leaves m_inner null, which is how the other methods learn that the setup
// failed. It is set last, together with m_sideFile, so a writer that is there has its path as
// well.
MetadataSRTBuiltInWriter::MetadataSRTBuiltInWriter(std::string moviePath) : m_moviePath(std::move(moviePath))
{
    qvl::Ref<vk::IMetadataFactoryDirectExternal> sideFiles = CCaptionTagsInlineFactory::SideFiles();
    if (!sideFiles)
        return;
    if (!m_folder.IsValid()) {
        QVL_LOG_ERROR(CCaptionTagsInlineFactory) << "No temporary folder for the subtitle track";
        return;
    }
    const std::string sideFile = m_folder.Path() + "/track.srt";
    qvl::Ref<vk::IMetadataWriter3> writer;
    if (sideFiles->CreateWriterForFile(sideFile.c_str(), writer.OutParam()) < 0 || !writer)
        return;
    m_sideFile = sideFile;
    m_inner = writer;
}

MetadataSRTBuiltInWriter::~MetadataSRTBuiltInWriter()
{
    // Returns at once after a Close that released the inner writer. One whose closing failed is
    // still held, so closing is tried again here.
    Close();
    m_inner.Reset();
}

void MetadataSRTBuiltInWriter::Open()
{
    if (!m_inner) {
        QVL_CHECK_LINE_("QVL_CHECK_PRECOND", __FILE__, __LINE__);
        return;
    }
    if (m_inner->Open() < 0)
        QVL_LOG_ERROR(CCaptionTagsInlineFactory) << "Can't open metadata writer";
}

// Handled here rather than forwarded by the wrapper, because Close must know whether a rate was
// set. Only a rate the inner writer accepts counts.
int MetadataSRTBuiltInWriter::SetFrameRate(int framesPerSecond)
{
    QVL_CHECK_PRECOND(m_inner.Get() != nullptr);
    const int result = m_inner->SetFrameRate(framesPerSecond);
    if (result >= 0)
        m_rateSet = true;
    return result;
}

// The inner writer is closed and released before its file is measured, retimed and given to
// ffmpeg. Its release also makes a second Close do nothing, so the movie is not packed twice.
void MetadataSRTBuiltInWriter::Close()
{
    if (!m_inner)
        return;
    if (m_inner->Close() < 0) {
        QVL_LOG_ERROR(CCaptionTagsInlineFactory) << "Metadata writer closing error";
        return;
    }
    m_inner.Reset();
    if (IsEmptyOrMissing(m_sideFile)) {
        QVL_LOG_ERROR(CCaptionTagsInlineFactory) << "No metadata is written";
        m_folder.Remove();
        return;
    }
    // Entries of a writer that was never told the rate would last a second
    // each: they take the movie's own rate instead.
    if (!m_rateSet) {
        // A rate of 0 means none could be found, and the entries then keep their times. A failed
        // retiming is logged and the packing goes on.
        const int rate = MovieFrameRate(m_moviePath);
        if (rate > 0 && !CaptionTags::RetimeSideFile(m_sideFile, static_cast<unsigned>(rate)))
            QVL_LOG_ERROR(CCaptionTagsInlineFactory) << "Can't set the movie's frame rate on the metadata entries";
    }
    // The command line is logged before ffmpeg runs, so that the log shows
    // what is being run while it runs.
    const std::string scope = ::qvl::internal::FunctionName(__PRETTY_FUNCTION__);
    std::string error;
    const PackResult packed = PackSubtitleTrack(
        m_moviePath, m_sideFile,
        [&scope](const std::string& command) {
            // The scope is passed in because __PRETTY_FUNCTION__ would name the lambda here, not
            // Close.
            QVL_LOG_AS(CCaptionTagsInlineFactory, ::qvl::LOG_DEBUG, scope)
                << "Pack subtitles with command line: " << command;
        },
        &error);
    if (packed == PackResult::NoOutput) {
        // The metadata lives on in the side file, which stays for the user.
        m_folder.Keep();
        QVL_LOG_ERROR(CCaptionTagsInlineFactory)
            << "Can't embed metadata, error creating temp video file (disk is full?)";
        return;
    }
    if (packed == PackResult::FileSystemError) {
        m_folder.Keep();
        QVL_LOG_ERROR(CCaptionTagsInlineFactory) << "Metadata internal filesystem error: " << error;
    } else {
        // Only Replaced comes here, as NoOutput has returned above: the movie now holds the
        // metadata, and the side file is no longer needed.
        m_folder.Remove();
        m_sideFile.clear();
    }
    QVL_LOG_INFO(CCaptionTagsInlineFactory) << "Finished with metadata writing operations";
}

int CSRTMetadataBuiltInWriterWrapper::QueryInterface(const char* id, void** out)
{
    return vk::QueryMetadataWriter(this, id, out);
}

// Returns 0 in every case, as does Close: the writer's own Open and Close return nothing and
// report failures to the log.
int CSRTMetadataBuiltInWriterWrapper::Open()
{
    m_writer.Open();
    return 0;
}

int CSRTMetadataBuiltInWriterWrapper::Close()
{
    m_writer.Close();
    return 0;
}

// Makes up the whole body of a forwarding method, since it declares a variable and ends in a
// return. With SetInt(key, value) as the call, the last line reads "return inner->SetInt(key,
// value)"; a null inner writer is stopped by the check before it.
#define QVL_FORWARD_TO_INNER(call)                                                                                     \
    vk::IMetadataWriter3* inner = m_writer.Inner();                                                                    \
    QVL_CHECK_PRECOND(inner != nullptr);                                                                               \
    return inner->call

int CSRTMetadataBuiltInWriterWrapper::AddMetadata(const char* prefix, qvl::ISimpleMap* map)
{
    QVL_FORWARD_TO_INNER(AddMetadata(prefix, map));
}

int CSRTMetadataBuiltInWriterWrapper::SetDouble(const char* key, double value)
{
    QVL_FORWARD_TO_INNER(SetDouble(key, value));
}

int CSRTMetadataBuiltInWriterWrapper::SetInt(const char* key, int value) { QVL_FORWARD_TO_INNER(SetInt(key, value)); }

int CSRTMetadataBuiltInWriterWrapper::SetString(const char* key, const char* value)
{
    QVL_FORWARD_TO_INNER(SetString(key, value));
}

int CSRTMetadataBuiltInWriterWrapper::SetMovieMetadata(qvl::ISimpleMap* map)
{
    QVL_FORWARD_TO_INNER(SetMovieMetadata(map));
}

int CSRTMetadataBuiltInWriterWrapper::AddFrameMetadata(qvl::ISimpleMap* map)
{
    QVL_FORWARD_TO_INNER(AddFrameMetadata(map));
}

#undef QVL_FORWARD_TO_INNER

int CSRTMetadataBuiltInWriterWrapper::SetFrameRate(int framesPerSecond)
{
    return m_writer.SetFrameRate(framesPerSecond);
}

}  // namespace CaptionTagsInline
