// The plug-in DualClipWriter: the stereo video writer's factory.
#include "StereoVideoWriterFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(stereovideowriter::CStereoVideoWriterFactory,
                    "com.velquor.general.stereovideowriter.CStereoVideoWriterFactory/1.2");
