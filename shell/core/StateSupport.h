// What the tab and view states share: their format identifier as a new
// string and their copy through the application's serializer factory.
#pragma once

#include <qvl/interfaces/ISerializer.h>

namespace statesupport {

int MakeFormatId(const char* serid, qvl::IString** out);
// Writes the object and reads a new one back; the copy answers interfaceId.
int CloneThroughSerializer(qvl::IObject* object, const char* interfaceId, void** out);

// Reads the "obj" member of a state text (as published through
// "StateChanged") only when its envelope names exactly the format serid, and
// only through the given factory: a text from another station never chooses
// the class that rebuilds it. -1 for another format.
int ReadStateText(qvl::IString* text, const char* serid, qvl::IDeserializable* factory, qvl::IObject** out);

}  // namespace statesupport
