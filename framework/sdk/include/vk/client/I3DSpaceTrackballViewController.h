// One trackball for all 3D model layers of a data view: the navigation panel's
// standard views and centre mode, and the rotation centre other plug-ins set.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace osg {
class Node;
}

namespace vk {

struct I3DSpaceTrackballViewController : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.I3DSpaceTrackballViewController/1.0")

    enum TRACKBALL_MODE : int {
        SELECTED_NODE = 0,  // the centre of the first linked model
        ORIGIN = 1,         // the point (0, 0, 0)
    };

    virtual int SetCenterNode(osg::Node* node) = 0;
    virtual int CenterOnFirstModel() = 0;
    virtual int SetTrackballMode(int mode) = 0;
    virtual int GetTrackballMode(int* out) = 0;
    virtual int ViewTop() = 0;
    virtual int ViewBottom() = 0;
    virtual int ViewLeft() = 0;
    virtual int ViewRight() = 0;
    virtual int ViewFront() = 0;
    virtual int ViewBack() = 0;
    // "TrackballModeChanged": argument an integer variant with the new mode.
    virtual void TrackballModeChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~I3DSpaceTrackballViewController() = default;
};

}  // namespace vk
