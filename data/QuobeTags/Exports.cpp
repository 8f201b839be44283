// The plug-in's one export: the Quobe metadata provider.
#include "QuobeTagsFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(QuobeTags::CQuobeTagsFactory, "com.velquor.vk.QuobeTags/1.0");
