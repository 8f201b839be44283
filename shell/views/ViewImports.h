// The imports that views use and the host they ask for views, layers and the
// tabs area, held by the shell core (the application host hands them over),
// and the log stream that names its own scope. Every line ShellFrame logs
// carries the host's identifier as its source.
#pragma once

#include "core/ShellHost.h"
#include "core/ShellImports.h"
#include "core/ShellLog.h"

namespace viewimports {

using shellcore::AppConfig;
using shellcore::NewCollection;
using shellcore::NewSimpleMap;
using shellcore::Serializers;
using shellcore::Strings;
using shellcore::Variants;

}  // namespace viewimports

// A log line of the given level with an explicit scope.
#define SHELL_VIEW_LOG(level, scope) SHELL_SCOPE_LOG(level, scope)
