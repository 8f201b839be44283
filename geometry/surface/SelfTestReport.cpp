#include "SelfTestReport.h"

#include <dlfcn.h>

#ifndef SURFACE_SELFTEST_REPORT
#define SURFACE_SELFTEST_REPORT "surface_selftest.txt"
#endif

std::string selfTestReportPath()
{
    const std::string name = SURFACE_SELFTEST_REPORT;
    if (!name.empty() && name[0] == '/')
        return name;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&selfTestReportPath), &info) || !info.dli_fname)
        return std::string();
    const std::string library = info.dli_fname;
    const std::size_t slash = library.rfind('/');
    if (slash == std::string::npos)
        return std::string();  // no folder known: write nothing
    return library.substr(0, slash + 1) + name;
}
