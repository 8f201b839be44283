// The trackball of one data view: every movement writes the same main and
// eye cameras and orbit matrices into all linked 3D model layers, so that the
// models of a view turn together as one scene.
#pragma once

#include "CameraManipulator.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/client/I3DSpaceTrackballViewController.h>
#include <vk/client/IAppEvent.h>
#include <vk/client/IContext.h>

#include <functional>
#include <vector>

namespace vk {
struct IDataView;
}

namespace clipmodelbind {

class CMultiLayerTrackballController : public vk::I3DSpaceTrackballViewController, public qvl::ObjectImpl {
public:
    static constexpr const char* ClassId = "com.velquor.vk.CMultiLayerTrackballController/1.0";
    // The plug-in's "VariantFactory" import, looked up each time the mode
    // event is raised.
    using VariantFactorySource = std::function<qvl::Ref<qvl::IVariantFactory>()>;

    explicit CMultiLayerTrackballController(VariantFactorySource variants = {});
    ~CMultiLayerTrackballController();

    QVL_IMPLEMENT_OBJECT(CMultiLayerTrackballController)
    int QueryInterface(const char* id, void** out) override;

    int SetCenterNode(osg::Node* node) override;
    int CenterOnFirstModel() override;
    int SetTrackballMode(int mode) override;
    int GetTrackballMode(int* out) override;
    int ViewTop() override;
    int ViewBottom() override;
    int ViewLeft() override;
    int ViewRight() override;
    int ViewFront() override;
    int ViewBack() override;
    QVL_IMPLEMENT_EVENT(vk::I3DSpaceTrackballViewController, TrackballModeChangedEvent, "TrackballModeChanged")
    virtual void RaiseTrackballModeChanged(qvl::IVariant* mode);

    int SetLayers(const std::vector<qvl::Ref<qvl::IObject>>& layers);
    const std::vector<qvl::Ref<qvl::IObject>>& GetLayers() const { return m_layers; }
    int UpdateLayers();
    int SyncFromView(vk::IDataView* view);
    int SetNodeKeepRotation(osg::Node* node);
    void SetStandardView(int index);
    int CopyFrom(CMultiLayerTrackballController* other);
    osg::Matrixd GetViewInverseMatrix() const;
    void SetViewInverseMatrix(const osg::Matrixd& view);
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context);

    MyCameraManipulator* GetManipulator() const { return m_manipulator.get(); }

private:
    int WriteOrbitMatrices(qvl::IObject* state);

    VariantFactorySource m_variants;
    std::vector<qvl::Ref<qvl::IObject>> m_layers;
    osg::ref_ptr<MyCameraManipulator> m_manipulator;
    int m_trackballMode = SELECTED_NODE;
    int m_lastMouseButtons = 0;
};

}  // namespace clipmodelbind
