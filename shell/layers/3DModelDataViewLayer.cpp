/*
 * Keeps the cameras, view size and renderer choice of a layer in one state object and turns each
 * render pass into an off-screen frame. The setters for these values store them, fire their event
 * and end in PublishChange, which holds back while a state is applied or updates are locked.
 * ApplyState goes the other way and drives the same setters from a given state. RenderImage takes
 * its camera from GetCameraForContext and needs a renderer, which SetModel normally installs
 * first.
 */
#include "3DModelDataViewLayer.h"

#include "LayerImports.h"

#include "renderer/OSGRenderer.h"
#include "renderer/SimpleCamera.h"
#include "renderer/SimpleViewport.h"

#include <vk/client/I3DRendererFactory.h>

#include <qvl/ScopeGuard.h>

#include <cmath>
#include <cstring>

// The state is made in the initializer list because ConnectOwnState and the methods below count on
// its being there; they use m_state without a null test.
C3DModelDataViewLayer::C3DModelDataViewLayer() : m_state(new C3DModelDataViewLayerState()) { ConnectOwnState(); }

C3DModelDataViewLayer::~C3DModelDataViewLayer()
{
    // Stopped while the layer still holds it. The cache can hold a second reference to this same
    // renderer, so both the cache and m_renderer have to let go of it.
    if (m_renderer)
        m_renderer->Stop();
    m_rendererCache.clear();
    m_state.Reset();
    m_renderer = nullptr;
    m_model = nullptr;
}

int C3DModelDataViewLayer::QueryInterface(const char* id, void** out)
{
    using vk::I3DModelDataViewLayer7;
    // These interfaces are refused up front, before QueryBase at the end could be asked for them.
    // A null id skips this test, since strcmp must not see it.
    if (id != nullptr &&
        (std::strcmp(id, vk::IDataViewLayer6::IID()) == 0 || std::strcmp(id, vk::IMeasuredDataViewLayer::IID()) == 0 ||
         std::strcmp(id, vk::IVideoStream1::IID()) == 0))
        return qvl::STATUS_NO_INTERFACE;
    if (qvl::QueryFromTable(id, out,
                            {qvl::QueryPart<I3DModelDataViewLayer7>(I3DModelDataViewLayer7::IID(), this),
                             qvl::QueryPart<I3DModelDataViewLayer7>(vk::I3DModelDataViewLayer6::IID(), this),
                             qvl::QueryPart<I3DModelDataViewLayer7>(vk::I3DModelDataViewLayer5::IID(), this),
                             qvl::QueryPart<I3DModelDataViewLayer7>(vk::I3DModelDataViewLayer4::IID(), this),
                             qvl::QueryPart<I3DModelDataViewLayer7>(vk::I3DModelDataViewLayer3::IID(), this),
                             qvl::QueryPart<I3DModelDataViewLayer7>(vk::I3DModelDataViewLayer2::IID(), this),
                             qvl::QueryPart<I3DModelDataViewLayer7>(qvl::IObject::IID(), this),
                             qvl::QueryPart<I3DModelDataViewLayer7>(qvl::IObjectBase::IID(), this)}) >= 0)
        return qvl::STATUS_OK;
    return QueryBase(id, out);
}

// ---- events ----

void C3DModelDataViewLayer::FireTransformsChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::I3DModelDataViewLayer2::IID(), "TransformsChanged", Primary(), argument);
}
void C3DModelDataViewLayer::FireViewportChanged(qvl::IObject* argument)
{
    m_events.Fire(vk::I3DModelDataViewLayer2::IID(), "ViewportChanged", Primary(), argument);
}
void C3DModelDataViewLayer::FireRendererUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::I3DModelDataViewLayer2::IID(), "RendererUpdated", Primary(), argument);
}
void C3DModelDataViewLayer::FireTransformsStateChanged(qvl::IObject* argument)
{
    // Fired under interface 7, while the three events above go out under interface 2; each
    // identifier matches the one that the header declares the event with.
    m_events.Fire(vk::I3DModelDataViewLayer7::IID(), "TransformsStateChanged", Primary(), argument);
}

// ---- model ----

int C3DModelDataViewLayer::SetModel(vk::ITriModel1* model)
{
    QVL_RETURN_EPOINTER_IF_NULL(model);
    // The model has to be in place before SetDefaultRenderer runs, because a new renderer is given
    // m_model once, when it is created.
    m_model = model;
    m_model.Connect(&vk::ITriModel1::UpdatedEvent, this, &C3DModelDataViewLayer::OnModelUpdated,
                    qvl::DELIVERY_OWNER_THREAD);
    SetDefaultRenderer();
    return qvl::STATUS_OK;
}

void C3DModelDataViewLayer::OnModelUpdated(qvl::NotifyData&)
{
    // Renderers made for the earlier content are dropped, so the next choice of a class builds a
    // new one. The renderer in use lives on through m_renderer.
    m_rendererCache.clear();
    FireUpdated(nullptr);
}

int C3DModelDataViewLayer::GetData(vk::IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::QueryRef<vk::IData>(m_model.Get()).Detach();
    return qvl::STATUS_OK;
}

// ---- cameras ----

int C3DModelDataViewLayer::SetMatrix(int kind, const double m[16])
{
    QVL_CHECK_PRECOND(m != nullptr);
    osg::Matrixd* stored = m_state->Matrix(kind);
    // Matrix gives null for a kind it does not know, which fails the call before anything is
    // changed.
    QVL_CHECK_PRECOND(stored != nullptr);
    // An equal matrix ends here with success: no event, no publication and no mark in
    // m_transformsChanged. The comparison is exact, so a tiny rounding difference counts as a
    // change.
    if (*stored == osg::Matrixd(m))
        return qvl::STATUS_OK;
    m_transformsChanged = true;
    // Stored before the event is fired, so a handler that reads the camera back gets the new
    // matrix.
    stored->set(m);
    FireTransformsChanged(qvl::Ref<qvl::IObject>(new C3DModelTransformsData(kind, m)).Get());
    QVL_FORWARD_FAILURE(PublishChange());
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::SetViewSize(int width, int height)
{
    QVL_RETURN_FAIL_IF_FAILED(m_state->SetViewSize(width, height));
    qvl::Ref<qvl::IFactory> arrays = layers::AppImport<qvl::IFactory>("VariantArrayFactory");
    qvl::Ref<qvl::IVariantFactory> variants = layers::Variants();
    QVL_RETURN_FAIL_IF_NULL(arrays.Get());
    QVL_RETURN_FAIL_IF_NULL(variants.Get());
    qvl::Ref<qvl::IObject> object;
    QVL_RETURN_FAIL_IF_FAILED(arrays->CreateObject(object.OutParam()));
    qvl::Ref<qvl::IVariantArray> size = qvl::QueryRef<qvl::IVariantArray>(object.Get());
    QVL_RETURN_FAIL_IF_NULL(size.Get());
    // The event's argument is an array in the order width, height: a view of 640 by 480 gives
    // [640, 480]. Unlike SetMatrix, this method fires for an unchanged size too.
    for (int value : {width, height}) {
        qvl::Ref<qvl::IVariant> variant;
        QVL_RETURN_FAIL_IF_FAILED(variants->CreateInt(value, variant.OutParam()));
        QVL_RETURN_FAIL_IF_FAILED(size->Add(variant.Get()));
    }
    FireViewportChanged(size.Get());
    return PublishChange();
}

int C3DModelDataViewLayer::PublishChange()
{
    // ApplyState calls setters that end up here, and returning early keeps one applied state from
    // being published once for every matrix. Nothing is queued under the lock: three matrices set
    // while locked still fire three TransformsChanged events, and unlocking then publishes once.
    if (m_applyingState || m_updatesLocked)
        return qvl::STATUS_OK;
    // In this mode listeners are told that something changed, but the state does not go through
    // SetState.
    if (m_updatedOnly) {
        FireUpdated(nullptr);
        return qvl::STATUS_OK;
    }
    qvl::Ref<vk::IDataViewLayerState> copy = GetStateRef();
    QVL_FORWARD_FAILURE(SetState(copy.Get()));
    return qvl::STATUS_OK;
}

// The renderer's settings are part of the layer's state, so an update from the renderer is
// published like a change to a camera.
void C3DModelDataViewLayer::OnRendererUpdated(qvl::NotifyData&) { PublishChange(); }

int C3DModelDataViewLayer::SetUpdatesLocked(bool locked)
{
    // Locks do not nest: a second lock is ignored and the first unlock ends it. Unlocking
    // publishes even if nothing changed in between.
    if (locked == m_updatesLocked)
        return qvl::STATUS_OK;
    m_updatesLocked = locked;
    if (!locked)
        PublishChange();
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::GetUpdatesLocked(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_updatesLocked;
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::SetUpdatedOnly(bool updatedOnly)
{
    m_updatedOnly = updatedOnly;
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::GetUpdatedOnly(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_updatedOnly;
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::SetDrivenMode(int mode)
{
    m_drivenMode = mode;
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::GetDrivenMode(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_drivenMode;
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::GetCameraForContext(vk::IContext* context, vk::ICamera** out, vk::RectF* visibleRect)
{
    QVL_CHECK_PRECOND(context != nullptr && visibleRect != nullptr);
    *visibleRect = vk::RectF{0, 0, 0, 0};
    int frame = 0;
    QVL_RETURN_FAIL_IF(context->GetFrame(&frame) < 0);
    int view = 0;
    int projection = 0;
    // The mono frames share the matrices of the eye on their side, so no separate cameras are kept
    // for them.
    switch (frame) {
    case vk::FRAME_LEFT_EYE:
    case vk::FRAME_MONO_LEFT:
        view = vk::kManualLeftView;
        projection = vk::kManualLeftProjection;
        break;
    case vk::FRAME_RIGHT_EYE:
    case vk::FRAME_MONO_RIGHT:
        view = vk::kManualRightView;
        projection = vk::kManualRightProjection;
        break;
    case 3:
        view = vk::kMainView;
        projection = vk::kMainProjection;
        break;
    default:
        // No camera belongs to another frame code.
        QVL_CHECK_PRECOND(false);
    }
    float scale = 0;
    float shift[2] = {0, 0};
    vk::RectF viewport{0, 0, 0, 0};
    QVL_FORWARD_FAILURE(context->GetScale(&scale));
    QVL_FORWARD_FAILURE(context->GetCanvasShift(shift));
    QVL_FORWARD_FAILURE(context->GetViewport(&viewport));

    // OSG multiplies row vectors, so the factors apply from left to right: project, shift, zoom,
    // then map the viewport to -1..1. With a viewport 800 wide, scale 2 and shift 10, a projected
    // x of 190 becomes 200, then 400, then 1, the right edge. The rectangle below agrees: it
    // starts at -400 / 2 - 10 = -210 and is 400 wide, so it ends at 190.
    const osg::Matrixd adjusted = *m_state->Matrix(projection) * osg::Matrixd::translate(shift[0], shift[1], 0) *
                                  osg::Matrixd::scale(scale, scale, 1) *
                                  osg::Matrixd::scale(2.0 / viewport.width, 2.0 / viewport.height, 1);
    qvl::Ref<vk::ICamera> camera(new CSimpleCamera(m_state->Matrix(view)->ptr(), m_state->Matrix(projection)->ptr()));
    // The adjusted projection goes to this pass's camera alone; the matrix in the state stays free
    // of the pass's zoom and shift.
    camera->SetProjectionMatrix(adjusted.ptr());
    *visibleRect = vk::RectF{-0.5f * viewport.width / scale - shift[0], -0.5f * viewport.height / scale - shift[1],
                             viewport.width / scale, viewport.height / scale};
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = camera.Detach();
    return qvl::STATUS_OK;
}

// ---- rendering ----

int C3DModelDataViewLayer::RenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect,
                                       vk::RectF* clipRect)
{
    QVL_CHECK_PRECOND(imageRect != nullptr && m_renderer);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    bool stopped = false;
    m_renderer->IsStopped(&stopped);
    // A stopped renderer fails the pass, and *out has already been set to null, so the caller is
    // not left with an old picture pointer.
    QVL_RETURN_FAIL_IF(stopped);
    qvl::Ref<vk::ICamera> camera;
    QVL_FORWARD_FAILURE(GetCameraForContext(context, camera.OutParam(), imageRect));
    vk::RectF viewport{0, 0, 0, 0};
    QVL_FORWARD_FAILURE(context->GetViewport(&viewport));
    // Fractions of a pixel are cut off: a width of 799.6 gives a target 799 wide.
    qvl::Ref<vk::IViewport> target(
        new CSimpleViewport(static_cast<int>(viewport.width), static_cast<int>(viewport.height)));
    // Camera and viewport are set anew for every pass, because one renderer serves all eyes and
    // sizes and keeps no pass apart from the next.
    QVL_FORWARD_FAILURE(m_renderer->SetCamera(camera.Get()));
    QVL_FORWARD_FAILURE(m_renderer->SetViewport(target.Get()));
    vk::RectF bounds{0, 0, 0, 0};
    QVL_FORWARD_FAILURE(m_renderer->RenderFrame(&bounds));
    qvl::Ref<qvl::IConstImage> picture;
    QVL_FORWARD_FAILURE(m_renderer->GetRenderedImage(picture.OutParam()));
    // The renderer's bounds count from the corner of its own picture; adding the viewport's origin
    // makes them screen coordinates. With a viewport at x 100, bounds that start at 20 start at
    // 120 on the screen.
    bounds.x += viewport.x;
    bounds.y += viewport.y;
    QVL_CHECK_PRECOND(clipRect != nullptr);
    float c1[2] = {0, 0};
    float c2[2] = {0, 0};
    QVL_FORWARD_FAILURE(context->ScreenToCanvas(vk::PointF{bounds.x, bounds.y}, c1));
    // The opposite corner is converted as well, so that the size comes out in canvas units. The
    // absolute difference keeps it positive where a canvas axis runs against the screen's: y
    // values of 50 and 20 give a height of 30.
    QVL_FORWARD_FAILURE(context->ScreenToCanvas(vk::PointF{bounds.x + bounds.width, bounds.y + bounds.height}, c2));
    *clipRect = vk::RectF{c1[0], c1[1], std::fabs(c2[0] - c1[0]), std::fabs(c2[1] - c1[1])};
    *out = picture.Detach();
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect)
{
    // RenderImage insists on a clip rectangle, so callers without a use for one go through this
    // throwaway.
    vk::RectF clip{0, 0, 0, 0};
    return RenderImage(context, out, imageRect, &clip);
}

// ---- renderers ----

int C3DModelDataViewLayer::GetRenderer(vk::I3DRenderer1** out)
{
    // With no renderer set the call still succeeds and gives null, so callers have to test the
    // pointer.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<vk::I3DRenderer1>(m_renderer.Get()).Detach();
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::SetDefaultRenderer() { return SetRendererByClassId(COSGRenderer::kClassId); }

int C3DModelDataViewLayer::SetRendererByClassId(const char* classId)
{
    QVL_CHECK_PRECOND(classId != nullptr);
    qvl::Ref<vk::I3DRenderer1> renderer;
    auto cached = m_rendererCache.find(classId);
    // A cached renderer already has its model and is not started again, so going back to an
    // earlier class is cheap.
    if (cached != m_rendererCache.end()) {
        renderer = cached->second;
    } else {
        qvl::Ref<vk::I3DRendererFactoryAggregator> registry =
            layers::AppImport<vk::I3DRendererFactoryAggregator>("3DRendererFactoryAggregator");
        QVL_RETURN_EPOINTER_IF_NULL(registry.Get());
        qvl::Ref<vk::I3DRendererFactory> factory;
        registry->GetFactory(classId, factory.OutParam());
        // The status of the look-up is not kept; a missing factory shows as a null reference, and
        // the renderer in use stays as it was.
        QVL_RETURN_FAIL_IF_NULL(factory.Get());
        qvl::Ref<qvl::IObject> made;
        factory->CreateObject(made.OutParam());
        renderer = qvl::QueryRef<vk::I3DRenderer1>(made.Get());
        QVL_RETURN_EPOINTER_IF_NULL(renderer.Get());
        // The model is handed over before Start, and the renderer enters the cache after both, so
        // a failed creation leaves no entry behind.
        if (m_model)
            renderer->SetModel(m_model.Get());
        renderer->Start();
        m_rendererCache[classId] = renderer;
    }
    return SetRenderer(renderer.Get());
}

int C3DModelDataViewLayer::SetRenderer(vk::I3DRenderer1* renderer)
{
    QVL_CHECK_PRECOND(renderer != nullptr);
    m_renderer = renderer;
    m_renderer.Connect(&vk::I3DRenderer::UpdatedEvent, this, &C3DModelDataViewLayer::OnRendererUpdated,
                       qvl::DELIVERY_DIRECT);
    qvl::Ref<qvl::IString> classId;
    renderer->GetClassId(classId.OutParam());
    // The class goes into the state before the event and the publication, so both already show the
    // new renderer. ApplyState later compares against this text, and a renderer without an
    // identifier is recorded as "".
    QVL_FORWARD_FAILURE(
        m_state->SetRendererFactoryCLSID(classId && classId->GetString() != nullptr ? classId->GetString() : ""));
    FireRendererUpdated(renderer);
    return PublishChange();
}

// ---- states ----

int C3DModelDataViewLayer::GetStateObject(vk::IDataViewLayerState1** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    // The renderer's settings can change without passing through the layer, so they are fetched
    // each time the state is asked for. If the renderer gives none, those stored before remain.
    if (qvl::Ref<vk::IStateObject> states = qvl::QueryRef<vk::IStateObject>(m_renderer.Get())) {
        qvl::Ref<vk::I3DRendererState> settings;
        if (states->GetState(settings.OutParam()) >= 0)
            m_state->SetRendererSettings(settings.Get());
    }
    *out = qvl::Ref<vk::IDataViewLayerState1>(static_cast<vk::IDataViewLayerState1*>(m_state.Get())).Detach();
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::ApplyState(vk::IDataViewLayerState1* state)
{
    m_applyingState = true;
    // Clears the flag on every way out, the early failure returns included; a flag left set would
    // silence PublishChange for good.
    qvl::ScopeGuard clear([this] { m_applyingState = false; });
    qvl::Ref<vk::I3DModelDataViewLayerState3> given = qvl::QueryRef<vk::I3DModelDataViewLayerState3>(state);
    QVL_RETURN_FAIL_IF_NULL(given.Get());

    qvl::Ref<qvl::IString> ownClass;
    qvl::Ref<qvl::IString> givenClass;
    QVL_FORWARD_FAILURE(m_state->GetRendererFactoryCLSID(ownClass.OutParam()));
    QVL_FORWARD_FAILURE(given->GetRendererFactoryCLSID(givenClass.OutParam()));
    QVL_RETURN_FAIL_IF(!ownClass || !givenClass || givenClass->GetString() == nullptr);
    // The class is settled before the settings are applied, because the settings have to reach the
    // renderer that will draw with them.
    if (std::strcmp(ownClass->GetString(), givenClass->GetString()) != 0)
        SetRendererByClassId(givenClass->GetString());
    if (qvl::Ref<vk::IStateObject> states = qvl::QueryRef<vk::IStateObject>(m_renderer.Get())) {
        qvl::Ref<qvl::IObject> settings;
        given->GetRendererSettings(settings.OutParam());
        states->SetState(settings.Get());
    }
    // From here on the flag gathers what this call changes: SetMatrix and ApplyOrbitMatrices set
    // it, and it is read once at the end. A state with two differing cameras fires
    // TransformsChanged twice but TransformsStateChanged once.
    m_transformsChanged = false;
    const int kinds[] = {vk::kMainView,       vk::kManualLeftView,       vk::kManualRightView,
                         vk::kMainProjection, vk::kManualLeftProjection, vk::kManualRightProjection};
    for (int kind : kinds) {
        double matrix[16];
        // A kind that the given state cannot supply is skipped, and the layer keeps its own matrix
        // for it.
        if (GetMatrixOfKind(given.Get(), kind, matrix) >= 0)
            SetMatrix(kind, matrix);
    }
    int width = 0;
    int height = 0;
    if (given->GetViewSize(&width, &height) >= 0)
        SetViewSize(width, height);
    QVL_FORWARD_FAILURE(ApplyOrbitMatrices(given.Get()));
    if (m_transformsChanged)
        FireTransformsStateChanged(nullptr);
    return qvl::STATUS_OK;
}

int C3DModelDataViewLayer::ApplyOrbitMatrices(vk::I3DModelDataViewLayerState3* given)
{
    QVL_CHECK_PRECOND(given != nullptr && m_state);
    // The matrices are taken in pairs, and the first of each pair decides for both: if index 4 is
    // equal, index 5 is not read; if it differs, 4 and 5 are both copied.
    for (auto pair : {std::make_pair(0, 1), std::make_pair(4, 5), std::make_pair(2, 3)}) {
        double own[16];
        double first[16];
        double second[16];
        QVL_FORWARD_FAILURE(m_state->GetOrbitMatrix(pair.first, own));
        QVL_FORWARD_FAILURE(given->GetOrbitMatrix(pair.first, first));
        if (osg::Matrixd(own) == osg::Matrixd(first))
            continue;
        QVL_FORWARD_FAILURE(given->GetOrbitMatrix(pair.second, second));
        // Written straight into the state, without SetMatrix, so no TransformsChanged is fired;
        // the flag below is what makes ApplyState report the change.
        QVL_FORWARD_FAILURE(m_state->SetOrbitMatrix(pair.first, first));
        QVL_FORWARD_FAILURE(m_state->SetOrbitMatrix(pair.second, second));
        m_transformsChanged = true;
    }
    return qvl::STATUS_OK;
}
