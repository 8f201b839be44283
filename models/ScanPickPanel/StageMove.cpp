/*
 * Turns the motor positions stored with a frame into stage movement in two steps: planning
 * compares them with the controller's current positions and only reads, applying sends the
 * resulting map. The axis numbers of the table are the map's keys in both steps and in every call
 * to the controller.
 */
#include "StageMove.h"

#include <qvl/Result.h>

#include <cmath>

namespace scanpick {

namespace {

const StageAxis kAxes[] = {
    {"VK/1.0\\Motors\\dX", 0},  {"VK/1.0\\Motors\\dY", 1},   {"VK/1.0\\Motors\\dRX", 3},
    {"VK/1.0\\Motors\\dRY", 4}, {"VK/1.0\\Motors\\ZPos", 2},
};

}  // namespace

const StageAxis* StageAxes(int* count)
{
    *count = static_cast<int>(sizeof kAxes / sizeof kAxes[0]);
    return kAxes;
}

std::map<int, double> PlanStageMove(const MetadataReader& metadata, vk::server::IMotorController* motors)
{
    std::map<int, double> targets;
    if (motors == nullptr)
        return targets;
    std::map<int, double> current;
    motors->GetAxisPositions(&current);
    for (const StageAxis& a : kAxes) {
        double recorded = 0.0;
        // Infinity has to be dropped here: its distance from any position exceeds 0.001, so the
        // comparison below would plan it.
        if (!metadata(a.key, &recorded) || !std::isfinite(recorded) || motors->CheckAxis(a.axis) < 0)
            continue;
        const auto found = current.find(a.axis);
        const double now = found != current.end() ? found->second : 0.0;
        if (std::fabs(now - recorded) > 0.001)
            targets[a.axis] = recorded;
    }
    return targets;
}

int ApplyStageMove(const std::map<int, double>& targets, vk::server::IMotorController* motors)
{
    // Comes before the empty check, so null motors fail even with nothing to move.
    QVL_CHECK_PRECOND(motors != nullptr);
    if (targets.empty())
        return qvl::STATUS_OK;
    if (targets.size() == 1)
        return motors->MoveAxis(targets.begin()->first, targets.begin()->second, false);
    motors->PrepareMultiAxisMove();
    return motors->MoveAxes(targets, true);
}

}  // namespace scanpick
