// What a markup file may name before anything in it is built: its data item
// must be a markup, and every object inside it one of the markup objects or
// a plain value type. A "serid" selects the class that the deserializer
// instantiates, so a file must not reach any other class of the program.
#pragma once

#include <cstddef>
#include <string>

namespace MarkupDocumentCheck {

// True when the document text (the serializer's envelope, plain or
// compressed, or the bare document) holds a markup data item under "data"
// and names no other classes. Otherwise false with the reason for the user.
// A compressed document may not inflate beyond maxBytes.
bool NamesOnlyMarkup(const std::string& text, size_t maxBytes, std::string* reason);

}  // namespace MarkupDocumentCheck
