// Groups the active 3D model layers of one data view into one 3D space and
// hands them to exactly one driver: the view's trackball, unless the bottom
// active layer is a movie that recorded the stage pose with its frames.
#pragma once

#include "MultiLayerTrackballController.h"
#include "MultiLayerVideo3DController.h"

#include <qvl/helpers/NotifyRef.h>
#include <qvl/interfaces/IString.h>
#include <vk/client/IDataView.h>
#include <vk/client/IView3DSpaceGenerator.h>

namespace clipmodelbind {

class CLayers3DSpaceLinker : public vk::IView3DSpaceGenerator, public qvl::ICloneable, public qvl::ObjectImpl {
public:
    static constexpr const char* ClassId = "com.velquor.vk.internal.CLayers3DSpaceLinker/1.0";

    explicit CLayers3DSpaceLinker(vk::IDataView2* view,
                                  CMultiLayerTrackballController::VariantFactorySource variants = {});
    ~CLayers3DSpaceLinker();

    QVL_IMPLEMENT_OBJECT(CLayers3DSpaceLinker)
    int QueryInterface(const char* id, void** out) override;

    int GetTrackballController(vk::I3DSpaceTrackballViewController** out) override;
    void ControllerUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    virtual void FireControllerUpdated(qvl::IObject* argument);
    int Clone(qvl::IObject** out) override;

    int AttachToView(vk::IDataView2* view, bool initial);
    void Relink();

    CMultiLayerTrackballController* GetTrackball() const { return m_trackballController.Get(); }
    // True while a movie with recorded poses drives the models.
    bool IsMovieDriven() const { return static_cast<bool>(m_videoController); }
    CMultiLayerVideo3DController* GetVideoController() const { return m_videoController.Get(); }

private:
    void OnViewChanged(qvl::NotifyData&) { Relink(); }

    CMultiLayerTrackballController::VariantFactorySource m_variants;
    qvl::NotifyWeakRef<vk::IDataView2> m_view;
    qvl::Ref<CMultiLayerTrackballController> m_trackballController;
    bool m_trackballOffered = false;
    qvl::Ref<CMultiLayerVideo3DController> m_videoController;
};

// A bottom layer drives the models when it delivers frames (a movie, a live
// stream, a picture or a stereo picture) and is no model itself, whether or
// not its frames carry a recorded stage pose.
bool IsBackdrop(qvl::IObject* layer);

}  // namespace clipmodelbind
