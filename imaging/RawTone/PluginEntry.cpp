// The plug-in's export table: one factory per converter.
#include "ConverterFactories.h"

#include <qvl/PlugDLL.h>

// Each string is the id its converter is registered under, so its exact spelling matters: a
// changed letter would hide the converter from callers using the existing id.
QVL_REGISTER_EXPORT(rawtone::CLinearFactory, "com.velquor.vk.LinearRawConverterAlgorithm/1.0");
QVL_REGISTER_EXPORT(rawtone::CSrgbFactory, "com.velquor.vk.SrgbRawConverterAlgorithm/1.0");
QVL_REGISTER_EXPORT(rawtone::CGammaFactory, "com.velquor.vk.GammaRawConverterAlgorithm/1.0");
QVL_REGISTER_EXPORT(rawtone::CGammaContrastFactory, "com.velquor.vk.GammaConstrastRawConverterAlgorithm/1.0");
QVL_REGISTER_EXPORT(rawtone::CGammaCurvesFactory, "com.velquor.vk.GammaCurvesRawConverterAlgorithm/1.0");
