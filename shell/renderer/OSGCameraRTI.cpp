/*
 * Sets up a camera that draws into a framebuffer object and leaves the pixels in a memory image,
 * and renews that target when the size changes.
 */
#include "OSGCameraRTI.h"

#include <qvl/Result.h>

#include <osgUtil/RenderStage>
#include <osgUtil/SceneView>
#include <osgViewer/Renderer>

COSGCameraRTI::COSGCameraRTI(const osg::GraphicsContext::Traits& traits)
{
    setClearColor(osg::Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setViewport(0, 0, traits.width, traits.height);
    const GLenum buffer = traits.doubleBuffer ? GL_BACK : GL_FRONT;
    setDrawBuffer(buffer);
    setReadBuffer(buffer);
    setRenderTargetImplementation(osg::Camera::FRAME_BUFFER_OBJECT);
    setRenderOrder(osg::Camera::POST_RENDER, 0);
    m_image = new osg::Image();
    m_image->setInternalTextureFormat(GL_RGBA);
    m_image->allocateImage(traits.width, traits.height, 1, GL_RGBA, GL_UNSIGNED_BYTE, 1);
    attach(osg::Camera::COLOR_BUFFER0, m_image.get(), 0, 0);
}

COSGCameraRTI::~COSGCameraRTI() { m_image = nullptr; }

int COSGCameraRTI::Resize(int width, int height)
{
    // Image and viewport change before the checks below, so they have the new size even when the
    // call fails.
    m_image->allocateImage(width, height, 1, GL_RGBA, GL_UNSIGNED_BYTE, 1);
    setViewport(0, 0, width, height);
    setRenderingCache(nullptr);
    auto* renderer = dynamic_cast<osgViewer::Renderer*>(getRenderer());
    QVL_RETURN_EPOINTER_IF_NULL(renderer);
    osgUtil::SceneView* sceneView = renderer->getSceneView(0);
    QVL_RETURN_EPOINTER_IF_NULL(sceneView);
    osgUtil::RenderStage* stage = sceneView->getRenderStage();
    QVL_RETURN_EPOINTER_IF_NULL(stage);
    // The stage keeps the framebuffer object built for the old size. Dropping it and asking for a
    // new set-up makes the next draw build one that fits the resized image.
    stage->setFrameBufferObject(nullptr);
    stage->setCameraRequiresSetUp(true);
    return qvl::STATUS_OK;
}
