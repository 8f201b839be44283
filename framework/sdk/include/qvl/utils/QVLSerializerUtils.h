// One-call serialisation of an object to a document text (member "obj"
// unless another is named) and back. Out-arguments carry one reference for
// the caller and are left untouched on failure.
#pragma once

#include <qvl/interfaces/ISerializer.h>

namespace QVLSerializerUtils {

// Written uncompressed.
int SerializeToString(qvl::IObject* object, qvl::ISerializerFactory* factory, qvl::IString** out);
// Written with the serializer as it is configured.
int SerializeToString(qvl::IObject* object, qvl::ISerializer* serializer, qvl::IString** out);
// Written uncompressed as the member `name`.
int SerializeToString(qvl::IObject* object, qvl::ISerializerFactory* factory, const char* name, qvl::IString** out);

int DeserializeFromString(qvl::IString* text, qvl::ISerializerFactory* factory, qvl::IObject** out);
int DeserializeFromString(qvl::IString* text, qvl::ISerializerFactory* factory, const char* name, qvl::IObject** out);
int DeserializeFromString(qvl::IString* text, qvl::IDeserializer* deserializer, qvl::IObject** out);
int DeserializeFromString(qvl::IString* text, qvl::IDeserializer* deserializer, const char* name, qvl::IObject** out);

}  // namespace QVLSerializerUtils
