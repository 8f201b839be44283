// A stand-in for the microscope and its motor controller, which are outside
// components that no part of this system implements: it keeps positions per
// axis and records every call the plug-in makes.
#pragma once

#include <vk/server/IStereoWZoomWFocusHardware.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace scanpicktest {

// One object plays both the microscope and its motor controller, so a test sets the answers and
// reads the recorded moves in one place.
class CStandInMotors : public vk::server::IMotorController,
                       public vk::server::IStereoWZoomWFocusHardware1,
                       public qvl::ObjectImpl {
public:
    using Microscope = vk::server::IStereoWZoomWFocusHardware1;
    QVL_IMPLEMENT_OBJECT(CStandInMotors)
    int QueryInterface(const char* id, void** out) override
    {
        // Only the microscope's id is refused; the other ids still go through the table below.
        // There, both base ids answer through the motor controller part, so either one yields the
        // same pointer.
        if (!answersMicroscope && std::strcmp(id, Microscope::IID()) == 0)
            return -3;
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::server::IMotorController>(vk::server::IMotorController::IID(), this),
             qvl::QueryPart<Microscope>(Microscope::IID(), this),
             qvl::QueryPart<vk::server::IMotorController>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::server::IMotorController>(qvl::IObjectBase::IID(), this)});
    }
    void SetAutoMode(bool) override {}
    bool GetAutoMode() override { return false; }
    void StateChangedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}
    int GetMotorController(vk::server::IMotorController** out) override
    {
        // Counted before the outcome is decided, so refused requests count too. The result and the
        // pointer are set separately: with withMotors false and a result of 0, the caller gets
        // success and a null controller.
        ++controllerAsked;
        *out = controllerResult >= 0 && withMotors ? qvl::Ref<vk::server::IMotorController>(this).Detach() : nullptr;
        return controllerResult;
    }
    // Only the presence of the axis matters, not the value stored with it: {0, 0} makes axis 0 as
    // unusable as {0, 1}.
    int CheckAxis(int axis) override { return unusable.count(axis) != 0 ? -1 : 0; }
    int MoveAxes(const std::map<int, double>& targets, bool together) override
    {
        calls.push_back(std::string("MoveAxes ") + (together ? "true" : "false"));
        // Replaces the previous move and leaves positions as they were, so planning again from the
        // same frame gives the same targets.
        moved = targets;
        return 0;
    }
    int MoveAxis(int axis, double target, bool together) override
    {
        calls.push_back(std::string("MoveAxis ") + (together ? "true" : "false"));
        moved = {{axis, target}};
        return 0;
    }
    int PrepareMultiAxisMove() override
    {
        calls.push_back("PrepareMultiAxisMove");
        return 0;
    }
    int GetAxisPositions(std::map<int, double>* out) override
    {
        *out = positions;
        return 0;
    }

    // What the microscope answers: its interface, and its motors.
    bool answersMicroscope = true;
    int controllerResult = 0;
    bool withMotors = true;
    int controllerAsked = 0;
    std::map<int, double> positions;
    std::map<int, int> unusable;
    // Holds the moves and their preparation only. Reading positions and checking axes leave no
    // entry, which lets a test show that planning moved nothing.
    std::vector<std::string> calls;
    std::map<int, double> moved;
};

}  // namespace scanpicktest
