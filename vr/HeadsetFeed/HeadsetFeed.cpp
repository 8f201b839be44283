#include "HeadsetFeed.h"

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "src/CHeadsetFeed";
}  // namespace

CHeadsetFeed::~CHeadsetFeed()
{
    // The frame thread ends before the viewer it renders goes.
    m_frameThread = nullptr;
    m_viewerManager = nullptr;
}

int CHeadsetFeed::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::oculus::IHeadsetFeed>(vk::oculus::IHeadsetFeed::IID(), this),
                                qvl::QueryPart<vk::oculus::IHeadsetFeed>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::oculus::IHeadsetFeed>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CHeadsetFeed::OnShutdown()
{
    Stop();
    return 0;
}

// Without a headset the device works as an emulated one, so output is always possible.
bool CHeadsetFeed::IsAvailable() { return true; }

int CHeadsetFeed::Start()
{
    QVL_CHECK_PRECOND_AT(!m_started, kCheckSource, __LINE__);
    qvl::Ref<COculusViewerManager> manager(new COculusViewerManager);
    // Without a window on the headset's display there is nothing to run.
    if (!manager->IsValid())
        return -1;
    m_viewerManager = manager;
    m_frameThread = qvl::Ref<ViewerFrameThread>(new ViewerFrameThread(m_viewerManager->GetViewer().get()));
    m_frameThread->setPerFrameCallback([this] {
        if (COculusViewerManager* current = m_viewerManager.Get())
            current->UpdateEyeViews();
    });
    m_frameThread->startThread();
    m_started = true;
    return 0;
}

int CHeadsetFeed::Stop()
{
    QVL_CHECK_PRECOND_AT(m_started, kCheckSource, __LINE__);
    QVL_CHECK_PRECOND_AT(m_frameThread, kCheckSource, __LINE__);
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_frameLock);
    m_frameThread = nullptr;
    m_viewerManager = nullptr;
    m_started = false;
    return 0;
}

int CHeadsetFeed::SetFrameSize(GLenum pixelFormat, int width, int height)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_frameLock);
    if (!m_viewerManager)
        return 0;
    return m_viewerManager->SetFrameSize(pixelFormat, width, height);
}

int CHeadsetFeed::SetMonoFrame(const void* pixels)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_frameLock);
    if (!m_viewerManager)
        return 0;
    return m_viewerManager->SetMonoFrame(pixels);
}

int CHeadsetFeed::SetStereoFrame(const void* leftPixels, const void* rightPixels)
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_frameLock);
    if (!m_viewerManager)
        return 0;
    return m_viewerManager->SetStereoFrame(leftPixels, rightPixels);
}
