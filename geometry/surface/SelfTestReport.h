// Where the self-test writes its report: a setting of the library, fixed when it is
// built (SURFACE_SELFTEST_REPORT). A relative name is taken in the log folder
// ($QVL_LOG_DIR, else FacetDesk in the user's cache folder), never in the current
// directory nor beside the library.
#pragma once

#include <string>

std::string selfTestReportPath();
