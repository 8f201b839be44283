// The converters outside the component manager, for tools and tests: the
// factories get the real strings, image pool, stack factory and collections
// of CoreTypes, BufferPool and FramePile, as the manager would hand them.
#pragma once

#include <vk/IRawConverterAlgorithm.h>

#include <qvl/helpers/Ref.h>

#include <string>

namespace rawtone {

// Once per process; the factories keep their imports to the end.
void WireStandalone();

// A new converter by its display name ("Linear", "sRGB", "Gamma",
// "Gamma+Contrast", "Gamma+Curves"); null for another name.
qvl::Ref<vk::IRawConverterAlgorithm2> MakeConverter(const std::string& displayName);

}  // namespace rawtone
