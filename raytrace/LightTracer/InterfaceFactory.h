// CInterfaceFactory: creates the scenes and renderers of the library, each handed out
// with the count 0 so that the caller's first AddRef owns it.
#pragma once

#include "LightTracerApi.h"

IImmersionInterfaceFactory* CreateInterfaceFactory();
