// The imports of the data view plug-in object that the panels and the lock
// objects of this library use; each is looked up at every call.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/client/IApplication.h>

namespace viewdeck {

qvl::Ref<vk::IApplication> Application();
qvl::Ref<qvl::ICollectionFactory> Collections();
qvl::Ref<qvl::IVariantFactory> Variants();

}  // namespace viewdeck
