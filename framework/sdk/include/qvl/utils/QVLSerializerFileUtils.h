// One-call saving of an object to a file (member "data", uncompressed) and
// loading it back. A file that cannot be opened gives -9.
#pragma once

#include <qvl/interfaces/ISerializer.h>

#include <string>

namespace QVLSerializerFileUtils {

int SaveToFile(qvl::ISerializer* serializer, qvl::IObject* object, const char* path);
int LoadFromFile(qvl::IDeserializer* deserializer, qvl::IStringFactory* strings, const char* path, qvl::IObject** out);

}  // namespace QVLSerializerFileUtils
