/*
 * Places the self-test report in the library's log folder under its build-time name.
 */
#include "SelfTestReport.h"

#include <qvl/utils/Utilities.h>

#ifndef SURFACE_SELFTEST_REPORT
#define SURFACE_SELFTEST_REPORT "surface_selftest.txt"
#endif

std::string selfTestReportPath() { return Utilities::GetLogFilePath(SURFACE_SELFTEST_REPORT); }
