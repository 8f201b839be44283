// The headset output server's export table.
#include "HeadsetFeed.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(CHeadsetFeed, "com.velquor.vk.oculus.CHeadsetFeed/1.0");
