// The plug-in ReelOutHost: the factory of movie exporters.
#include "ReelOutFactory.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(reelout::ReelOutFactoryImpl, "com.velquor.general.reelout.ReelOutFactoryImpl/2.0");
