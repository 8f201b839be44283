// Expansion of "$NAME" references to environment variables in settings.
#pragma once

#include <string>

namespace qvl {

// Replaces every "$NAME" (NAME: letters, digits, underscores) by the value of
// the environment variable, or by nothing when it is not set. References
// inside inserted values are expanded too, but a bounded number of times, so
// a variable that refers back to itself cannot make the expansion loop.
void ExpandEnvironmentReferences(std::string& text);
std::string ExpandedEnvironmentReferences(std::string text);

}  // namespace qvl
