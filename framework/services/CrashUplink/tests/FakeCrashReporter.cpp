/*
 * Defines the reporter's C functions so that they record their arguments in one shared
 * fake::Reporter and return results that a test has set beforehand.
 */
#include "FakeCrashReporter.h"

#include <CrashReporter/CrashReporter.h>

#include <cstdio>

namespace fake {
Reporter& State()
{
    // Made at the first call and shared by the C functions and the tests; a test resets it by
    // assignment.
    static Reporter state;
    return state;
}
}  // namespace fake

extern "C" {

int CrashReporterInstall(const CrashReporterInstallInfo* info)
{
    fake::Reporter& s = fake::State();
    ++s.installs;
    s.size = info->size;
    s.flags = info->flags;
    // A null string is recorded as empty, as std::string cannot be assigned from null.
    s.appName = info->appName != nullptr ? info->appName : "";
    s.appVersion = info->appVersion != nullptr ? info->appVersion : "";
    s.url = info->uploadUrl != nullptr ? info->uploadUrl : "";
    for (int i = 0; i < 3; ++i)
        s.priorities[i] = info->priorities[i];
    return s.installResult;
}

int CrashReporterGetLastError(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "reporter says no");
    return 0;
}

int CrashReporterAddFile(const char* path, const char* destName, const char* description, uint32_t flags)
{
    fake::State().added.push_back({path, destName != nullptr, description, flags});
    return fake::State().addResult;
}

}  // extern "C"
