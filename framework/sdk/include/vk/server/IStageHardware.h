// The microscope stage as the hardware server offers it to plug-ins: the
// hardware object (IStereoWZoomWFocusHardware.h), reached through the VK
// server's data server wrapper, hands out its motor controller, which
// reports, checks and moves the axes. Positions are in the unit of
// the frame metadata.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <map>

namespace vk {
namespace server {

struct IMotorController : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IMotorController/1.0")
    // Negative when the axis cannot be used.
    virtual int CheckAxis(int axis) = 0;
    virtual int MoveAxes(const std::map<int, double>& targets, bool together) = 0;
    virtual int MoveAxis(int axis, double target, bool together) = 0;
    virtual int PrepareMultiAxisMove() = 0;
    virtual int GetAxisPositions(std::map<int, double>* out) = 0;

protected:
    ~IMotorController() = default;
};

// A VK server as its data server wrapper hands it out, and the wrapper.
struct IVKServerObject : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IVKServerObject/1.0")
    virtual int GetHardwareObject(qvl::IObject** out) = 0;

protected:
    ~IVKServerObject() = default;
};

}  // namespace server

namespace client {

struct IDataServerWrapperForVKServer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IDataServerWrapperForVKServer/1.0")
    virtual int GetServerObject(qvl::IObject** out) = 0;

protected:
    ~IDataServerWrapperForVKServer() = default;
};

}  // namespace client
}  // namespace vk
