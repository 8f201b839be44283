// The order of the frames of an image set: file names compared byte by byte,
// except that runs of digits compare as numbers, so img9 comes before img10.
#pragma once

#include <string>

namespace clipsource {

// -1 when a comes first, 1 when b comes first, 0 when neither does. A digit
// run that begins with 0 is not read as a number: its digits compare as
// characters.
int NaturalCompare(const std::string& a, const std::string& b);

}  // namespace clipsource
