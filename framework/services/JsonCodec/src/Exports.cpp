// The plug-in's export table: both objects are made while the library loads.
#include "DeserializableCollection.h"
#include "JSONSerializerFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CJSONSerializerFactory, "com.velquor.general.serializers.jsonserializer/1.1");
QVL_REGISTER_EXPORT(CDeserializableCollection,
                    "com.velquor.general.qvl.GenericDeserializableCollectionImplementation/1.0");
