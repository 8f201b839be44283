#include "ViewerFrameThread.h"

ViewerFrameThread::ViewerFrameThread(osgViewer::ViewerBase* viewer) : m_viewer(viewer) {}

ViewerFrameThread::~ViewerFrameThread()
{
    // The viewer's done flag is the loop's only exit: raise it and wait for
    // the frame in progress to finish before anything goes.
    cancel();
    while (isRunning())
        OpenThreads::Thread::YieldCurrentThread();
    m_perFrame = nullptr;
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_viewerLock);
    m_viewer = nullptr;
}

int ViewerFrameThread::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::IObjectBase>(qvl::IObjectBase::IID(), this)});
}

void ViewerFrameThread::setPerFrameCallback(std::function<void()> callback)
{
    m_perFrame = std::move(callback);
    m_callableSet = true;
}

int ViewerFrameThread::cancel()
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_viewerLock);
    if (m_viewer.valid())
        m_viewer->setDone(true);
    return 0;
}

void ViewerFrameThread::run()
{
    osg::ref_ptr<osgViewer::ViewerBase> viewer;
    {
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_viewerLock);
        viewer = m_viewer;
    }
    if (!viewer.valid())
        return;
    while (!viewer->done()) {
        if (m_callableSet && m_perFrame)
            m_perFrame();
        viewer->frame(USE_REFERENCE_TIME);
    }
    // The frame thread made the contexts current; they go back free so that
    // the viewer can be torn down from the thread that stops the output.
    osgViewer::ViewerBase::Contexts contexts;
    viewer->getContexts(contexts);
    for (osg::GraphicsContext* context : contexts)
        context->releaseContext();
    // A loop that has ended holds the viewer no longer.
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(m_viewerLock);
    m_viewer = nullptr;
}
