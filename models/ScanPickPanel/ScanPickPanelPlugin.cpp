/*
 * Keeps a highlighted slice in a volume model, and the stage of a microscope, in step with the
 * current frame of a video. Initialize connects to the storage hosts, which supply the hardware,
 * and to the tab area, which reports view changes. A view change looks up a video controller and a
 * volume model in the active tab and passes them to Bind, which shows the current frame at once
 * and subscribes to later ones. Each frame change then sets the section and moves the stage. The
 * model, controller and hardware members carry the state between these handlers, and leaving the
 * tab hides the slice and forgets model and controller.
 */
#include "ScanPickPanelPlugin.h"

#include "SectionHighlight.h"
#include "StageMove.h"

#include <OSGUtils.h>

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/IData.h>
#include <vk/IMetadataContainer.h>
#include <vk/IVideoData.h>
#include <vk/IViewTab.h>
#include <vk/client/ApplicationParts.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IVideoDataViewLayer.h>
#include <vk/server/IFramePile.h>
#include <vk/server/IStereoWZoomWFocusHardware.h>

#include <osgVolume/VolumeTile>

namespace {

const int kHiddenSection = -10;

}  // namespace

CScanPickPanelPlugin::CScanPickPanelPlugin() = default;

// Clears the same five references as Uninitialize, so destruction does not depend on that call
// having been made.
CScanPickPanelPlugin::~CScanPickPanelPlugin()
{
    m_tabsArea = nullptr;
    m_controller = nullptr;
    m_hardware = nullptr;
    m_storageHosts = nullptr;
    m_model = nullptr;
}

int CScanPickPanelPlugin::QueryInterface(const char* id, void** out)
{
    // A null output is answered like an unknown id, with STATUS_NO_INTERFACE, before the table is
    // searched.
    if (out == nullptr)
        return qvl::STATUS_NO_INTERFACE;
    // Both base ids are answered with the IGUIPlugin part, so asking for IObject or IObjectBase
    // gives the pointer of one and the same base, although the class has several interfaces.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CScanPickPanelPlugin::Initialize()
{
    // A connection that cannot be made (no registry, no tab area) reports
    // itself and is skipped.
    m_storageHosts = GetImport<vk::IStorageHosts>("StorageHosts").Get();
    // Delivery on the owner thread means that m_hardware is changed there, wherever the server's
    // state changed.
    m_storageHosts.Connect<vk::IStorageHosts>(&vk::IStorageHosts::DataServerActivated, this,
                                              &CScanPickPanelPlugin::OnDataServerActivated, qvl::DELIVERY_OWNER_THREAD);
    m_storageHosts.Connect<vk::IStorageHosts>(&vk::IStorageHosts::DataServerDeactivated, this,
                                              &CScanPickPanelPlugin::OnDataServerDeactivated,
                                              qvl::DELIVERY_OWNER_THREAD);
    qvl::Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    // One reference serves the three tab connections: ViewLayerSelected belongs to IViewTabsArea2,
    // the other two events to IViewTabsArea.
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(application.Get()).Get();
    m_tabsArea.Connect<vk::IViewTabsArea2>(&vk::IViewTabsArea2::ViewLayerSelected, this,
                                           &CScanPickPanelPlugin::OnViewChanged, qvl::DELIVERY_OWNER_THREAD);
    // An added view leads to the same search as a selected layer, since it can bring the volume
    // that a video already on show was lacking.
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::ViewAdded, this, &CScanPickPanelPlugin::OnViewChanged,
                                          qvl::DELIVERY_OWNER_THREAD);
    // Leaving the tab hides the highlight inside the switch itself.
    m_tabsArea.Connect<vk::IViewTabsArea>(&vk::IViewTabsArea::TabDeactivated, this,
                                          &CScanPickPanelPlugin::OnTabDeactivated, qvl::DELIVERY_DIRECT);
    return qvl::STATUS_OK;
}

int CScanPickPanelPlugin::Uninitialize()
{
    m_tabsArea = nullptr;
    m_model = nullptr;
    m_controller = nullptr;
    m_storageHosts = nullptr;
    m_hardware = nullptr;
    return qvl::STATUS_OK;
}

// The hardware is held weakly: the plug-in does not keep the microscope alive, and users of
// m_hardware must cope with its being gone.
void CScanPickPanelPlugin::SetHardware(qvl::IObject* hardware)
{
    if (m_hardware.Get() != hardware)
        m_hardware = hardware;
}

// Goes from the wrapper to the server object and from there to its hardware. Servers of another
// kind are passed over quietly; once the wrapper is of the right kind, a failing step is reported
// by an assertion and the former hardware stays.
void CScanPickPanelPlugin::OnDataServerActivated(qvl::NotifyData& data)
{
    qvl::Ref<vk::client::IDataServerWrapperForVKServer> wrapper =
        qvl::QueryRef<vk::client::IDataServerWrapperForVKServer>(data.argument);
    if (!wrapper)
        return;
    qvl::Ref<qvl::IObject> server;
    QVL_ASSERT_AND_RETURN_IF_FAILED(wrapper->GetServerObject(server.OutParam()));
    qvl::Ref<vk::server::IVKServerObject> vkServer = qvl::QueryRef<vk::server::IVKServerObject>(server.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(vkServer.Get());
    qvl::Ref<qvl::IObject> hardware;
    QVL_ASSERT_AND_RETURN_IF_FAILED(vkServer->GetHardwareObject(hardware.OutParam()));
    SetHardware(hardware.Get());
}

void CScanPickPanelPlugin::OnDataServerDeactivated(qvl::NotifyData& data)
{
    // The same query that lets a server in on activation: servers of other kinds never set the
    // hardware, so their leaving does not clear it.
    if (qvl::QueryRef<vk::client::IDataServerWrapperForVKServer>(data.argument))
        m_hardware = nullptr;
}

// Returns STATUS_OK even when the section cannot be set or the stage cannot be moved; having no
// microscope connected is an ordinary case. Only a null controller is refused, before anything is
// changed.
int CScanPickPanelPlugin::Bind(vk::ITriModel* model, vk::IVideoDataController* controller)
{
    QVL_CHECK_PRECOND(controller != nullptr);
    m_model = nullptr;
    // A model that does not offer ITriModel1 leaves m_model empty. SetSelectedSection then stops
    // at its first check, while the stage still follows the frames.
    m_model = qvl::QueryRef<vk::ITriModel1>(model).Get();
    m_controller = nullptr;
    m_controller = controller;
    // Frames change on the reader's threads during playback; the highlight
    // and the stage are scene and GUI state, so they are handled on the
    // plug-in's own (GUI) thread.
    m_controller.Connect<vk::IVideoDataController>(&vk::IVideoDataController::FrameIndexChangedEvent, this,
                                                   &CScanPickPanelPlugin::OnFrameIndexChanged,
                                                   qvl::DELIVERY_OWNER_THREAD);
    // Keeps setting the section and moving the stage together as one step against
    // OnFrameIndexChanged, which takes the same lock. The mutex is not recursive, so neither of
    // the two methods called below may lock it itself.
    std::lock_guard<std::mutex> guard(m_sectionLock);
    // Shows the present frame without waiting for a change. The frame index is used directly as
    // the section: frame 12 in a volume of depth 100 lights the slab from 0.12 to 0.13.
    SetSelectedSection(controller->GetFrameIndex());
    MoveHardwareToFrame();
    return qvl::STATUS_OK;
}

// Binds only when both parts are found. Otherwise it leaves the present binding alone, so
// selecting the 3D view, whose layer is not a video, does not stop the highlight from following
// the video.
void CScanPickPanelPlugin::OnViewChanged(qvl::NotifyData&)
{
    qvl::Ref<vk::IVideoDataController> controller;
    if (FindVideoController(controller.OutParam()) < 0)
        return;
    qvl::Ref<vk::ITriModel> model;
    if (FindVolumeModel(model.OutParam()) < 0)
        return;
    Bind(model.Get(), controller.Get());
}

// The event's argument carries the new index as a variant. The index is read before the lock is
// taken, so a malformed event changes neither the section nor the stage.
void CScanPickPanelPlugin::OnFrameIndexChanged(qvl::NotifyData& data)
{
    m_lastFrameThread = std::this_thread::get_id();
    qvl::Ref<qvl::IVariant> variant = qvl::QueryRef<qvl::IVariant>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(variant.Get());
    int index = 0;
    QVL_ASSERT_AND_RETURN_IF_FAILED(variant->GetInt(&index));
    std::lock_guard<std::mutex> guard(m_sectionLock);
    SetSelectedSection(index);
    MoveHardwareToFrame();
}

// Hides the slice by number and leaves its node in the model, where FindOrCreateSectionNode finds
// it again on the next binding.
void CScanPickPanelPlugin::OnTabDeactivated(qvl::NotifyData&)
{
    // The lock holds the model for the length of the block, so it cannot go away between the
    // search for the tile and the last notification.
    if (qvl::Ref<vk::ITriModel1> model = m_model.Lock()) {
        if (osgVolume::VolumeTile* tile = meshdiff::FindVolumeTile(model.Get())) {
            SetSelectedSection(kHiddenSection);
            // SetSelectedSection, when it succeeds, has already notified once, but before the tile
            // was marked; the call after this line announces the mark as well.
            tile->setDirty(true);
            model->NotifyUpdated();
        }
    }
    // With both empty, SetSelectedSection and MoveHardwareToFrame stop at their checks until a
    // later view change binds again.
    m_model = nullptr;
    m_controller = nullptr;
}

// When the tab shows too few views, *out already holds it, so callers must go by the result and
// not by whether a tab was handed out.
int CScanPickPanelPlugin::ActiveTabOfSeveralViews(qvl::Ref<vk::IViewTab>* out)
{
    QVL_CHECK_PRECOND(m_tabsArea);
    QVL_FORWARD_FAILURE(m_tabsArea->GetActiveTab(out->OutParam()));
    QVL_RETURN_FAIL_IF_NULL(out->Get());
    // A tab that shows a single view cannot show a video beside its volume.
    QVL_RETURN_FAIL_IF((*out)->GetVisibleViewsCount() <= 1);
    return qvl::STATUS_OK;
}

// Looks at the active view only, following its selected layer to the data and on to the
// controller. *out is null unless the search succeeds; on success the caller owns the reference
// and must release it, as the Ref in OnViewChanged does.
int CScanPickPanelPlugin::FindVideoController(vk::IVideoDataController** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    qvl::Ref<vk::IViewTab> tab;
    QVL_FORWARD_FAILURE(ActiveTabOfSeveralViews(&tab));
    qvl::Ref<qvl::IObject> viewObject;
    if (tab->GetActiveView(viewObject.OutParam()) < 0)
        return qvl::STATUS_FAIL;
    qvl::Ref<vk::IDataView3> view = qvl::QueryRef<vk::IDataView3>(viewObject.Get());
    QVL_RETURN_FAIL_IF_NULL(view.Get());
    qvl::Ref<vk::IDataViewLayer> layer;
    QVL_FORWARD_FAILURE(view->GetSelectedLayer(layer.OutParam()));
    // Only a test of the layer's kind: the queried reference is dropped at once, and the data is
    // taken from the plain layer.
    QVL_RETURN_FAIL_IF_NULL(qvl::QueryRef<vk::IVideoDataViewLayer>(layer.Get()).Get());
    qvl::Ref<vk::IData> data;
    QVL_FORWARD_FAILURE(layer->GetData(data.OutParam()));
    qvl::Ref<vk::IVideoData> video = qvl::QueryRef<vk::IVideoData>(data.Get());
    QVL_RETURN_FAIL_IF_NULL(video.Get());
    qvl::Ref<qvl::IObject> controllerObject;
    QVL_FORWARD_FAILURE(video->GetController(controllerObject.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(controllerObject.Get());
    qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(controllerObject.Get());
    QVL_RETURN_FAIL_IF_NULL(controller.Get());
    *out = controller.Detach();
    return qvl::STATUS_OK;
}

// Goes through the views in order and hands out the first model that contains a volume tile, with
// its reference passing to the caller. The volume need not be in the active view, as that is where
// the video is.
int CScanPickPanelPlugin::FindVolumeModel(vk::ITriModel** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    qvl::Ref<vk::IViewTab> tab;
    QVL_FORWARD_FAILURE(ActiveTabOfSeveralViews(&tab));
    for (int i = 0; i < tab->GetViewsCount(); ++i) {
        qvl::Ref<qvl::IObject> viewObject;
        if (tab->GetView(i, viewObject.OutParam()) < 0)
            continue;
        qvl::Ref<vk::IDataView3> view = qvl::QueryRef<vk::IDataView3>(viewObject.Get());
        if (!view)
            continue;
        qvl::Ref<qvl::ICollection> layers;
        // A failing call here or in GetData ends the whole search, whereas a view that merely does
        // not fit is skipped.
        QVL_FORWARD_FAILURE(view->GetActiveLayers(layers.OutParam()));
        // Views with several active layers are skipped even if one of them is a volume; exactly
        // one layer is required.
        if (!layers || layers->GetCount() != 1)
            continue;
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(0);
        if (!layer)
            continue;
        qvl::Ref<vk::IData> data;
        QVL_FORWARD_FAILURE(layer->GetData(data.OutParam()));
        qvl::Ref<vk::ITriModel> model = qvl::QueryRef<vk::ITriModel>(data.Get());
        if (!model)
            continue;
        osg::Node* root = nullptr;
        const vk::ITriModel* constModel = model.Get();
        // An ordinary surface model also answers to ITriModel. Without a volume tile below its
        // root it has no slices to highlight, so the search goes on.
        if (constModel->GetNode(&root) >= 0 && meshdiff::FindVolumeTileBelow(root) != nullptr) {
            *out = model.Detach();
            return qvl::STATUS_OK;
        }
    }
    return qvl::STATUS_FAIL;
}

// Creates the highlight node on first use and afterwards only changes its number. It takes no lock
// itself.
int CScanPickPanelPlugin::SetSelectedSection(int section)
{
    QVL_CHECK_PRECOND(m_model);
    qvl::Ref<vk::ITriModel1> model = m_model.Lock();
    // Checked again because a weak reference can lose its object after the check above; from here
    // on the model is held.
    QVL_CHECK_PRECOND(model);
    osgVolume::VolumeTile* tile = meshdiff::FindVolumeTile(model.Get());
    QVL_CHECK_PRECOND(tile != nullptr);
    osg::Node* node = nullptr;
    const vk::ITriModel* constModel = model.Get();
    QVL_FORWARD_FAILURE(constModel->GetNode(&node));
    QVL_RETURN_FAIL_IF_NULL(node);
    osg::Group* root = node->asGroup();
    QVL_CHECK_PRECOND(root != nullptr);
    osg::ref_ptr<osg::MatrixTransform> highlight;
    // The index is the node's place among the root's children, -1 for a new node that is not yet
    // added, or -7 on failure.
    const int index = scanpick::FindOrCreateSectionNode(root, tile, &highlight);
    // Tells the two negative results apart: -1 comes with a node, -7 without one. Without this
    // check a failure would be taken for a new node and a null child added.
    QVL_CHECK_PRECOND(highlight.valid());
    // The number is set before the node joins the tree, so a new highlight is never in the scene
    // without its section.
    scanpick::SetSectionNumber(highlight.get(), section);
    // A new node is appended; an existing one goes back to its own index, so the root does not
    // gather a second highlight.
    if (index < 0)
        root->addChild(highlight.get());
    else
        root->setChild(static_cast<unsigned>(index), highlight.get());
    QVL_FORWARD_FAILURE(model->NotifyUpdated());
    return qvl::STATUS_OK;
}

// Leaves the stage alone and returns a failure when hardware, controller or recorded data are
// missing. Callers ignore that result, so a frame without positions does not disturb the
// highlight.
int CScanPickPanelPlugin::MoveHardwareToFrame()
{
    QVL_CHECK_PRECOND(m_hardware);
    QVL_CHECK_PRECOND(m_controller);
    qvl::Ref<vk::server::IConstFramePile> frame;
    QVL_FORWARD_FAILURE(m_controller->GetCurrentFrame(false, frame.OutParam()));
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(frame.Get());
    QVL_RETURN_FAIL_IF_NULL(container.Get());
    qvl::Ref<qvl::ISimpleMap> metadata;
    QVL_FORWARD_FAILURE(container->GetMetadata(metadata.OutParam()));
    // The locked reference lasts until the end of this statement; the queried one then keeps the
    // hardware alive for the rest of the method.
    qvl::Ref<vk::server::IStereoWZoomWFocusHardware1> hardware =
        qvl::QueryRef<vk::server::IStereoWZoomWFocusHardware1>(m_hardware.Lock().Get());
    QVL_RETURN_FAIL_IF_NULL(hardware.Get());
    qvl::Ref<qvl::ISimpleMap3> map = qvl::QueryRef<qvl::ISimpleMap3>(metadata.Get());
    QVL_RETURN_FAIL_IF_NULL(map.Get());
    // A frame that recorded nothing of the microscope (no key under "VK/1.0")
    // has nothing to go back to. The map's HasKey matches whole keys only, and
    // no frame stores a value under "VK/1.0" itself: the section is looked for.
    qvl::Ref<qvl::ISimpleMap> microscope;
    // An absent key has its own status, tested separately because it need not be negative. The
    // section found serves only as proof that something was recorded; the values are read from the
    // whole map.
    const int found = map->GetSubMap("VK/1.0", microscope.OutParam());
    QVL_RETURN_FAIL_IF(found < 0 || found == qvl::STATUS_KEY_ABSENT);
    qvl::Ref<vk::server::IMotorController> motors;
    QVL_FORWARD_FAILURE(hardware->GetMotorController(motors.OutParam()));
    // Hardware without motors is not a failure: there is simply nothing to move.
    if (!motors)
        return qvl::STATUS_OK;
    // Reports true only if a value was really read, so an absent key is not mistaken for a
    // position. It refers to the local map and must not outlive this call. The plan is worked out
    // in full from the metadata and the motors before ApplyStageMove starts.
    const scanpick::MetadataReader reader = [&map](const char* key, double* value) {
        const int read = map->GetDouble(key, value);
        return read >= 0 && read != qvl::STATUS_KEY_ABSENT;
    };
    // What the moves answer is not waited for: the next frame sends the
    // stage again.
    scanpick::ApplyStageMove(scanpick::PlanStageMove(reader, motors.Get()), motors.Get());
    return qvl::STATUS_OK;
}
