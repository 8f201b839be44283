// The plug-in's one export: the side-file metadata provider.
#include "CaptionTagsFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CaptionTags::CCaptionTagsFactory, "com.velquor.vk.CaptionTags/1.2");
