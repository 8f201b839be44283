// The video of a movie file: frames through one reader manager, which reads
// ahead in the play direction at the play speed of the view.
#pragma once

#include "VideoData.h"
#include "VideoReaderManager.h"

#include <string>

namespace clipsource {

class CVideoDataMovie : public CVideoData {
public:
    CVideoDataMovie(const std::string& path, bool profile, qvl::IImageFactory* images,
                    qvl::ICollectionFactory* collections);
    ~CVideoDataMovie() override;

    int GetFrameCount() override;
    bool GetFrameSize(int* width, int* height) override;
    int ClearCache() override;
    int SetFPS(int fps);
    int GetFPS() const { return m_fps; }
    int getColorDataInternal(unsigned index, qvl::IConstImage** out) override;
    int getRawDataInternal(unsigned index, qvl::IConstImage** out) override;

    videoserializer::VideoReaderManager* GetReaderManager() const { return m_readerManager.Get(); }

private:
    qvl::Ref<videoserializer::VideoReaderManager> m_readerManager;
    bool m_profile;
    int m_fps = 20;
};

}  // namespace clipsource
