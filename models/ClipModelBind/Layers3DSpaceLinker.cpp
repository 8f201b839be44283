/*
 * Decides what moves the 3D models of a data view and renews that choice when the view's layers
 * change. The layer notifications it subscribes to end in Relink, which collects the active model
 * layers, looks at the bottom active layer and either feeds a video controller or offers the
 * trackball, then tells subscribers to ask again. The trackball object exists even while it is not
 * offered, whereas the video controller exists only while a backdrop drives the models.
 * AttachToView wraps Relink to carry the trackball's mode and pose over to another view.
 */
#include "Layers3DSpaceLinker.h"

#include <qvl/Result.h>
#include <qvl/ScopeGuard.h>
#include <qvl/interfaces/ICollection.h>
#include <vk/IVideoData.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IDataViewLayer.h>

namespace clipmodelbind {

namespace {

const char* const ControllerUpdated = "ControllerUpdated";

}  // namespace

bool IsBackdrop(qvl::IObject* layer)
{
    return qvl::QueryRef<vk::IVideoStream>(layer) && !qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer);
}

CLayers3DSpaceLinker::CLayers3DSpaceLinker(vk::IDataView2* view,
                                           CMultiLayerTrackballController::VariantFactorySource variants)
    : m_variants(variants), m_trackballController(new CMultiLayerTrackballController(variants))
{
    AttachToView(view, true);
}

CLayers3DSpaceLinker::~CLayers3DSpaceLinker()
{
    m_videoController.Reset();
    m_trackballController.Reset();
    m_view = nullptr;
}

int CLayers3DSpaceLinker::QueryInterface(const char* id, void** out)
{
    using Main = vk::IView3DSpaceGenerator;
    // The base object ids resolve through the IView3DSpaceGenerator base, the same one that Clone
    // and FireControllerUpdated cast to, so this object shows one identity everywhere.
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<Main>(ClassId, this), qvl::QueryPart<Main>(Main::IID(), this),
         qvl::QueryPart<Main>(qvl::IObject::IID(), this), qvl::QueryPart<Main>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<qvl::ICloneable>(qvl::ICloneable::IID(), this)});
}

// Succeeds with a null pointer while the trackball is not offered, so a caller must test the
// pointer as well as the result.
int CLayers3DSpaceLinker::GetTrackballController(vk::I3DSpaceTrackballViewController** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_trackballOffered ? qvl::Ref<vk::I3DSpaceTrackballViewController>(m_trackballController.Get()).Detach()
                              : nullptr;
    return 0;
}

void CLayers3DSpaceLinker::ControllerUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(vk::I3DSpaceTrackballViewController::IID(), ControllerUpdated, receiver, cookie);
    else
        m_events.Unsubscribe(vk::I3DSpaceTrackballViewController::IID(), ControllerUpdated, receiver);
}

void CLayers3DSpaceLinker::FireControllerUpdated(qvl::IObject* argument)
{
    m_events.Fire(vk::I3DSpaceTrackballViewController::IID(), ControllerUpdated,
                  static_cast<vk::IView3DSpaceGenerator*>(this), argument);
}

int CLayers3DSpaceLinker::Clone(qvl::IObject** out)
{
    // The copy has no view yet and so offers no trackball. It takes over pose, rotation centre and
    // mode but no layers; AttachToView with initial false links it later and keeps that pose.
    qvl::Ref<CLayers3DSpaceLinker> copy(new CLayers3DSpaceLinker(nullptr, m_variants));
    QVL_FORWARD_FAILURE(copy->m_trackballController->CopyFrom(m_trackballController.Get()));
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::IObject>(static_cast<vk::IView3DSpaceGenerator*>(copy.Get())).Detach();
    return 0;
}

int CLayers3DSpaceLinker::AttachToView(vk::IDataView2* view, bool initial)
{
    if (view != m_view.Get()) {
        m_view = view;
        if (view != nullptr) {
            for (auto operation :
                 {&vk::IDataView2::LayerAdded, &vk::IDataView2::LayerDeleted, &vk::IDataView2::LayerMoved,
                  &vk::IDataView2::LayerActivated, &vk::IDataView2::LayerDeactivated})
                m_view.Connect<vk::IDataView2>(operation, this, &CLayers3DSpaceLinker::OnViewChanged,
                                               qvl::DELIVERY_OWNER_THREAD);
        }
    }
    osg::Matrixd pose;
    int mode = vk::I3DSpaceTrackballViewController::SELECTED_NODE;
    // Relinking recentres the trackball, so its pose and mode are saved first. The switch to
    // SELECTED_NODE is needed because CenterOnFirstModel, reached through SetLayers, refuses to
    // work in another mode.
    if (!initial) {
        pose = m_trackballController->GetViewInverseMatrix();
        QVL_FORWARD_FAILURE(m_trackballController->GetTrackballMode(&mode));
        QVL_FORWARD_FAILURE(
            m_trackballController->SetTrackballMode(vk::I3DSpaceTrackballViewController::SELECTED_NODE));
    }
    Relink();
    if (initial)
        return 0;
    // The pose must come after the mode, since SetTrackballMode sends the trackball home.
    // SetViewInverseMatrix does not write to the layers itself, hence the closing UpdateLayers.
    QVL_FORWARD_FAILURE(m_trackballController->SetTrackballMode(mode));
    m_trackballController->SetViewInverseMatrix(pose);
    m_trackballController->UpdateLayers();
    return 0;
}

void CLayers3DSpaceLinker::Relink()
{
    bool decided = false;
    // Runs on every exit, early returns included: without a decision neither driver remains, and
    // subscribers hear of the outcome only once both members are settled.
    qvl::ScopeGuard outcome([&] {
        if (!decided) {
            m_videoController.Reset();
            m_trackballOffered = false;
        }
        FireControllerUpdated(nullptr);
    });
    qvl::Ref<vk::IDataView2> view = m_view.Lock();
    if (!view)
        return;
    qvl::Ref<qvl::ICollection> active;
    if (view->GetActiveLayers(active.OutParam()) < 0 || !active || active->GetCount() == 0)
        return;
    std::vector<qvl::Ref<qvl::IObject>> models;
    for (int i = 0; i < active->GetCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        if (active->GetItem(i, item.OutParam()) < 0 || !item)
            continue;
        if (qvl::QueryRef<vk::IDataViewLayer>(item.Get()) && qvl::QueryRef<vk::I3DModelDataViewLayer2>(item.Get()))
            models.push_back(qvl::Ref<qvl::IObject>(qvl::QueryRef<vk::I3DModelDataViewLayer2>(item.Get()).Get()));
    }
    qvl::Ref<qvl::IObject> bottom;
    active->GetItem(0, bottom.OutParam());
    decided = true;
    // With a movie at the bottom and two models above, the movie drives. With a model at the
    // bottom and a movie above it, the trackball is offered. With a movie alone, neither is.
    const bool movieDriven = !models.empty() && IsBackdrop(bottom.Get());
    m_trackballOffered = !models.empty() && !movieDriven;
    if (movieDriven) {
        if (!m_videoController)
            m_videoController = qvl::Ref<CMultiLayerVideo3DController>(new CMultiLayerVideo3DController());
        m_videoController->SetSources(qvl::QueryRef<vk::IVideoStream>(bottom.Get()).Get(), models);
    } else {
        m_videoController.Reset();
    }
    if (m_trackballOffered)
        m_trackballController->SetLayers(models);
}

}  // namespace clipmodelbind
