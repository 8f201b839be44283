// Items with 16-bit samples each get a converter of their own, made from the
// installed converter exports.
#pragma once

#include <vk/server/IRAWPictureData.h>

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>

namespace vk {

// A new instance of the Gamma converter when its export is installed, else of
// the first export; null when none can be made.
qvl::Ref<IRawConverterAlgorithm> CreateDefaultRawConverter(qvl::ICollection* exports);

// The first, empty metadata map of a new item; null when it cannot be made.
qvl::Ref<qvl::ISimpleMap> CreateEmptyMetadata(qvl::IFactory* maps);

}  // namespace vk
