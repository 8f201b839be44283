// The plug-in's one export: the metadata selector, which stands for the
// whole metadata contract.
#include "TagChooser.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CTagChooser, "com.velquor.vk.TagChooser/1.0");
