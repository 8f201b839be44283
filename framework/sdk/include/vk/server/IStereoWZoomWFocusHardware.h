// The stereo microscope with zoom and focus as the hardware server serves it:
// one object answers every version. The stereo correction is a rotation in
// degrees and shifts in image pixels that later frames show; the motors move
// the stage.
#pragma once

#include <qvl/interfaces/IObject.h>
#include <vk/server/IStageHardware.h>

#include <cstdint>

namespace vk {
namespace server {

struct IStereoWZoomWFocusHardware : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IStereoWZoomWFocusHardware/0.14")

protected:
    ~IStereoWZoomWFocusHardware() = default;
};

struct IStereoWZoomWFocusHardware1 : IStereoWZoomWFocusHardware {
    QVL_INTERFACE_ID("com.velquor.vk.server.IStereoWZoomWFocusHardware/0.15")
    virtual void SetAutoMode(bool on) = 0;
    virtual bool GetAutoMode() = 0;
    // Fired whenever the microscope's state changes.
    virtual void StateChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // Null with 0 when there is nothing to move.
    virtual int GetMotorController(IMotorController** out) = 0;

protected:
    ~IStereoWZoomWFocusHardware1() = default;
};

struct IStereoWZoomWFocusHardware2 : IStereoWZoomWFocusHardware1 {
    QVL_INTERFACE_ID("com.velquor.vk.server.IStereoWZoomWFocusHardware/0.16")
    // Setters answer true when the value is accepted.
    virtual bool SetRotationAngle(double degrees) = 0;
    virtual double GetRotationAngle(int reserved) = 0;
    virtual bool SetShiftX(double pixels) = 0;
    virtual double GetShiftX(int reserved) = 0;
    virtual bool SetShiftY(double pixels) = 0;
    virtual double GetShiftY(int reserved) = 0;
    virtual int GetFrameTransform(qvl::IObject** out) = 0;

protected:
    ~IStereoWZoomWFocusHardware2() = default;
};

// The stored corrections of the microscope's frames.
struct IStereoFrameTransform : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.server.IStereoFrameTransform/1.1")
    virtual int ClearTransformations() = 0;
    virtual int SetBatchUpdatingMode(bool batch) = 0;
    virtual int GetBatchUpdatingMode(bool* out) = 0;

protected:
    ~IStereoFrameTransform() = default;
};

}  // namespace server
}  // namespace vk
