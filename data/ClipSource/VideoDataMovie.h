// The video of a movie file: frames through one reader manager, which reads
// ahead in the play direction at the play speed of the controller's view
// state; the movie and per-frame metadata through a metadata reader. While
// the movie is open it raises the image pool's byte limit.
#pragma once

#include "VideoData.h"
#include "VideoReaderManager.h"

#include <vk/IMetadataFactory.h>

#include <string>

namespace clipsource {

class CVideoDataMovie : public CVideoData {
public:
    CVideoDataMovie(const std::string& path, bool profile);
    ~CVideoDataMovie() override;

    int GetFrameCount() override;
    int GetFrameSize(int* width, int* height) override;
    int ClearCache() override;
    int SetFPS(int fps) override;
    int getRawDataInternal(unsigned index, qvl::IConstImage** out) override;
    int getColorDataInternal(unsigned index, qvl::IConstImage** out) override;
    int GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out) override;
    int GetMetadata(qvl::ISimpleMap** out) override;
    int SetMetadata(qvl::ISimpleMap* metadata) override;

    videoserializer::VideoReaderManager* GetReaderManager() const { return m_readerManager.Get(); }

    // What an open movie adds to the image pool's limit, and the limit the
    // first one sets.
    static constexpr uint32_t kPoolRaise = uint32_t(fileheaders::kPoolRaiseBytes);
    static constexpr uint32_t kPoolFirstLimit = 422415564u;
    static constexpr uint32_t kPoolLowLimit = 214748364u;

private:
    qvl::Ref<videoserializer::VideoReaderManager> m_readerManager;
    qvl::Ref<vk::IMetadataReader1> m_metadataReader;
    qvl::Ref<qvl::ISimpleMap> m_metadata;
    uint32_t m_poolLimitAtOpen = 0;
    bool m_profile;
};

}  // namespace clipsource
