// The plug-in's export table: the factories of the analysis's working objects.
#include "MetricCalculatorFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(inclusionscan::CPolyhedronMetricCalculatorFactory,
                    inclusionscan::CPolyhedronMetricCalculatorFactory::kClassId);

#include "RoughModelFactories.h"

QVL_REGISTER_EXPORT(inclusionscan::CXrayRoughModelerParamsFactory,
                    inclusionscan::CXrayRoughModelerParamsFactory::kClassId);
QVL_REGISTER_EXPORT(inclusionscan::CXrayRoughModelCalculatorFactory,
                    inclusionscan::CXrayRoughModelCalculatorFactory::kClassId);

#include "StoneModelerFactory.h"

QVL_REGISTER_EXPORT(inclusionscan::CXRayStoneModelerFactory, inclusionscan::CXRayStoneModelerFactory::kClassId);

#include "RegistratorFactories.h"

QVL_REGISTER_EXPORT(inclusionscan::CXRayScanRegistratorFactory, inclusionscan::CXRayScanRegistratorFactory::kClassId);
QVL_REGISTER_EXPORT(inclusionscan::CRecognitionVoxelRegistratorParamsFactory,
                    inclusionscan::CRecognitionVoxelRegistratorParamsFactory::kClassId);

#include "WindowProcessorFactory.h"

QVL_REGISTER_EXPORT(inclusionscan::CWindowProcessorFactory, inclusionscan::CWindowProcessorFactory::kClassId);
