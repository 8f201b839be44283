/*
 * Prepares a model for ray tracing on a pool thread and turns the tracer's pictures into images
 * for the view. SetModel hands the tracer to a job, which builds the view scene and gives both
 * back through a locked JobSignal; OnSetSceneFinished installs them and fires "Updated". While a
 * job runs there is neither tracer nor view scene here, so frames draw nothing, whereas GetState
 * and SetState wait for the job first. RenderFrame needs a camera and a viewport set before it,
 * and GetRenderedImage returns the last picture it stored.
 */
#include "OptixRenderer.h"

#include "OptixRendererPlugin.h"
#include "OptixRendererState.h"
#include "OptixRendererViewScene.h"

#include <qvl/Delivery.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/IImage.h>

#include <osg/Matrixd>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <cstring>

namespace {

// A point in normalised device coordinates back through the inverse of
// view times projection.
osg::Vec3f Unproject(const osg::Matrixd& inverse, double x, double y, double z)
{
    // OpenSceneGraph multiplies row vectors from the left. Dividing by w undoes the perspective
    // and leaves a point in world coordinates.
    const osg::Vec4d p = osg::Vec4d(x, y, z, 1.0) * inverse;
    return osg::Vec3f(static_cast<float>(p.x() / p.w()), static_cast<float>(p.y() / p.w()),
                      static_cast<float>(p.z() / p.w()));
}

void Put(float* into, const osg::Vec3f& v)
{
    into[0] = v.x();
    into[1] = v.y();
    into[2] = v.z();
}

}  // namespace

COptixRenderer::COptixRenderer()
{
    qvl::Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    // Without a factory or a tracer the object still works as a renderer: set-up builds the view
    // scene, and RenderFrame succeeds without a picture.
    if (pvxcom::Ref<IImmersionInterfaceFactory> factory = plugin->GetInterfaceFactory()) {
        IReprojectionsRenderer* tracer = nullptr;
        if (factory->CreateReprojectionsRenderer(&tracer) >= 0)
            m_tracer.Reset(tracer);
    }
    // Connected once for all jobs and before any future is set, so that no finish can be missed.
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, [this] { OnSetSceneFinished(); });
}

COptixRenderer::~COptixRenderer()
{
    // A running job goes on with its own references and drops its result
    // itself; the plug-in keeps its libraries until it has. A result already
    // handed over is dropped here.
    if (m_job) {
        // Declared outside the locked block, so that the references are let go after the lock is
        // free: releasing them may run long destructors.
        Result1 left;
        {
            std::lock_guard<std::mutex> guard(m_job->lock);
            m_job->abandoned = true;
            left = m_job->result;
            m_job->result = Result1();
        }
    }
    // From here on a finish signal must not reach an object that is being taken apart.
    m_watcher.disconnect();
    m_viewScene = nullptr;
}

int COptixRenderer::QueryInterface(const char* id, void** out)
{
    using vk::I3DRenderer1;
    // Both base identifiers are answered through the same I3DRenderer1 part. Several parts derive
    // from IObject, and a caller that compares base pointers must get the same one each time.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I3DRenderer1>(I3DRenderer1::IID(), this),
                                qvl::QueryPart<I3DRenderer1>(vk::I3DRenderer::IID(), this),
                                qvl::QueryPart<I3DRenderer1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I3DRenderer1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<vk::IOptixRenderer3>(vk::IOptixRenderer3::IID(), this),
                                qvl::QueryPart<vk::IStateObject>(vk::IStateObject::IID(), this)});
}

// ---- scene set-up ----

int COptixRenderer::SetModel(vk::ITriModel1* model)
{
    qvl::internal::HPFTimer<COptixRendererPlugin> timer("COptixRenderer::SetScene");
    // A running job ends and its result is installed first: the next job
    // takes over its tracer.
    WaitForSetUp();
    m_model = model;
    StartSetUp();
    return qvl::STATUS_OK;
}

// Starts a job for the current model; the caller must have finished the previous one with
// WaitForSetUp. The tracer moves into the job, so the pool thread and the GUI thread do not use it
// at the same time.
void COptixRenderer::StartSetUp()
{
    pvxcom::Ref<IReprojectionsRenderer> tracer = m_tracer;
    m_tracer.Reset(nullptr);
    m_viewScene = nullptr;
    // Each job gets its own signal, shared with the task, so it outlives this renderer if the
    // renderer goes first.
    auto signal = std::make_shared<JobSignal>();
    m_job = signal;
    qvl::Ref<vk::ITriModel1> model = m_model;
    qvl::Ref<COptixRendererPlugin> plugin;
    COptixRendererPlugin::GetInstance(&plugin);
    std::shared_ptr<void> hold = plugin->HoldLibraries();
    QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), [tracer, model, signal, hold]() mutable {
        Result1 result;
        try {
            qvl::internal::HPFTimer<COptixRendererPlugin> timer("inside run");
            qvl::Ref<COptixRendererViewScene> viewScene(new COptixRendererViewScene(model.Get()));
            timer.Checkpoint();
            IImmersionScene* scene = nullptr;
            viewScene->GetScene(&scene);
            timer.Checkpoint();
            // The view scene is built even without a tracer, so the refractive index and colour
            // can still be read and saved.
            if (tracer)
                tracer->SetScene(scene);
            timer.Checkpoint();
            result.viewScene = static_cast<vk::IOptixRendererViewScene1*>(viewScene.Get());
        } catch (...) {
            // The result stays without a view scene; the tracer comes back.
        }
        // The job's own references go with the result, so that the GUI thread
        // drops them, not the pool thread after the hand-over; when the
        // renderer has gone they are dropped here, while the libraries are
        // still held.
        result.tracer = tracer;
        result.model = model;
        // LightTracer's references do not move: the job's own copies are let
        // go here, not when the pool deletes the task.
        tracer.Reset(nullptr);
        model.Reset();
        // Like the destructor's local, this carries the references out of the lock before they are
        // dropped.
        Result1 dropped;
        {
            std::lock_guard<std::mutex> guard(signal->lock);
            if (signal->abandoned)
                dropped = result;
            else
                signal->result = result;
            // Set after an exception as well; otherwise WaitForSetUp would block for good.
            signal->finished = true;
        }
        signal->done.notify_all();
        result = Result1();
        dropped = Result1();
        // The libraries are let go last, because releasing the objects above may still run their
        // code.
        hold.reset();
    });
    // A watcher also reports a future that ended before it was set, so a very quick job is not
    // lost.
    m_watcher.setFuture(future);
}

// Blocks until the job has ended and installs its result at once, without waiting for the event
// loop to deliver the finish signal. Without a job it returns immediately.
void COptixRenderer::WaitForSetUp()
{
    if (m_job) {
        std::unique_lock<std::mutex> guard(m_job->lock);
        m_job->done.wait(guard, [this] { return m_job->finished; });
    }
    OnSetSceneFinished();
}

// Reached from the watcher and from WaitForSetUp, so it may come twice for one job. The second
// call finds no job and returns; if a newer job has begun meanwhile, its unfinished flag turns the
// call away.
void COptixRenderer::OnSetSceneFinished()
{
    if (!m_job)
        return;
    {
        std::lock_guard<std::mutex> guard(m_job->lock);
        if (!m_job->finished)
            return;
    }
    Result1 result;
    {
        std::lock_guard<std::mutex> guard(m_job->lock);
        result = m_job->result;
        m_job->result = Result1();
    }
    // The job is cleared before anyone is told, so a receiver of "Updated" that calls GetState
    // finds nothing to wait for and does not install the result again.
    m_job.reset();
    // The tracer comes back even when the view scene could not be built; GetState and SetState
    // then fail on their precondition.
    m_tracer = result.tracer;
    m_viewScene = result.viewScene.Get();
    if (m_viewScene)
        m_viewScene.Connect(&vk::IOptixRendererViewScene::UpdatedEvent, this, &COptixRenderer::OnViewSceneUpdated,
                            qvl::DELIVERY_DIRECT);
    FireUpdated();
}

void COptixRenderer::OnViewSceneUpdated(qvl::NotifyData&) { FireUpdated(); }

void COptixRenderer::FireUpdated()
{
    m_events.Fire(vk::I3DRenderer::IID(), "Updated", static_cast<vk::I3DRenderer1*>(this), nullptr);
}

// The getters without a place to write answer -4 and print nothing.
int COptixRenderer::GetModel(vk::ITriModel1** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<vk::ITriModel1>(m_model).Detach();
    return qvl::STATUS_OK;
}

// ---- camera, viewport, frames ----

int COptixRenderer::SetCamera(vk::ICamera* camera)
{
    m_camera = camera;
    return qvl::STATUS_OK;
}

int COptixRenderer::GetCamera(vk::ICamera** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = qvl::Ref<vk::ICamera>(m_camera).Detach();
    return qvl::STATUS_OK;
}

int COptixRenderer::SetViewport(vk::IViewport* viewport)
{
    m_viewport = viewport;
    return qvl::STATUS_OK;
}

int COptixRenderer::GetViewport(vk::IViewport** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = qvl::Ref<vk::IViewport>(m_viewport).Detach();
    return qvl::STATUS_OK;
}

// The renderer never stops: the caller's flag is left as it is.
int COptixRenderer::IsStopped(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    return qvl::STATUS_OK;
}

// Traces one frame for the current camera and viewport and stores it as a constant image. The
// stored image is replaced only after the new one is complete, so a failure on the way leaves the
// previous frame available.
int COptixRenderer::RenderFrame(vk::RectF* out)
{
    qvl::internal::HPFTimer<COptixRendererPlugin> timer("COptixRenderer::RenderFrame");
    QVL_CHECK_PRECOND(m_camera);
    QVL_CHECK_PRECOND(m_viewport);
    QVL_CHECK_PRECOND(out != nullptr);
    // During set-up this is a success without a new picture: out is not written and the last image
    // stays.
    if (!m_tracer)
        return qvl::STATUS_OK;
    int rect[4] = {0, 0, 0, 0};
    QVL_FORWARD_FAILURE(m_viewport->GetViewport(rect));
    // Width and height alone are used; the viewport's offset does not shift the picture.
    const int width = rect[2], height = rect[3];
    *out = vk::RectF{0.0f, 0.0f, 0.0f, 0.0f};

    osg::Matrixd view, projection;
    QVL_FORWARD_FAILURE(m_camera->GetViewMatrix(view.ptr()));
    QVL_FORWARD_FAILURE(m_camera->GetProjectionMatrix(projection.ptr()));
    osg::Matrixd inverse;
    // A view or projection that flattens space has no inverse, and no rays could be derived from
    // it.
    QVL_RETURN_FAIL_IF_FALSE(inverse.invert(view * projection));
    // In device coordinates z is -1 on the near plane and 1 on the far plane. The four points are
    // the centres of both planes and, on the near plane, the middle of the top and right borders.
    const osg::Vec3f n = Unproject(inverse, 0, 0, -1), f = Unproject(inverse, 0, 0, 1);
    const osg::Vec3f u = Unproject(inverse, 0, 1, -1), r = Unproject(inverse, 1, 0, -1);
    RenderCamera camera{};
    // The origin lies as far before the near plane as the far plane lies behind it. With the near
    // centre at z = -1 and the far centre at z = -11, the origin is at z = 9 and the direction is
    // -10, so origin plus direction lands on the near centre.
    Put(camera.origin, n + (n - f));
    Put(camera.direction, f - n);
    // Right and up reach from the centre to the border, so they are half the near plane: a plane 4
    // wide and 2 high gives lengths 2 and 1.
    Put(camera.right, r - n);
    Put(camera.up, u - n);
    camera.width = width;
    camera.height = height;
    camera.depthOfField = -1.0f;

    IImageWrapper* rendered = nullptr;
    QVL_FORWARD_FAILURE(m_tracer->Render(&rendered, &camera));
    pvxcom::Ref<IImageWrapper> picture(rendered);
    if (!picture)
        return qvl::STATUS_OK;
    // The copy below takes height rows of width * 4 bytes, so a picture of another size or channel
    // count would be read past its end.
    QVL_RETURN_FAIL_IF(picture->GetWidth() != static_cast<std::uint64_t>(width) ||
                       picture->GetHeight() != static_cast<std::uint64_t>(height) || picture->GetChannels() != 4);

    qvl::Ref<qvl::IImageFactory> pool = COptixRendererPlugin::GetImport<qvl::IImageFactory>("ImagePool");
    QVL_RETURN_FAIL_IF_NULL(pool.Get());
    qvl::Ref<qvl::IImage> image;
    QVL_FORWARD_FAILURE(
        pool->CreateImage(width, height, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT, image.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(image.Get());
    image->LockForWrite();
    auto* target = static_cast<unsigned char*>(image->GetData());
    const auto* source = static_cast<const unsigned char*>(picture->GetData());
    // Rows are copied one by one because the source may pad them. At width 5 each row copies 20
    // bytes, while the source advances by its own row size. The order of rows is kept.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(target + y * rowBytes, source + y * picture->GetRowSize(), rowBytes);
    image->Unlock();
    m_image.Reset();
    pool->ToConstImage(image.Get(), m_image.OutParam());
    return qvl::STATUS_OK;
}

int COptixRenderer::GetRenderedImage(qvl::IConstImage** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IConstImage>(m_image).Detach();
    return qvl::STATUS_OK;
}

int COptixRenderer::SetNodeVisible(int32_t, bool) { return qvl::STATUS_NOT_SUPPORTED; }

// Nodes cannot be hidden in this renderer, so the answer is a fresh, empty collection.
int COptixRenderer::GetInvisibleNodes(qvl::ICollection** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    qvl::Ref<qvl::ICollectionFactory> collections =
        COptixRendererPlugin::GetImport<qvl::ICollectionFactory>("CollectionFactory");
    QVL_RETURN_FAIL_IF_NULL(collections.Get());
    QVL_FORWARD_FAILURE(collections->CreateCollection(out));
    return qvl::STATUS_OK;
}

int COptixRenderer::GetClassId(qvl::IString** out) { return COptixRendererPlugin::MakeText(kClassId, out); }
int COptixRenderer::GetName(qvl::IString** out) { return COptixRendererPlugin::MakeText(kName, out); }

// ---- ray tracing controls ----

int COptixRenderer::GetImmersionRenderer(IReprojectionsRenderer** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_tracer.Get();
    return qvl::STATUS_OK;
}

// Does not wait for a running job: the caller then gets success and a null scene. A scene that is
// returned carries a reference for the caller, unlike the tracer above.
int COptixRenderer::GetViewScene(vk::IOptixRendererViewScene1** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = qvl::Ref<vk::IOptixRendererViewScene1>(m_viewScene.Get()).Detach();
    return qvl::STATUS_OK;
}

int COptixRenderer::NotifyUpdated()
{
    FireUpdated();
    return qvl::STATUS_OK;
}

// A count given while a job holds the tracer is dropped, not kept for later; GetReflectionCount
// answers 0 during that time.
void COptixRenderer::SetReflectionCount(int32_t count)
{
    if (!m_tracer)
        return;
    m_tracer->SetReflectionCount(count);
    FireUpdated();
}

int32_t COptixRenderer::GetReflectionCount() { return m_tracer ? m_tracer->GetReflectionCount() : 0; }

// ---- state ----

int COptixRenderer::GetState(vk::I3DRendererState** out)
{
    // A state asked for right after SetModel must describe the new model, so its scene has to be
    // in place first.
    WaitForSetUp();
    QVL_CHECK_PRECOND(m_viewScene);
    qvl::Ref<COptixRendererState> state(new COptixRendererState());
    double absorption = 0.0;
    // Layer 0 supplies the saved index. The absorption is read because the call returns both, but
    // it does not enter the state.
    m_viewScene->GetRefractiveIndex(0, &state->RI, &absorption);
    float color[3] = {0.0f, 0.0f, 0.0f};
    m_viewScene->GetInclusionColor(&color[0], &color[1], &color[2]);
    state->InclColR = color[0];
    state->InclColG = color[1];
    state->InclColB = color[2];
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = static_cast<vk::I3DRendererState*>(state.Detach());
    return qvl::STATUS_OK;
}

int COptixRenderer::SetState(qvl::IObject* state)
{
    WaitForSetUp();
    QVL_CHECK_PRECOND(m_viewScene);
    QVL_CHECK_PRECOND(state != nullptr);
    qvl::Ref<vk::I3DRendererState> own;
    QVL_CHECK_PRECOND(state->QueryInterface(COptixRendererState::kClassId, reinterpret_cast<void**>(own.OutParam())) >=
                      0);
    // Only this library makes records that answer the class identifier.
    const auto* source = static_cast<const COptixRendererState*>(own.Get());
    // A value the scene cannot keep in single precision would make the next
    // save of the view unreadable: such a state is refused whole.
    QVL_RETURN_FAIL_IF_FALSE(source->Bound());
    ApplyState(*source);
    return qvl::STATUS_OK;
}

// Writes only what differs, so restoring the state a scene already has leaves it untouched.
void COptixRenderer::ApplyState(const COptixRendererState& state)
{
    if (!m_viewScene)
        return;
    // The scene keeps single precision, so an index of 2.4 reads back up to about 0.00000012 off.
    // The tolerance of 0.000001 lies above that rounding, which would otherwise count as a change.
    const double tolerance = static_cast<double>(1e-6f);
    double index = 0.0, absorption = 0.0;
    m_viewScene->GetRefractiveIndex(0, &index, &absorption);
    // A new index also sets the absorption to 0; an index within the tolerance leaves the
    // absorption as it is.
    if (std::fabs(index - state.RI) > tolerance)
        m_viewScene->SetRefractiveIndex(0, state.RI, 0.0);
    float color[3] = {0.0f, 0.0f, 0.0f};
    m_viewScene->GetInclusionColor(&color[0], &color[1], &color[2]);
    // One component beyond the tolerance is enough to write all three, since the scene takes the
    // colour as a whole.
    if (std::fabs(color[0] - state.InclColR) > tolerance || std::fabs(color[1] - state.InclColG) > tolerance ||
        std::fabs(color[2] - state.InclColB) > tolerance)
        m_viewScene->SetInclusionColor(static_cast<float>(state.InclColR), static_cast<float>(state.InclColG),
                                       static_cast<float>(state.InclColB));
}
