// Deep copy of a serialisable object: written out and read back, so the copy
// is a new object of the same format.
#pragma once

#include <qvl/interfaces/ISerializer.h>

int CloneSerializable(qvl::IObject* object, qvl::ISerializerFactory* factory, qvl::IObject** out);
