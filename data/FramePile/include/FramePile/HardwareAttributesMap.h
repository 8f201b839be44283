// The stereo microscope's recorded state as the entries of a metadata map,
// as the image stacks of FramePile keep it.
#pragma once

#include <vk/server/RecordedHardwareAttributes.h>

#include <qvl/interfaces/ISimpleMap.h>

#include <string>

namespace vk {
namespace server {

int BasisToMap(qvl::ISimpleMap* map, const std::string& prefix, const HardwareBasis& basis);
int RecordedHardwareAttributesToMap(const RecordedHardwareAttributes* attributes, qvl::ISimpleMap* map);

}  // namespace server
}  // namespace vk
