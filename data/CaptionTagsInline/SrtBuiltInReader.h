// The subtitle-track reader: ffmpeg copies the movie's first subtitle stream
// into a private temporary side file, which the side-file reader of
// CaptionTags then reads; the Quobe device's movie metadata lies under the
// track's own.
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

    // Has ffmpeg copy the movie's first subtitle stream into a side file of
    // a new private folder; true with the side file's path when it was
    // written and is not empty. The folder goes with *folder.
    static bool ExtractInternalMetadata(const std::string& moviePath, PrivateFolder* folder, std::string* sideFile);
    qvl::ISimpleMap* MovieMetadata() const { return m_movieMetadata.Get(); }

private:
    void MergeQuobeMetadata();

    std::string m_moviePath;
    PrivateFolder m_folder;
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
