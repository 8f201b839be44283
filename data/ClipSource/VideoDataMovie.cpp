#include "VideoDataMovie.h"

#include <qvl/Result.h>

namespace clipsource {

CVideoDataMovie::CVideoDataMovie(const std::string& path, bool profile, qvl::IImageFactory* images,
                                 qvl::ICollectionFactory* collections)
    : CVideoData(images), m_profile(profile)
{
    qvl::Ref<videoserializer::VideoReaderManager> manager(
        new videoserializer::VideoReaderManager(images, collections, m_profile));
    if (manager->Open(path, false) < 0)
        return;  // not opened: no frames, the loader drops it
    m_readerManager = manager;
    SetFPS(static_cast<int>(m_readerManager->GetFps()));
}

CVideoDataMovie::~CVideoDataMovie()
{
    CVideoData::ClearCache();
    m_readerManager.Reset();
}

int CVideoDataMovie::GetFrameCount()
{
    return m_readerManager ? static_cast<int>(m_readerManager->GetFrameCount()) : 0;
}

bool CVideoDataMovie::GetFrameSize(int* width, int* height)
{
    if (!m_readerManager || width == nullptr || height == nullptr)
        return false;
    *width = m_readerManager->GetFrameWidth();
    *height = m_readerManager->GetFrameHeight();
    return static_cast<int64_t>(*width) * *height != 0;
}

int CVideoDataMovie::ClearCache()
{
    CVideoData::ClearCache();
    return m_readerManager ? m_readerManager->ClearBlocks() : 0;
}

int CVideoDataMovie::SetFPS(int fps)
{
    QVL_CHECK_PRECOND(m_readerManager.Get() != nullptr);
    m_fps = fps;
    if (m_readerManager->GetFps() != fps)
        m_readerManager->SetFps(fps);
    return 0;
}

int CVideoDataMovie::getRawDataInternal(unsigned, qvl::IConstImage**)
{
    return qvl::STATUS_NOT_IMPLEMENTED;
}

int CVideoDataMovie::getColorDataInternal(unsigned index, qvl::IConstImage** out)
{
    QVL_CHECK_PRECOND(m_readerManager.Get() != nullptr);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    const PlaybackView view = GetPlaybackView();
    if (!(m_readerManager->GetFps() == view.fps))
        m_readerManager->SetFps(view.fps);
    m_readerManager->SetPlayState(view.play, view.syncPlay, view.syncFramesCount);
    qvl::Ref<qvl::IConstImage> image;
    QVL_FORWARD_FAILURE(m_readerManager->ReadFrame(!view.back, index, image.OutParam()));
    // The manager may answer without a frame; that is no frame to show.
    QVL_RETURN_FAIL_IF_NULL(image.Get());
    *out = image.Detach();
    return 0;
}

}  // namespace clipsource
