// CoreTypes' export table: the value-type factories, the image factory and
// the system logger, registered in this order as the library loads.
#include "Collection.h"
#include "ConsoleLoggerPlug.h"
#include "ImageFactory.h"
#include "MapFactory.h"
#include "NamedVariantFactory.h"
#include "SimpleMapFactory.h"
#include "String.h"
#include "VariantArrayFactory.h"
#include "VariantFactory.h"

#include <qvl/PlugDLL.h>

// Each line ties one class to one id; the id is text of its own and does not follow a renamed
// class.
QVL_REGISTER_EXPORT(qvl::StringFactory, "com.velquor.general.qvl.GenericStringImplementation/1.0");
QVL_REGISTER_EXPORT(qvl::VariantFactory, "com.velquor.general.qvl.GenericVariantImplementation/1.1");
// The id of the factory, not of its data: the format id that MapFactory reports is the separate
// string Map::kFormatId.
QVL_REGISTER_EXPORT(qvl::MapFactory, "com.velquor.general.qvl.GenericMapImplementation/1.1");
QVL_REGISTER_EXPORT(qvl::CSimpleMapFactory, "com.velquor.general.qvl.GenericSimpleMapImplementation/1.1");
QVL_REGISTER_EXPORT(qvl::CollectionFactory, "com.velquor.general.qvl.GenericCollectionImplementation/1.1");
// One entry serves both image kinds, since ImageFactory creates Image and ConstImage objects
// alike.
QVL_REGISTER_EXPORT(qvl::ImageFactory, "com.velquor.general.qvl.GenericImageImplementation/1.0");
// The one entry here that is a logger, not a factory.
QVL_REGISTER_EXPORT(qvl::CBasicLogger, "com.velquor.general.qvl.BasicLogger/1.0");
QVL_REGISTER_EXPORT(qvl::CVariantArrayFactory, "com.velquor.general.qvl.GenericVariantArrayImplementation/1.0");
QVL_REGISTER_EXPORT(qvl::CNamedVariantFactory, "com.velquor.general.qvl.GenericNamedVariantImplementation/1.0");
