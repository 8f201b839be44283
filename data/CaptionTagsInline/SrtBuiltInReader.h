// The subtitle-track reader: ffmpeg copies the movie's first subtitle stream
// into a side file that lives in memory only, with no name in any folder, so
// that no way the program ends can leave it behind; the side-file reader of
// CaptionTags then reads it. The Quobe device's movie metadata lies under
// the track's own.
#pragma once

#include "SubtitleTrack.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/IMetadataReader.h>

#include <string>

namespace CaptionTagsInline {

class CMetadataSRTBuiltInReader {
public:
    explicit CMetadataSRTBuiltInReader(std::string moviePath) : m_moviePath(std::move(moviePath)) {}
    // The inner reader goes before its file.
    ~CMetadataSRTBuiltInReader();

    bool Open();
    vk::IMetadataReader1* Inner() const { return m_inner.Get(); }

    // Has ffmpeg copy the movie's first subtitle stream into `into` (a new
    // file open for writing, or -1 to learn only whether the movie has a
    // track), within the extraction's limits, the window answering while a
    // track is copied; true when some of it was written. A cut track is
    // logged.
    static bool ExtractInternalMetadata(const std::string& moviePath, int into);
    qvl::ISimpleMap* MovieMetadata() const { return m_movieMetadata.Get(); }

private:
    void MergeQuobeMetadata();

    std::string m_moviePath;
    // The side file's descriptor, and its name through /proc/self/fd.
    int m_sideFd = -1;
    std::string m_sideFile;
    qvl::Ref<vk::IMetadataReader1> m_inner;
    qvl::Ref<qvl::ISimpleMap> m_movieMetadata;
};

class CSRTMetadataBuiltInReaderWrapper : public vk::IMetadataReader1, public qvl::ObjectImpl {
public:
    explicit CSRTMetadataBuiltInReaderWrapper(std::string moviePath) : m_reader(std::move(moviePath)) {}
    QVL_IMPLEMENT_OBJECT(CSRTMetadataBuiltInReaderWrapper)
    int QueryInterface(const char* id, void** out) override;

    int Open() override;
    int Reserved() override { return qvl::STATUS_NOT_SUPPORTED; }
    int GetFrameIndex(int* out) override;
    int SetFrameIndex(int index) override;
    int Close() override;
    int GetMovieMetadata(qvl::ISimpleMap** out) override;
    int GetFrameMetadata(qvl::ISimpleMap** out) override;

private:
    CMetadataSRTBuiltInReader m_reader;
};

}  // namespace CaptionTagsInline
