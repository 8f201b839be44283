// One-call saving of an object to a file (member "data", uncompressed) and
// loading it back. A file that cannot be opened gives -9, and so does one to
// load that is no regular file or larger than kMaxFileBytes.
#pragma once

#include <qvl/interfaces/ISerializer.h>

#include <cstddef>
#include <string>

namespace QVLSerializerFileUtils {

constexpr size_t kMaxFileBytes = 256u << 20;

int SaveToFile(qvl::ISerializer* serializer, qvl::IObject* object, const char* path);
int LoadFromFile(qvl::IDeserializer* deserializer, qvl::IStringFactory* strings, const char* path, qvl::IObject** out);

}  // namespace QVLSerializerFileUtils
