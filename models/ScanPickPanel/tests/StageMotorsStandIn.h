// A stand-in for the microscope's motor controller, which is an outside
// component that no part of this system implements: it keeps positions and
// travel per axis and records every call the plug-in makes.
#pragma once

#include <vk/server/IStageHardware.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <map>
#include <string>
#include <vector>

namespace scanpicktest {

class CStandInMotors : public vk::server::IMotorController, public vk::server::IStageHardware, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStandInMotors)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<vk::server::IMotorController>(vk::server::IMotorController::IID(), this),
             qvl::QueryPart<vk::server::IStageHardware>(vk::server::IStageHardware::IID(), this),
             qvl::QueryPart<vk::server::IMotorController>(qvl::IObject::IID(), this),
             qvl::QueryPart<vk::server::IMotorController>(qvl::IObjectBase::IID(), this)});
    }
    int GetMotorController(vk::server::IMotorController** out) override
    {
        AddRef();
        *out = this;
        return 0;
    }
    int CheckAxis(int axis) override { return unusable.count(axis) != 0 ? -1 : 0; }
    int MoveAxes(const std::map<int, double>& targets, bool together) override
    {
        calls.push_back(std::string("MoveAxes ") + (together ? "true" : "false"));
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
    int GetAxisRange(int axis, double* lowest, double* highest) override
    {
        const auto found = ranges.find(axis);
        if (found == ranges.end())
            return -1;
        *lowest = found->second.first;
        *highest = found->second.second;
        return 0;
    }

    std::map<int, double> positions;
    std::map<int, std::pair<double, double>> ranges;
    std::map<int, int> unusable;
    std::vector<std::string> calls;
    std::map<int, double> moved;
};

}  // namespace scanpicktest
