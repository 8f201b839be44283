// The reducer's companion library (the makers ship "sad" beside their
// reducer): the reducer needs it loaded beside itself, found through its own
// folder, so the two files always travel together.
#include "IPelluxReducer.h"

extern "C" __attribute__((visibility("default"))) int PelluxCompanionVersion() { return pellux::kCompanionVersion; }
