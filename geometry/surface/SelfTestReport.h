// Where the self-test writes its report: a setting of the library, fixed when it is
// built (SURFACE_SELFTEST_REPORT). A relative name is taken in the library's own
// folder, never in the current directory.
#pragma once

#include <string>

std::string selfTestReportPath();
