// The slot list of a tab as the master's station sends it to its room: the
// tab, each view by its index, and each layer whose data belongs to a group
// of room files by the view and layer indexes joined by "_", with the group
// id in its file path. Other stations lay their tab out from it.
#pragma once

#include <coop/ICooperativeClient.h>

#include <qvl/interfaces/IVariant.h>
#include <vk/IViewTab.h>

namespace coop {

int SendSlotListOfTab(ICooperativeClient* client, const std::string& roomId, vk::IViewTab* tab,
                      qvl::IVariantFactory* variants);

}  // namespace coop
