// The headset output server: the thin, locked front of the headset viewer
// and its frame thread. Start builds both, Stop ends and destroys both; the
// pictures handed in between are copied into the viewer at once.
#pragma once

#include "OculusViewerManager.h"
#include "ViewerFrameThread.h"

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/helpers/Singleton.h>
#include <vk/oculus/IHeadsetFeed.h>

#include <OpenThreads/Mutex>

class CHeadsetFeed : public vk::oculus::IHeadsetFeed,
                     public qvl::IImportsContainer,
                     public qvl::Singleton<CHeadsetFeed, vk::oculus::IHeadsetFeed>,
                     public qvl::ObjectImpl,
                     public qvl::ImportsContainerImpl<CHeadsetFeed> {
public:
    CHeadsetFeed() = default;
    ~CHeadsetFeed() override;

    QVL_IMPLEMENT_OBJECT(CHeadsetFeed)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CHeadsetFeed)
    int QueryInterface(const char* id, void** out) override;
    int OnImportsLoaded() override { return 0; }
    int OnShutdown() override;

    bool IsAvailable() override;
    int Start() override;
    int Stop() override;
    int SetFrameSize(GLenum pixelFormat, int width, int height) override;
    int SetMonoFrame(const void* pixels) override;
    int SetStereoFrame(const void* leftPixels, const void* rightPixels) override;

    // For inspection while started.
    COculusViewerManager* ViewerManager() const { return m_viewerManager.Get(); }

private:
    bool m_started = false;
    qvl::Ref<ViewerFrameThread> m_frameThread;
    qvl::Ref<COculusViewerManager> m_viewerManager;
    OpenThreads::Mutex m_frameLock;
};
