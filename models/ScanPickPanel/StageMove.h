// The stage move that brings the microscope back to where a scan frame was
// recorded, planned from the frame's metadata. The limits of each axis are
// the motor controller's own.
#pragma once

#include <vk/server/IStageHardware.h>

#include <functional>
#include <map>

namespace scanpick {

struct StageAxis {
    const char* key;
    int axis;
};
// The axes in the order they are read: dX, dY, dRX, dRY, ZPos.
const StageAxis* StageAxes(int* count);

// Reads a double of the frame metadata; false when the key is absent or
// unreadable.
using MetadataReader = std::function<bool(const char* key, double* value)>;

// Axis -> recorded position for every usable axis whose recorded position
// differs from the current one by more than 0.001. A value that is not
// finite is no position and is left out.
std::map<int, double> PlanStageMove(const MetadataReader& metadata, vk::server::IMotorController* motors);

// One axis moves alone; two or more move together.
int ApplyStageMove(const std::map<int, double>& targets, vk::server::IMotorController* motors);

}  // namespace scanpick
