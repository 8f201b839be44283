// The plug-in's one export: the subtitle-track metadata provider.
#include "CaptionTagsInlineFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CaptionTagsInline::CCaptionTagsInlineFactory, "com.velquor.vk.SRTBuiltInMetadataPlugin/1.0");
