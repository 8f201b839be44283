// The plug-in's export table: the project factory, the four deserializers of
// the project file objects, and the project loader and saver.
#include "CaseFileDeserializer.h"
#include "CaseFileFactory.h"
#include "CaseFileLoader.h"
#include "CaseFileSaver.h"
#include "DataFolderDeserializer.h"
#include "DataLinkDeserializer.h"
#include "DataProxyDeserializer.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CCaseFileFactory, "com.velquor.vk.CCaseFileFactory/1.0");
QVL_REGISTER_EXPORT(CCaseFileDeserializer, "com.velquor.vk.CCaseFileDeserializer/1.0");
QVL_REGISTER_EXPORT(CDataFolderDeserializer, "com.velquor.vk.CDataFolderDeserializer/1.0");
QVL_REGISTER_EXPORT(CDataLinkDeserializer, "com.velquor.vk.CDataLinkDeserializer/1.0");
QVL_REGISTER_EXPORT(CDataProxyDeserializer, "com.velquor.vk.CDataProxyDeserializer/1.0");
QVL_REGISTER_EXPORT(CCaseFileLoader, "com.velquor.vk.CCaseFileLoader/1.0");
QVL_REGISTER_EXPORT(CCaseFileSaver, "com.velquor.vk.CCaseFileSaver/1.0");
