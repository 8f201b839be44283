// The subtitle-track writer: gathers the metadata through the side-file
// writer of CaptionTags into a private temporary side file, and on Close has
// ffmpeg pack that file into a copy of the movie that then replaces it.
#pragma once

#include "SubtitleTrack.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/IMetadataWriter.h>

#include <string>

namespace CaptionTagsInline {

class MetadataSRTBuiltInWriter {
public:
    explicit MetadataSRTBuiltInWriter(std::string moviePath);
    // Closes (packing the track) when the caller did not.
    ~MetadataSRTBuiltInWriter();

    void Open();
    void Close();
    vk::IMetadataWriter3* Inner() const { return m_inner.Get(); }
    int SetFrameRate(int framesPerSecond);

private:
    std::string m_moviePath;
    PrivateFolder m_folder;
    std::string m_sideFile;
    qvl::Ref<vk::IMetadataWriter3> m_inner;
    bool m_rateSet = false;
};

class CSRTMetadataBuiltInWriterWrapper : public vk::IMetadataWriter3, public qvl::ObjectImpl {
public:
    explicit CSRTMetadataBuiltInWriterWrapper(std::string moviePath) : m_writer(std::move(moviePath)) {}
    QVL_IMPLEMENT_OBJECT(CSRTMetadataBuiltInWriterWrapper)
    int QueryInterface(const char* id, void** out) override;

    int Open() override;
    int Reserved() override { return qvl::STATUS_NOT_SUPPORTED; }
    int Close() override;
    int AddMetadata(const char* prefix, qvl::ISimpleMap* map) override;
    int SetDouble(const char* key, double value) override;
    int SetInt(const char* key, int value) override;
    int SetString(const char* key, const char* value) override;
    int SetMovieMetadata(qvl::ISimpleMap* map) override;
    int AddFrameMetadata(qvl::ISimpleMap* map) override;
    int SetFrameRate(int framesPerSecond) override;

private:
    MetadataSRTBuiltInWriter m_writer;
};

}  // namespace CaptionTagsInline
