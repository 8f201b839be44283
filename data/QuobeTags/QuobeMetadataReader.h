// The Quobe reader: the movie metadata, read lazily at its first request;
// frames have no metadata of their own.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/IMetadataReader.h>

#include <string>

namespace QuobeTags {

class CQuobeMetadataReader : public vk::IMetadataReader1, public qvl::ObjectImpl {
public:
    explicit CQuobeMetadataReader(std::string moviePath) : m_moviePath(std::move(moviePath)) {}
    QVL_IMPLEMENT_OBJECT(CQuobeMetadataReader)
    int QueryInterface(const char* id, void** out) override;

    int Open() override { return 0; }
    int Reserved() override { return qvl::STATUS_NOT_SUPPORTED; }
    int GetFrameIndex(int* out) override;
    int SetFrameIndex(int index) override;
    int Close() override { return 0; }
    int GetMovieMetadata(qvl::ISimpleMap** out) override;
    // A new empty map on every call.
    int GetFrameMetadata(qvl::ISimpleMap** out) override;

private:
    std::string m_moviePath;
    int m_frameIndex = 0;
    bool m_metadataRead = false;
    qvl::Ref<qvl::ISimpleMap> m_movieMetadata;
};

}  // namespace QuobeTags
