// The plug-in DualClipWriter: the factories of the stereo video writer and
// of the video converter.
#include "StereoVideoWriterFactory.h"
#include "VideoConverter.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(stereovideowriter::CStereoVideoWriterFactory,
                    "com.velquor.general.stereovideowriter.CStereoVideoWriterFactory/1.2");
QVL_REGISTER_EXPORT(vk::CVideoConverterFactory, "com.velquor.vk.CVideoConverterFactory/1.0");
