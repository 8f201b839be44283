/*
 * Turns the pose of one camera manipulator into cameras and orbit matrices and writes them into
 * the state of each linked model layer. The manipulator calls back into UpdateLayers, and the
 * methods that change mode, node or standard view finish there too, so UpdateLayers is the one
 * place where a pose leaves this class. The mode decides whether rotation centres on a node or on
 * the origin, and recentring on a model works only in SELECTED_NODE mode. Mouse events take the
 * other direction: they are translated and passed to the manipulator.
 */
#include "MultiLayerTrackballController.h"

#include "StereoTransformGenerator.h"

#include <OSGUtils.h>

#include <qvl/Result.h>
#include <vk/IData.h>
#include <vk/ITriModel.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>

#include <osg/DisplaySettings>
#include <osgVolume/VolumeTile>

namespace clipmodelbind {

namespace {

// Both angles are in radians and go unchanged to the manipulator's setHeading and setElevation.
struct StandardView {
    double heading;
    double elevation;
};

constexpr double Pi = 3.141592653589793;
constexpr double HalfPi = 1.5707963267948966;

// Left, right, top, bottom, front, back.
const StandardView StandardViews[] = {{Pi, 0}, {0, 0}, {HalfPi, HalfPi}, {HalfPi, -HalfPi}, {HalfPi, 0}, {-HalfPi, 0}};

// The layers draw in canvas units: one model unit spans a hundred of them.
osg::Matrixd Projection() { return osg::Matrixd::ortho(-1, 1, -1, 1, -1000, 1000) * osg::Matrixd::scale(100, 100, 1); }

}  // namespace

CMultiLayerTrackballController::CMultiLayerTrackballController(VariantFactorySource variants)
    : m_variants(std::move(variants)), m_manipulator(new MyCameraManipulator([this] { UpdateLayers(); }))
{
    // SetTrackballMode needs a valid manipulator, which the initializer list has already created.
    // The layer list is still empty here, so no layer is written.
    SetTrackballMode(SELECTED_NODE);
    CenterOnFirstModel();
}

CMultiLayerTrackballController::~CMultiLayerTrackballController()
{
    // The manipulator's callback leads to UpdateLayers, which walks m_layers, so its reference is
    // given up before the list is emptied.
    m_manipulator = nullptr;
    m_layers.clear();
}

int CMultiLayerTrackballController::QueryInterface(const char* id, void** out)
{
    using Self = vk::I3DSpaceTrackballViewController;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<Self>(ClassId, this), qvl::QueryPart<Self>(Self::IID(), this),
         qvl::QueryPart<Self>(qvl::IObject::IID(), this), qvl::QueryPart<Self>(qvl::IObjectBase::IID(), this)});
}

int CMultiLayerTrackballController::SetCenterNode(osg::Node* node)
{
    // In ORIGIN mode a node must not take over the rotation centre, so the request is refused and
    // nothing changes.
    if (m_trackballMode != SELECTED_NODE)
        return qvl::STATUS_FAIL;
    QVL_RETURN_FAIL_IF_NULL(node);
    return SetNodeKeepRotation(node);
}

int CMultiLayerTrackballController::CenterOnFirstModel()
{
    if (m_trackballMode != SELECTED_NODE || m_layers.empty())
        return qvl::STATUS_FAIL;
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(m_layers.front().Get());
    if (!layer)
        return qvl::STATUS_FAIL;
    qvl::Ref<vk::IData> data;
    QVL_FORWARD_FAILURE(layer->GetData(data.OutParam()));
    qvl::Ref<vk::ITriModel1> model = qvl::QueryRef<vk::ITriModel1>(data.Get());
    QVL_RETURN_EPOINTER_IF_NULL(model);
    // A model that contains a volume tile is centred on that tile; its whole node is the fallback.
    if (osgVolume::VolumeTile* tile = meshdiff::FindVolumeTile(model.Get()))
        return SetNodeKeepRotation(tile);
    osg::Node* node = nullptr;
    model->GetNode(&node);
    QVL_RETURN_EPOINTER_IF_NULL(node);
    return SetNodeKeepRotation(node);
}

int CMultiLayerTrackballController::SetTrackballMode(int mode)
{
    QVL_CHECK_PRECOND(m_manipulator.valid());
    // Every choice, the mode in force included, sends the trackball home.
    m_trackballMode = mode;
    // The centre has to be in place before home() runs below. Before a node is set, SELECTED_NODE
    // leaves the centre as it was.
    if (mode == SELECTED_NODE) {
        if (osg::Node* node = m_manipulator->getNode())
            m_manipulator->SetRotationCenter(node->getBound().center());
    } else if (mode == ORIGIN) {
        m_manipulator->SetRotationCenter(osg::Vec3f(0, 0, 0));
    }
    // The event needs a factory to build its argument, so without one the mode changes silently.
    // Receivers are called when the new mode is stored but before home() has moved the trackball.
    if (m_variants) {
        qvl::Ref<qvl::IVariantFactory> variants = m_variants();
        if (variants)
            RaiseTrackballModeChanged(variants->CreateInt(mode).Get());
    }
    m_manipulator->home(0.0);
    UpdateLayers();
    return 0;
}

int CMultiLayerTrackballController::GetTrackballMode(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_trackballMode;
    return 0;
}

// The six View methods pass a row number of StandardViews, so their numbers and the table's order
// must change together: 0 is left, 5 is back.
int CMultiLayerTrackballController::ViewLeft()
{
    SetStandardView(0);
    return 0;
}

int CMultiLayerTrackballController::ViewRight()
{
    SetStandardView(1);
    return 0;
}

int CMultiLayerTrackballController::ViewTop()
{
    SetStandardView(2);
    return 0;
}

int CMultiLayerTrackballController::ViewBottom()
{
    SetStandardView(3);
    return 0;
}

int CMultiLayerTrackballController::ViewFront()
{
    SetStandardView(4);
    return 0;
}

int CMultiLayerTrackballController::ViewBack()
{
    SetStandardView(5);
    return 0;
}

void CMultiLayerTrackballController::RaiseTrackballModeChanged(qvl::IVariant* mode)
{
    m_events.Fire(vk::I3DSpaceTrackballViewController::IID(), "TrackballModeChanged",
                  static_cast<vk::I3DSpaceTrackballViewController*>(this), mode);
}

int CMultiLayerTrackballController::SetLayers(const std::vector<qvl::Ref<qvl::IObject>>& layers)
{
    // The list is replaced as a whole. Centring on its front layer also pushes the cameras out,
    // because SetNodeKeepRotation ends in UpdateLayers; an empty list is accepted and centres
    // nothing.
    m_layers = layers;
    CenterOnFirstModel();
    return 0;
}

int CMultiLayerTrackballController::UpdateLayers()
{
    // In OSG the inverse matrix of a manipulator is the view matrix, so it can go into the cameras
    // as it is.
    const osg::Matrixd view = m_manipulator->getInverseMatrix();
    // OSG applies the left factor of a product first: x = 0.5 leaves the ortho step as 0.5 and the
    // scale turns it into 50. Depth is not scaled.
    const osg::Matrixd projection = Projection();
    osg::ref_ptr<osg::Camera> main = new osg::Camera;
    osg::ref_ptr<osg::Camera> left = new osg::Camera;
    osg::ref_ptr<osg::Camera> right = new osg::Camera;
    for (osg::Camera* camera : {main.get(), left.get(), right.get()}) {
        camera->setViewMatrix(view);
        camera->setProjectionMatrix(projection);
    }
    const int fusionMode = m_manipulator->getFusionDistanceMode();
    const double fusionValue = m_manipulator->getFusionDistanceValue();
    osg::DisplaySettings* settings = osg::DisplaySettings::instance().get();
    // Both eyes derive from the same main camera and differ only in the sign, -1.0 for left and
    // 1.0 for right, so main has to be complete before this point.
    GenerateEyeCamera(main.get(), left.get(), fusionMode, fusionValue, -1.0, settings);
    GenerateEyeCamera(main.get(), right.get(), fusionMode, fusionValue, 1.0, settings);

    for (const qvl::Ref<qvl::IObject>& item : m_layers) {
        qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(item.Get());
        // A layer that fails a check ends the pass: the layers before it already have the new
        // pose, those after it keep their old one.
        QVL_CHECK_PRECOND(layer);
        qvl::Ref<vk::IDataViewLayerState> state;
        QVL_FORWARD_FAILURE(layer->GetState(state.OutParam()));
        qvl::Ref<vk::I3DModelDataViewLayerState3> cameras = qvl::QueryRef<vk::I3DModelDataViewLayerState3>(state.Get());
        QVL_CHECK_PRECOND(cameras);
        cameras->SetManualLeftCameraMatrix(left->getViewMatrix().ptr());
        cameras->SetManualLeftCameraProjMatrix(left->getProjectionMatrix().ptr());
        cameras->SetManualRightCameraMatrix(right->getViewMatrix().ptr());
        cameras->SetManualRightCameraProjMatrix(right->getProjectionMatrix().ptr());
        cameras->SetMainCameraMatrix(main->getViewMatrix().ptr());
        cameras->SetMainCameraProjMatrix(main->getProjectionMatrix().ptr());
        QVL_FORWARD_FAILURE(WriteOrbitMatrices(cameras.Get()));
        // Handing the state back comes last, when cameras and orbit matrices are all in it, so
        // that the layer gets one consistent pose.
        layer->SetState(state.Get());
    }
    return 0;
}

int CMultiLayerTrackballController::WriteOrbitMatrices(qvl::IObject* state)
{
    qvl::Ref<vk::I3DModelDataViewLayerState3> orbit = qvl::QueryRef<vk::I3DModelDataViewLayerState3>(state);
    QVL_CHECK_PRECOND(orbit);
    const osg::Vec3d c = m_manipulator->getCenter();
    const double d = m_manipulator->getDistance();
    const osg::Quat q = m_manipulator->getRotation();
    // The slots form inverse pairs, 0 with 1, 2 with 3 and 4 with 5: for a centre of (1, 2, 3),
    // slot 0 shifts by (1, 2, 3) and slot 1 by (-1, -2, -3). Each temporary matrix dies at the end
    // of its statement, so the pointer must not be used after the call returns.
    orbit->SetOrbitMatrix(0, osg::Matrixd::translate(c).ptr());
    orbit->SetOrbitMatrix(1, osg::Matrixd::translate(-c).ptr());
    orbit->SetOrbitMatrix(4, osg::Matrixd::translate(0, 0, d).ptr());
    orbit->SetOrbitMatrix(5, osg::Matrixd::translate(0, 0, -d).ptr());
    orbit->SetOrbitMatrix(2, osg::Matrixd::rotate(q).ptr());
    orbit->SetOrbitMatrix(3, osg::Matrixd::rotate(q.inverse()).ptr());
    return 0;
}

int CMultiLayerTrackballController::SyncFromView(vk::IDataView* view)
{
    QVL_CHECK_PRECOND(view != nullptr);
    QVL_CHECK_PRECOND(!m_layers.empty());
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(m_layers.front().Get());
    QVL_CHECK_PRECOND(layer);
    qvl::Ref<vk::IDataViewLayerState> state;
    QVL_FORWARD_FAILURE(layer->GetState(state.OutParam()));
    qvl::Ref<vk::I3DModelDataViewLayerState2> cameras = qvl::QueryRef<vk::I3DModelDataViewLayerState2>(state.Get());
    QVL_CHECK_PRECOND(cameras);
    osg::Matrixd rightView, rightProjection;
    cameras->GetManualRightCameraMatrix(rightView.ptr());
    cameras->GetManualRightCameraProjMatrix(rightProjection.ptr());
    osg::ref_ptr<osg::Camera> stored = new osg::Camera;
    stored->setViewMatrix(rightView);
    stored->setProjectionMatrix(rightProjection);
    osg::ref_ptr<osg::Camera> main = new osg::Camera;
    // UpdateLayers made the right eye from the main camera with 1.0; starting from that right eye,
    // -1.0 steps back to the main camera.
    GenerateEyeCamera(stored.get(), main.get(), m_manipulator->getFusionDistanceMode(),
                      m_manipulator->getFusionDistanceValue(), -1.0, osg::DisplaySettings::instance().get());
    m_manipulator->setByInverseMatrix(main->getViewMatrix());
    return 0;
}

int CMultiLayerTrackballController::SetNodeKeepRotation(osg::Node* node)
{
    QVL_RETURN_EPOINTER_IF_NULL(node);
    QVL_CHECK_PRECOND(m_manipulator.valid());
    // home() resets the orientation along with the centre and distance, so the rotation is read
    // before it and put back after it.
    const osg::Quat rotation = m_manipulator->getRotation();
    m_manipulator->setNode(node);
    m_manipulator->home(0.0);
    m_manipulator->setRotation(rotation);
    UpdateLayers();
    return 0;
}

void CMultiLayerTrackballController::SetStandardView(int index)
{
    // The cast covers both ends of the range in one test: -1 becomes a huge unsigned number and is
    // refused just like 6.
    if (static_cast<unsigned>(index) > 5u || !m_manipulator.valid())
        return;
    const StandardView& row = StandardViews[index];
    // Top and bottom stand at the poles, where one pass of heading then
    // elevation does not settle the orientation.
    const int passes = (index == 2 || index == 3) ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        m_manipulator->setHeading(row.heading);
        m_manipulator->setElevation(row.elevation);
    }
    UpdateLayers();
}

int CMultiLayerTrackballController::CopyFrom(CMultiLayerTrackballController* other)
{
    QVL_CHECK_PRECOND(other != nullptr);
    // The mode is assigned directly because SetTrackballMode would go home and lose the copied
    // pose, and would raise the event. Layers are not copied, so UpdateLayers writes to this
    // object's own.
    m_manipulator->setByInverseMatrix(other->m_manipulator->getInverseMatrix());
    m_manipulator->SetRotationCenter(other->m_manipulator->GetRotationCenter());
    m_trackballMode = other->m_trackballMode;
    UpdateLayers();
    return 0;
}

osg::Matrixd CMultiLayerTrackballController::GetViewInverseMatrix() const { return m_manipulator->getInverseMatrix(); }

void CMultiLayerTrackballController::SetViewInverseMatrix(const osg::Matrixd& view)
{
    m_manipulator->setByInverseMatrix(view);
}

int CMultiLayerTrackballController::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    QVL_RETURN_EPOINTER_IF_NULL(event);
    int kind = 0, buttons = 0, x = 0, y = 0;
    event->GetEventKind(&kind);
    event->GetButtons(&buttons);
    event->GetPosition(&x, &y);
    // Bit 0 is the left button: a mask of 3 counts as left, a mask of 2 does not.
    const bool left = (buttons & 1) != 0;
    using Event = osgGA::GUIEventAdapter;
    switch (kind) {
    case 1:
        if (left)
            m_manipulator->SendMouseEvent(context, x, y, Event::PUSH, Event::LEFT_MOUSE_BUTTON);
        break;
    case 4:
    case 6:
        if (left)
            m_manipulator->SendMouseEvent(context, x, y, Event::DRAG, Event::LEFT_MOUSE_BUTTON);
        break;
    case 2:
    case 7:
        // At a release the mask may already lack the button, so the previous event's mask counts
        // too: with 0 now and 1 before, the release still goes out. The drag ahead of it brings
        // the trackball to the final position.
        if (left || (m_lastMouseButtons & 1) != 0) {
            m_manipulator->SendMouseEvent(context, x, y, Event::DRAG, Event::LEFT_MOUSE_BUTTON);
            m_manipulator->SendMouseEvent(context, x, y, Event::RELEASE, Event::LEFT_MOUSE_BUTTON);
        }
        break;
    default:
        break;
    }
    // Stored for every event kind, ignored ones included, so the release test compares with the
    // event directly before it.
    m_lastMouseButtons = buttons;
    return 0;
}

}  // namespace clipmodelbind
