// The plug-in's export table: the factories of the analysis's working objects,
// registered in the order of the manifest.
#include "MetricCalculatorFactory.h"
#include "RegistratorFactories.h"
#include "RoughModelFactories.h"
#include "StoneModelerFactory.h"
#include "WindowProcessorFactory.h"

#include <qvl/PlugDLL.h>

// Each entry pairs a factory type with the kClassId that the same type declares, so both arguments
// must name the same class, or the entry would carry another factory's id.
QVL_REGISTER_EXPORT(inclusionscan::CXRayScanRegistratorFactory, inclusionscan::CXRayScanRegistratorFactory::kClassId);
QVL_REGISTER_EXPORT(inclusionscan::CXRayStoneModelerFactory, inclusionscan::CXRayStoneModelerFactory::kClassId);
QVL_REGISTER_EXPORT(inclusionscan::CPolyhedronMetricCalculatorFactory,
                    inclusionscan::CPolyhedronMetricCalculatorFactory::kClassId);
QVL_REGISTER_EXPORT(inclusionscan::CRecognitionVoxelRegistratorParamsFactory,
                    inclusionscan::CRecognitionVoxelRegistratorParamsFactory::kClassId);
QVL_REGISTER_EXPORT(inclusionscan::CXrayRoughModelerParamsFactory,
                    inclusionscan::CXrayRoughModelerParamsFactory::kClassId);
QVL_REGISTER_EXPORT(inclusionscan::CXrayRoughModelCalculatorFactory,
                    inclusionscan::CXrayRoughModelCalculatorFactory::kClassId);
// A further factory needs its header among the includes above and an entry of its own, placed
// where the manifest lists it, since the entries follow that order.
QVL_REGISTER_EXPORT(inclusionscan::CWindowProcessorFactory, inclusionscan::CWindowProcessorFactory::kClassId);
