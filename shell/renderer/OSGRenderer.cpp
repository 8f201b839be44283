/*
 * Draws a model's scene graph off screen with an OSG viewer and keeps the result as a constant
 * image, together with the screen rectangle the model covers. A model must be set first: it
 * supplies the node that RebuildScene puts under a new root. Each RenderFrame then carries camera,
 * viewport and hidden nodes over to the OSG objects, draws, measures and copies the pixels.
 * Setters mostly just store values that the next frame applies. Picking reuses the root and the
 * camera as the last frame left them, and Updated events tell listeners that the scene or settings
 * changed.
 */
#include "OSGRenderer.h"

#include "OSGRendererState.h"
#include "OSGRendererVisitors.h"

#include "core/ShellImports.h"
#include "core/StateSupport.h"

#include <qvl/interfaces/IImage.h>

#include <osgUtil/LineSegmentIntersector>
#include <osgVolume/Volume>

#include <cstring>

namespace {

// The source the renderer's check lines name, as their readers know it.
const char* const kFile = "COSGRenderer";

// Appends one array of three doubles, x, y, z, to the collection. The array is added only after
// all three values were made, so a failure never leaves a partial vector in the collection.
int AddVector(qvl::IVariantFactory* variants, qvl::ICollection* into, const osg::Vec3d& vector)
{
    qvl::Ref<qvl::IFactory> factory = shellcore::Import<qvl::IFactory>("VariantArrayFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(factory.Get(), kFile, __LINE__);
    qvl::Ref<qvl::IObject> object;
    QVL_RETURN_FAIL_IF_FAILED_AT(factory->CreateObject(object.OutParam()), kFile, __LINE__);
    qvl::Ref<qvl::IVariantArray> array = qvl::QueryRef<qvl::IVariantArray>(object.Get());
    QVL_RETURN_FAIL_IF_NULL_AT(array.Get(), kFile, __LINE__);
    for (int i = 0; i < 3; ++i) {
        qvl::Ref<qvl::IVariant> value;
        QVL_RETURN_FAIL_IF_FAILED_AT(variants->CreateDouble(vector[i], value.OutParam()), kFile, __LINE__);
        array->Add(value.Get());
    }
    into->Add(array.Get());
    return qvl::STATUS_OK;
}

}  // namespace

int COSGRenderer::MakeText(const char* text, qvl::IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    return statesupport::MakeFormatId(text, out);
}

COSGRenderer::COSGRenderer()
{
    m_viewer = new osgViewer::Viewer();
    // With one thread, frame() draws before it returns, so FinishFrame can read the camera's image
    // straight afterwards.
    m_viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    // The context is not left current on this thread between frames, so other code can make its
    // own context current.
    m_viewer->setReleaseContextAtEndOfFrameHint(true);

    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits();
    // The X display of the session, as the windowing system names it.
    traits->readDISPLAY();
    traits->x = 0;
    traits->y = 0;
    // Only a starting size; ApplyViewport brings the target to the size of the view.
    traits->width = 500;
    traits->height = 500;
    traits->red = traits->green = traits->blue = traits->alpha = 8;
    traits->windowDecoration = false;
    traits->supportsResize = true;
    traits->pbuffer = true;
    // The camera picks its buffer by this flag: single buffering makes it draw to and read from
    // the front buffer.
    traits->doubleBuffer = false;
    traits->vsync = false;
    traits->sharedContext = nullptr;
    osg::ref_ptr<osg::GraphicsContext> context = osg::GraphicsContext::createGraphicsContext(traits.get());
    // Without a context the viewer exists but m_cameraRTI stays null. That is why the methods that
    // use the camera test it, and why RenderFrame refuses to run in this state.
    if (!context.valid())
        return;
    m_cameraRTI = new COSGCameraRTI(*context->getTraits());
    m_cameraRTI->setGraphicsContext(context.get());
    m_cameraRTI->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    // The near and far planes stay as the projection matrix of the view's camera has them; OSG
    // would otherwise fit them to the scene's bounds.
    m_cameraRTI->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    m_viewer->setCamera(m_cameraRTI.get());
}

COSGRenderer::~COSGRenderer()
{
    m_backPassBuffer.clear();
    m_renderModeOptions.clear();
    m_invisibleNodes.clear();
    m_image.Reset();
    m_cameraRTI = nullptr;
    m_viewer = nullptr;
    m_axisGeode = nullptr;
    m_root = nullptr;
    m_model = nullptr;
    m_viewport.Reset();
    m_camera.Reset();
}

int COSGRenderer::QueryInterface(const char* id, void** out)
{
    using vk::I3DRenderer3;
    using vk::IFastGenericOSGRenderer1;
    // Both object ids are answered through I3DRenderer3, so the renderer has one identity
    // whichever interface the caller holds.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I3DRenderer3>(I3DRenderer3::IID(), this),
                                qvl::QueryPart<I3DRenderer3>(vk::I3DRenderer2::IID(), this),
                                qvl::QueryPart<I3DRenderer3>(vk::I3DRenderer1::IID(), this),
                                qvl::QueryPart<I3DRenderer3>(vk::I3DRenderer::IID(), this),
                                qvl::QueryPart<I3DRenderer3>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I3DRenderer3>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<IFastGenericOSGRenderer1>(IFastGenericOSGRenderer1::IID(), this),
                                qvl::QueryPart<IFastGenericOSGRenderer1>(vk::IFastGenericOSGRenderer::IID(), this),
                                qvl::QueryPart<vk::IStateObject>(vk::IStateObject::IID(), this)});
}

void COSGRenderer::FireUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::I3DRenderer::IID(), "Updated", static_cast<vk::I3DRenderer3*>(this), argument);
}

// ---- model and scene ----

int COSGRenderer::SetModel(vk::ITriModel1* model)
{
    QVL_CHECK_PRECOND_AT(model != nullptr, kFile, __LINE__);
    m_model = model;
    m_model.Connect(&vk::ITriModel1::UpdatedEvent, this, &COSGRenderer::OnModelUpdated, qvl::DELIVERY_OWNER_THREAD);
    RebuildScene();
    ApplyRenderMode(true);
    return qvl::STATUS_OK;
}

// The temporary reference is detached into the out pointer, so the caller owns one reference and
// must release it. Before SetModel the result is null with an OK status. The camera, viewport and
// image getters work the same way.
int COSGRenderer::GetModel(vk::ITriModel1** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    *out = qvl::Ref<vk::ITriModel1>(m_model.Get()).Detach();
    return qvl::STATUS_OK;
}

void COSGRenderer::OnModelUpdated(qvl::NotifyData&)
{
    // The rebuild comes first because it sets m_isVolume from the new node, and the test below
    // must see the new value: an update may turn a surface model into a volume.
    RebuildScene();
    if (!m_isVolume)
        ApplyRenderMode(true);
}

int COSGRenderer::RebuildScene()
{
    QVL_CHECK_PRECOND_AT(m_model, kFile, __LINE__);
    osg::Node* node = nullptr;
    m_model->GetNode(&node);
    // Checked before anything is replaced, so a model without a node leaves the old root in place
    // and fires no event.
    QVL_RETURN_EPOINTER_IF_NULL_AT(node, kFile, __LINE__);

    // A new root: nodes that callers put under the old one go with it.
    m_root = new osg::Group();
    // Built on each rebuild even while the axis is hidden; the flag further down only decides
    // whether it hangs under the root.
    m_axisGeode = new osg::Geode();
    m_axisGeode->addDrawable(
        BuildAxisGeometry(osg::Vec3(0, 0, 0), osg::Vec3(1, 0, 0), osg::Vec3(0, 1, 0), osg::Vec3(0, 0, 1)).get());

    if (dynamic_cast<osgVolume::Volume*>(node) != nullptr) {
        m_isVolume = true;
    } else {
        // A volume may also sit deeper in the graph, so the whole node is searched when its top is
        // not one itself.
        OSGVoxelNodeFinder finder;
        node->accept(finder);
        m_isVolume = finder.Found();
    }
    m_root->addChild(node);
    // The axis shown before the rebuild stays shown, as the axis flag says.
    if (m_axisDisplay)
        m_root->addChild(m_axisGeode.get());
    if (m_viewer.valid() && m_viewer->getSceneData() != m_root.get())
        m_viewer->setSceneData(m_root.get());
    // Fired last, so a listener that asks for the root or draws at once gets the new scene.
    FireUpdated(nullptr);
    return qvl::STATUS_OK;
}

// Unlike the other getters this hands out a plain pointer without adding a reference. It may go
// stale at the next RebuildScene, so a caller that keeps it needs a reference of its own.
int COSGRenderer::GetOsgRoot(osg::Group** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = m_root.get();
    return qvl::STATUS_OK;
}

int COSGRenderer::NotifyUpdated()
{
    FireUpdated(nullptr);
    return qvl::STATUS_OK;
}

// ---- camera, viewport, life ----

int COSGRenderer::SetCamera(vk::ICamera* camera)
{
    QVL_CHECK_PRECOND_AT(camera != nullptr, kFile, __LINE__);
    m_camera = camera;
    return qvl::STATUS_OK;
}

int COSGRenderer::GetCamera(vk::ICamera** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = qvl::Ref<vk::ICamera>(m_camera).Detach();
    return qvl::STATUS_OK;
}

int COSGRenderer::SetViewport(vk::IViewport* viewport)
{
    // Null is accepted here, unlike in SetCamera, and takes the viewport away; frames then keep
    // the target size they had.
    m_viewport = viewport;
    return qvl::STATUS_OK;
}

int COSGRenderer::GetViewport(vk::IViewport** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = qvl::Ref<vk::IViewport>(m_viewport).Detach();
    return qvl::STATUS_OK;
}

int COSGRenderer::Start()
{
    QVL_CHECK_PRECOND_AT(m_viewer.valid(), kFile, __LINE__);
    m_viewer->realize();
    return qvl::STATUS_OK;
}

int COSGRenderer::Stop()
{
    QVL_CHECK_PRECOND_AT(m_viewer.valid(), kFile, __LINE__);
    // Only raises the viewer's done flag, which IsStopped reports. OSG's frame() returns at once
    // when it is set, so later frames draw nothing new.
    m_viewer->setDone(true);
    return qvl::STATUS_OK;
}

int COSGRenderer::IsStopped(bool* out)
{
    QVL_CHECK_PRECOND_AT(m_viewer.valid() && out != nullptr, kFile, __LINE__);
    *out = m_viewer->done();
    return qvl::STATUS_OK;
}

int COSGRenderer::ApplyCamera()
{
    QVL_CHECK_PRECOND_AT(m_camera && m_cameraRTI.valid(), kFile, __LINE__);
    double view[16];
    double projection[16];
    // Both matrices are fetched before either is set, so a failing camera cannot leave a new
    // projection paired with an old view.
    QVL_FORWARD_FAILURE_AT(m_camera->GetProjectionMatrix(projection), kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(m_camera->GetViewMatrix(view), kFile, __LINE__);
    m_cameraRTI->setProjectionMatrix(osg::Matrixd(projection));
    m_cameraRTI->setViewMatrix(osg::Matrixd(view));
    return qvl::STATUS_OK;
}

int COSGRenderer::ApplyViewport()
{
    QVL_CHECK_PRECOND_AT(m_viewport && m_cameraRTI.valid(), kFile, __LINE__);
    int rect[4] = {0, 0, 0, 0};
    QVL_FORWARD_FAILURE_AT(m_viewport->GetViewport(rect), kFile, __LINE__);
    const int width = rect[2];
    const int height = rect[3];
    const osg::Image* image = m_cameraRTI->GetImage();
    // A positive countdown forces the resize even at an unchanged size: from 2, two frames renew
    // the target and the third does not. A real size change also lowers the count, and at zero or
    // below it forces nothing.
    if (static_cast<float>(image->s()) != static_cast<float>(width) ||
        static_cast<float>(image->t()) != static_cast<float>(height) || m_resizeCountdown > 0) {
        // The context is told first, then the camera's image and framebuffer follow. The position
        // in the rectangle is not used, since the off-screen target starts at 0, 0.
        if (osg::GraphicsContext* context = m_cameraRTI->getGraphicsContext())
            context->resized(0, 0, width, height);
        m_cameraRTI->Resize(width, height);
        --m_resizeCountdown;
    }
    return qvl::STATUS_OK;
}

int COSGRenderer::ApplyVisibility()
{
    QVL_CHECK_PRECOND_AT(m_root.valid(), kFile, __LINE__);
    // All masks are restored before the current set is hidden. Without this, a node taken out of
    // m_invisibleNodes would keep the mask from an earlier frame and stay hidden.
    OSGNodeMasksRestoratorVisitor restore;
    m_root->accept(restore);
    OSGSetNodesInvisibleVisitor hide(m_invisibleNodes);
    m_root->accept(hide);
    return qvl::STATUS_OK;
}

// ---- frames ----

int COSGRenderer::RenderFrame(vk::RectF* out)
{
    QVL_CHECK_PRECOND_AT(m_viewer.valid() && m_cameraRTI.valid() && out != nullptr, kFile, __LINE__);
    // Nothing to draw before a model is bound.
    QVL_CHECK_PRECOND_AT(m_root.valid(), kFile, __LINE__);
    // Runs before the check for an empty view, so even a frame that draws nothing leaves the
    // current matrices on the camera. If it fails, the frame goes on with the matrices set last.
    ApplyCamera();
    // A view of no pixels shows no part of the model. Drawing into a target
    // of no pixels would bring the viewer down, so the frame ends here.
    int rect[4] = {0, 0, 0, 0};
    if (m_viewport && m_viewport->GetViewport(rect) >= 0 && (rect[2] <= 0 || rect[3] <= 0)) {
        *out = vk::RectF{0, 0, 0, 0};
        m_image.Reset();
        return qvl::STATUS_OK;
    }
    ApplyViewport();
    ApplyVisibility();
    // Hidden lines take a drawing path of their own, used only when wire mode, the option and a
    // surface model come together.
    if (m_renderMode == vk::kRenderModeWire && HasHiddenLineOption() && !m_isVolume)
        return RenderHiddenLineFrame(out);
    m_viewer->frame();
    return FinishFrame(out);
}

// Tells whether there is a picture to copy. It works from matrices and bounds alone, not from
// drawn pixels, and a model without extent arrives here as an all-zero rectangle.
bool COSGRenderer::MeasureFrame(vk::RectF* out)
{
    // Without a rectangle the previous picture stays; over no pixel none does.
    if (ComputeScreenRect(out) < 0)
        return false;
    if (out->width <= 0 || out->height <= 0) {
        m_image.Reset();
        return false;
    }
    return true;
}

int COSGRenderer::FinishFrame(vk::RectF* out)
{
    // Having nothing to copy is not an error: the frame still succeeds, and the caller sees from
    // the rectangle or the image that nothing is shown.
    if (!MeasureFrame(out))
        return qvl::STATUS_OK;
    const osg::Image* image = m_cameraRTI->GetImage();
    return CopyRenderedImage(image->s(), image->t(), image->data());
}

int COSGRenderer::ComputeScreenRect(vk::RectF* out)
{
    QVL_CHECK_PRECOND_AT(m_viewer.valid(), kFile, __LINE__);
    osg::Camera* camera = m_viewer->getCamera();
    QVL_CHECK_PRECOND_AT(camera != nullptr, kFile, __LINE__);
    const osg::Viewport* viewport = camera->getViewport();
    QVL_CHECK_PRECOND_AT(viewport != nullptr, kFile, __LINE__);
    QVL_CHECK_PRECOND_AT(m_root.valid(), kFile, __LINE__);
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);

    // OSG multiplies row vectors, so the leftmost matrix acts first: world to eye, to clip space,
    // to window pixels.
    const osg::Matrixd transform =
        camera->getViewMatrix() * camera->getProjectionMatrix() * viewport->computeWindowMatrix();
    MyBoundsVisitor bounds;
    m_root->accept(bounds);
    const osg::BoundingBox& box = bounds.getBoundingBox();
    // An empty scene gives a zero rectangle and success, which makes MeasureFrame drop the old
    // picture.
    if (!box.valid()) {
        *out = vk::RectF{0, 0, 0, 0};
        return qvl::STATUS_OK;
    }
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (unsigned int i = 0; i < 8; ++i) {
        // Multiplying a point by the matrix also divides by w, so perspective is accounted for.
        // The result is not clipped to the viewport and may reach beyond it.
        const osg::Vec3d corner = osg::Vec3d(box.corner(i)) * transform;
        // The first corner replaces the starting zeros. Otherwise a model spanning x from 120 to
        // 200 would get 0 as its minimum and a width of 200 instead of 80. In the rectangle below,
        // y is ymin counted from the top row: with a viewport height of 400 and y from 99 to 299,
        // it is 300 and the height is 200.
        if (i == 0) {
            xmin = xmax = corner.x();
            ymin = ymax = corner.y();
            continue;
        }
        xmin = std::min(xmin, corner.x());
        xmax = std::max(xmax, corner.x());
        ymin = std::min(ymin, corner.y());
        ymax = std::max(ymax, corner.y());
    }
    *out = vk::RectF{static_cast<float>(xmin), static_cast<float>((viewport->height() - 1) - ymin),
                     static_cast<float>(xmax - xmin), static_cast<float>(ymax - ymin)};
    return qvl::STATUS_OK;
}

// Expects tightly packed rows of four bytes per pixel, which is how the camera allocates its
// image. A failure before the old picture is released leaves that picture in place.
int COSGRenderer::CopyRenderedImage(int width, int height, const unsigned char* pixels)
{
    qvl::Ref<qvl::IImageFactory> pool = shellcore::Import<qvl::IImageFactory>("ImagePool");
    QVL_RETURN_FAIL_IF_NULL_AT(pool.Get(), kFile, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(pixels, kFile, __LINE__);
    qvl::Ref<qvl::IImage> image;
    QVL_RETURN_FAIL_IF_FAILED_AT(
        pool->CreateImage(width, height, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT, image.OutParam()), kFile,
        __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(image.Get(), kFile, __LINE__);
    image->LockForWrite();
    // The sizes are widened before multiplying, so a large picture cannot overflow int. 640 by 480
    // copies 1,228,800 bytes. Rows go over unflipped because the image was created with the
    // bottom-left origin that OpenGL uses.
    std::memcpy(image->GetData(), pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    image->Unlock();
    m_image.Reset();
    return pool->ToConstImage(image.Get(), m_image.OutParam());
}

int COSGRenderer::GetRenderedImage(qvl::IConstImage** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    *out = qvl::Ref<qvl::IConstImage>(m_image).Detach();
    return qvl::STATUS_OK;
}

// ---- nodes and picking ----

int COSGRenderer::SetNodeVisible(int32_t id, bool visible)
{
    // Only the set changes here, and no event is fired; the scene follows when a frame or a pick
    // applies the masks. Hiding an id twice or showing one that is not hidden has no effect.
    if (visible)
        m_invisibleNodes.erase(id);
    else
        m_invisibleNodes.insert(id);
    return qvl::STATUS_OK;
}

int COSGRenderer::GetInvisibleNodes(qvl::ICollection** out)
{
    qvl::Ref<qvl::ICollectionFactory> collections = shellcore::Import<qvl::ICollectionFactory>("Collection");
    QVL_RETURN_FAIL_IF_NULL_AT(collections.Get(), kFile, __LINE__);
    qvl::Ref<qvl::ICollection> list;
    QVL_FORWARD_FAILURE_AT(collections->CreateCollection(list.OutParam()), kFile, __LINE__);
    qvl::Ref<qvl::IVariantFactory> variants = shellcore::Variants();
    QVL_RETURN_FAIL_IF_NULL_AT(variants.Get(), kFile, __LINE__);
    // The set is ordered, so the ids come out ascending and without duplicates.
    for (int32_t id : m_invisibleNodes) {
        qvl::Ref<qvl::IVariant> value;
        QVL_RETURN_FAIL_IF_FAILED_AT(variants->CreateInt(id, value.OutParam()), kFile, __LINE__);
        list->Add(value.Get());
    }
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    *out = list.Detach();
    return qvl::STATUS_OK;
}

// Returns two arrays, the world position of the hit and then its normal. The camera and the id
// list passed in are ignored: the ray comes from the renderer's own camera. The out pointer is
// cleared first, so it stays null on every path that finds or delivers nothing.
int COSGRenderer::Pick(const vk::PointI* point, vk::ICamera*, const int32_t*, qvl::ICollection** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = nullptr;
    QVL_CHECK_PRECOND_AT(point != nullptr, kFile, __LINE__);
    // The pick needs the scene and the off-screen camera of the last frame.
    QVL_CHECK_PRECOND_AT(m_cameraRTI.valid() && m_root.valid(), kFile, __LINE__);
    // Tested up front, so a missing factory is reported before the scene is traversed; AddVector
    // imports it again for each vector.
    QVL_RETURN_FAIL_IF_NULL_AT(shellcore::Import<qvl::IFactory>("VariantArrayFactory").Get(), kFile, __LINE__);
    qvl::Ref<qvl::IVariantFactory> variants = shellcore::Variants();
    QVL_RETURN_FAIL_IF_NULL_AT(variants.Get(), kFile, __LINE__);
    try {
        // The graph may be shared with a view that drew last with other
        // hidden nodes: this renderer's own masks go on first.
        ApplyVisibility();
        // The point goes in unchanged as OSG window coordinates, whose y grows upwards from the
        // bottom of the viewport.
        osg::ref_ptr<osgUtil::LineSegmentIntersector> intersector =
            new osgUtil::LineSegmentIntersector(osgUtil::Intersector::WINDOW, point->x, point->y);
        MyIntersectionVisitor visitor(intersector.get());
        m_cameraRTI->accept(visitor);
        // A miss has its own status, so callers can tell it from a failure; they do not get an
        // empty collection.
        if (!intersector->containsIntersections())
            return vk::kRendererCannotServe;
        qvl::Ref<qvl::ICollectionFactory> collections = shellcore::Import<qvl::ICollectionFactory>("Collection");
        QVL_RETURN_FAIL_IF_NULL_AT(collections.Get(), kFile, __LINE__);
        qvl::Ref<qvl::ICollection> result;
        QVL_FORWARD_FAILURE_AT(collections->CreateCollection(result.OutParam()), kFile, __LINE__);
        // Intersections are ordered along the ray from the near end, so the first is the one
        // closest to the viewer.
        const osgUtil::LineSegmentIntersector::Intersection& hit = intersector->getFirstIntersection();
        // Each array has reported its own failure.
        if (AddVector(variants.Get(), result.Get(), hit.getWorldIntersectPoint()) < 0 ||
            AddVector(variants.Get(), result.Get(), osg::Vec3d(hit.getWorldIntersectNormal())) < 0)
            return qvl::STATUS_FAIL;
        *out = result.Detach();
        return qvl::STATUS_OK;
    } catch (...) {
        // Whatever a node of the scene throws while it is tested.
        return qvl::STATUS_FAIL;
    }
}

// ---- identity ----

int COSGRenderer::GetClassId(qvl::IString** out) { return MakeText(kClassId, out); }
int COSGRenderer::GetName(qvl::IString** out) { return MakeText(kName, out); }

// A volume offers the wire mode alone, while any other model accepts every mode number.
bool COSGRenderer::IsModeAvailable(int32_t mode) { return !m_isVolume || mode == vk::kRenderModeWire; }
bool COSGRenderer::IsFullModeSet(int32_t) { return !m_isVolume; }

// ---- culling ----

int COSGRenderer::SetCullingMode(int32_t mode)
{
    QVL_CHECK_PRECOND_AT(m_cameraRTI.valid(), kFile, __LINE__);
    // The number is passed on as OSG's own bit mask, without a range check.
    m_cameraRTI->setCullingMode(static_cast<osg::CullSettings::CullingMode>(mode));
    return qvl::STATUS_OK;
}

int COSGRenderer::GetCullingMode(int32_t* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    QVL_CHECK_PRECOND_AT(m_cameraRTI.valid(), kFile, __LINE__);
    *out = static_cast<int32_t>(m_cameraRTI->getCullingMode());
    return qvl::STATUS_OK;
}

// ---- saved settings ----

int COSGRenderer::GetState(vk::I3DRendererState** out)
{
    // The state is a copy, so later changes to the renderer do not reach it.
    qvl::Ref<COSGRendererState> state(new COSGRendererState());
    for (int32_t id : m_invisibleNodes)
        state->invisibleNodesIDs.insert(static_cast<uint32_t>(id));
    state->RenderMode = m_renderMode;
    state->RenderModeOptions = m_renderModeOptions;
    state->AxisDisplay = m_axisDisplay;
    state->LightingEnabled = m_lightingEnabled;
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    *out = static_cast<vk::I3DRendererState*>(state.Detach());
    return qvl::STATUS_OK;
}

int COSGRenderer::SetState(qvl::IObject* state)
{
    qvl::Ref<vk::I3DRendererState> face;
    // The query asks for the id of the record class itself, which the downcast below relies on. A
    // null or foreign object leaves the reference empty and is refused before any setting changes.
    if (state != nullptr)
        state->QueryInterface(COSGRendererState::kClassId, reinterpret_cast<void**>(face.OutParam()));
    QVL_CHECK_PRECOND_AT(face, kFile, __LINE__);
    auto* record = static_cast<COSGRendererState*>(face.Get());

    bool changed = false;
    std::set<int32_t> hidden;
    // Undoes the unsigned cast in GetState: an id of -1 is saved as 4294967295 and comes back as
    // -1.
    for (uint32_t id : record->invisibleNodesIDs)
        hidden.insert(static_cast<int32_t>(id));
    if (hidden != m_invisibleNodes) {
        m_invisibleNodes = hidden;
        changed = true;
    }
    // The mode and its options are stored directly, so the render mode is applied once at the end
    // with all the new values in place, not once for each setting.
    if (record->RenderMode != m_renderMode) {
        m_renderMode = record->RenderMode;
        changed = true;
    }
    if (record->RenderModeOptions != m_renderModeOptions) {
        m_renderModeOptions = record->RenderModeOptions;
        changed = true;
    }
    if (record->AxisDisplay != m_axisDisplay) {
        ShowAxis(record->AxisDisplay, false);
        changed = true;
    }
    if (record->LightingEnabled != m_lightingEnabled) {
        m_lightingEnabled = record->LightingEnabled;
        changed = true;
    }
    // Restoring a state equal to the current one fires no event and leaves the scene alone.
    if (!changed)
        return qvl::STATUS_OK;
    // As for a new model: in the wire mode the hidden lines show again.
    ApplyRenderMode(true);
    FireUpdated(nullptr);
    return qvl::STATUS_OK;
}
