// What the tab and view states share: their format identifier as a new
// string and their copy through the application's serializer factory.
#pragma once

#include <qvl/interfaces/ISerializer.h>

namespace statesupport {

int MakeFormatId(const char* serid, qvl::IString** out);
// Writes the object and reads a new one back; the copy answers interfaceId.
int CloneThroughSerializer(qvl::IObject* object, const char* interfaceId, void** out);

}  // namespace statesupport
