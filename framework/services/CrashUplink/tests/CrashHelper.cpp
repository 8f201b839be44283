// Loads CrashUplink as the application does, adds two files and dies of
// SIGSEGV, so that a test can look at the report left behind.
//
//   CrashUplinkCrashHelper PLUGIN REPORT_FOLDER FILE1 FILE2 raise|fault
#include "ServiceTestDoubles.h"

#include <qvl/interfaces/ICrashDumpServer.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>

namespace {

__attribute__((noinline)) void Crash(bool fault)
{
    if (!fault) {
        ::raise(SIGSEGV);
        return;
    }
    // A page that may not be touched: the store faults in the hardware,
    // with no sanitizer check of its own in between (a null store would be
    // reported, and its signal handlers reinstalled, by UBSan first).
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    volatile int* forbidden = static_cast<volatile int*>(page);
    *forbidden = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    auto getExport = reinterpret_cast<int (*)(const char*, qvl::IObject**)>(dlsym(library, "GetExport"));
    qvl::Ref<qvl::IObject> object;
    if (getExport == nullptr || getExport("com.velquor.general.qvl.CCrashDumpServer/1.0", object.OutParam()) != 0)
        return 4;
    qvl::Ref<qvl::ICrashDumpServer> server = qvl::QueryRef<qvl::ICrashDumpServer>(object.Get());
    qvl::Ref<qvl::IConfigurable> configurable = qvl::QueryRef<qvl::IConfigurable>(object.Get());
    qvl::Ref<svctest::CTestConfig> config(
        new svctest::CTestConfig(std::map<std::string, std::string>{{"ReportFolder", argv[2]}}));
    if (!server || !configurable || configurable->SetConfig(config.Get()) != 0)
        return 5;
    // One file before the installation (it waits in the queue), one after.
    if (server->AddFile(argv[3], "Config File") != 0 || server->Install() != 0 ||
        server->AddFile(argv[4], "Log File") != 0)
        return 6;
    Crash(std::strcmp(argv[5], "fault") == 0);
    return 7;
}
