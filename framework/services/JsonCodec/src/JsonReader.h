// Parses JSON text into a RapidJSON document without the library's own
// number conversion: its full-precision path reads out of bounds on long
// runs of digits, so numbers are taken as text and converted here, exactly
// (correctly rounded) and independent of the process locale.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>

namespace netvole {

// Iterative: nesting costs heap, never stack. False for text that does not
// parse (the document is then null) or a number beyond the double range.
bool ParseJson(rapidjson::Document& document, const char* text, size_t length);

}  // namespace netvole
