// The headset viewer's own frame loop, on a thread of its own so that the
// headset keeps its frame rate whatever the GUI thread does. Held by the
// server through the framework's reference counting.
#pragma once

#include <qvl/ObjectImpl.h>

#include <OpenThreads/Mutex>
#include <OpenThreads/Thread>
#include <osg/ref_ptr>
#include <osgViewer/ViewerBase>

#include <atomic>
#include <functional>

class ViewerFrameThread : public OpenThreads::Thread, public qvl::IObjectBase {
public:
    explicit ViewerFrameThread(osgViewer::ViewerBase* viewer);
    ~ViewerFrameThread() override;

    QVL_IMPLEMENT_REFCOUNT(ViewerFrameThread)
    int QueryInterface(const char* id, void** out) override;

    // Before the thread starts only.
    void setPerFrameCallback(std::function<void()> callback);
    int cancel() override;
    void run() override;

private:
    // The loop lets go of the viewer when it ends, while the thread that
    // cancels or stops it may be reading the reference: both take the lock.
    OpenThreads::Mutex m_viewerLock;
    osg::ref_ptr<osgViewer::ViewerBase> m_viewer;
    std::function<void()> m_perFrame;
    bool m_callableSet = false;
};
