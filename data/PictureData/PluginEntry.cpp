// The plug-in's export table.
#include "BasicImageFactory.h"
#include "BasicRAWImageFactory.h"
#include "BasicRAWStereoImageFactory.h"
#include "BasicStereoImageFactory.h"
#include "Bit16ImageSaver.h"
#include "ImageLoader.h"
#include "ImageSaver.h"
#include "StereoImage16BitSaver.h"
#include "StereoImageLoader.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(vk::CImageLoader, "com.velquor.vk.CImageLoader/1.0");
QVL_REGISTER_EXPORT(vk::CImageSaver, "com.velquor.vk.CImageSaver/1.0");
QVL_REGISTER_EXPORT(vk::C16bitImageSaver, "com.velquor.vk.C16bitImageSaver/1.0");
QVL_REGISTER_EXPORT(vk::CStereoImageLoader, "com.velquor.vk.CStereoImageLoader/1.0");
QVL_REGISTER_EXPORT(vk::CStereoImage16BitSaver, "com.velquor.vk.CStereoImage16BitSaver/1.0");
QVL_REGISTER_EXPORT(vk::CBasicImageFactory, "com.velquor.vk.CBasicImageFactory/1.0");
QVL_REGISTER_EXPORT(vk::CBasicRAWImageFactory, "com.velquor.vk.CBasicRAWImageFactory/1.0");
QVL_REGISTER_EXPORT(vk::CBasicStereoImageFactory, "com.velquor.vk.CBasicStereoImageFactory/1.0");
QVL_REGISTER_EXPORT(vk::CBasicRAWStereoImageFactory, "com.velquor.vk.CBasicRAWStereoImageFactory/1.0");
