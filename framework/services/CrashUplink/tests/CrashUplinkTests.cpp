// The crash-report service: its queue and installation over a recording
// reporter, and a real crash of a helper program with the real reporter.
#include "CrashDumpServer.h"
#include "FakeCrashReporter.h"
#include "ScratchFolder.h"
#include "ShellAndFiles.h"

#include <CrashReporter/CrashReporter.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. Passing it to posix_spawn hands the helper this
// process's environment, including the UBSAN_OPTIONS set just before.
extern char** environ;

using qvl::Ref;

namespace {

// Gives each test a new server over a cleared fake reporter. The fake's record is a single object
// for the whole process, so without the reset the counts and forced results of one test would leak
// into the next.
class CrashDumpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before the server is made, so that whatever its constructor asked of the reporter
        // would show in the counts.
        fake::State() = fake::Reporter();
        server = new CCrashDumpServer();
    }
    // Runs Install() with standard output captured: the text printed is returned and the status
    // goes to *result. The tests need both, since a refused installation shows in the text and not
    // in the status.
    std::string CapturedInstall(int* result)
    {
        ::testing::internal::CaptureStdout();
        *result = server->Install();
        return ::testing::internal::GetCapturedStdout();
    }
    Ref<CCrashDumpServer> server;
};

TEST_F(CrashDumpServerTest, QueuedFilesReachReporterOnInstall)
{
    EXPECT_EQ(server->AddFile("/a/config.xml", "Config file"), 0);
    EXPECT_EQ(server->AddFile("/b/log.txt", "Log File"), 0);
    fake::State().addResult = -1;  // a queued file is added whatever the reporter thinks
    EXPECT_EQ(server->AddFile("/c/settings.xml", "Config File"), 0);
    // Nothing may reach the reporter before Install(); the three files above wait in the server's
    // queue.
    EXPECT_TRUE(fake::State().added.empty());
    EXPECT_EQ(fake::State().installs, 0);

    // A value that Install() is not expected to return, so the 0 checked below must have come from
    // the call.
    int result = -99;
    EXPECT_EQ(CapturedInstall(&result), "");
    EXPECT_EQ(result, 0);
    const fake::Reporter& r = fake::State();
    EXPECT_EQ(r.installs, 1);
    EXPECT_EQ(r.size, sizeof(CrashReporterInstallInfo));
    EXPECT_EQ(r.appName, "Velquor VK Platform");
    EXPECT_EQ(r.appVersion, "1.0.0");
    EXPECT_EQ(r.flags, 0xE51FFFu);
    EXPECT_EQ(r.priorities[0], 1);
    EXPECT_EQ(r.priorities[1], -1);
    EXPECT_EQ(r.priorities[2], -1);
    EXPECT_EQ(r.url, "") << "no endpoint is built in";
    // Fatal on a mismatch, because the loop below indexes three entries. Comparing by index also
    // pins the order: files arrive as they were queued.
    ASSERT_EQ(r.added.size(), 3u);
    const char* paths[] = {"/a/config.xml", "/b/log.txt", "/c/settings.xml"};
    const char* descriptions[] = {"Config file", "Log File", "Config File"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.added[i].path, paths[i]);
        EXPECT_EQ(r.added[i].description, descriptions[i]);
        // The service passes a null destination name, leaving the name in the report to the
        // reporter.
        EXPECT_FALSE(r.added[i].hasDestName);
        EXPECT_EQ(r.added[i].flags, 7u);
    }
}

// Once installed, AddFile() calls the reporter directly, so its verdict now reaches the caller,
// unlike that of a queued file.
TEST_F(CrashDumpServerTest, FilesAfterInstallGoAtOnce)
{
    int result = -1;
    CapturedInstall(&result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(server->AddFile("/x.log", "Log File"), 0);
    EXPECT_EQ(fake::State().added.size(), 1u);
    // The reporter's 3 comes back as -1: the caller learns of the failure but not the reporter's
    // own code.
    fake::State().addResult = 3;
    EXPECT_EQ(server->AddFile("/y.log", "Log File"), -1);
    // The fake records a file before it returns addResult, so the refused one counts too; this
    // shows that the reporter was really asked.
    EXPECT_EQ(fake::State().added.size(), 2u);
    // A null path or description is turned down with -7 before the reporter is called; the count
    // of added files is still 2 at the end of the test.
    EXPECT_EQ(server->AddFile(nullptr, "Log File"), -7);
    EXPECT_EQ(server->AddFile("/z.log", nullptr), -7);

    // A second installation changes nothing.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(server->Install(), -7);
    const std::string diagnostic = ::testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the start, so this is a "begins with" test that does
    // not search the rest.
    EXPECT_EQ(diagnostic.rfind("QVL_CHECK_PRECOND: [CCrashDumpServer:", 0), 0u) << diagnostic;
    EXPECT_NE(diagnostic.find("CrashDumpServer"), std::string::npos) << diagnostic;
    EXPECT_EQ(fake::State().installs, 1);
    EXPECT_EQ(fake::State().added.size(), 2u);
}

// A reporter that refuses to install costs only a message: its last error text is printed,
// Install() still returns 0 and the queued file is still handed over.
TEST_F(CrashDumpServerTest, RefusedInstallationIsReportedAndStopsNothing)
{
    fake::State().installResult = 1;
    EXPECT_EQ(server->AddFile("/a.xml", "Config File"), 0);
    int result = -1;
    EXPECT_EQ(CapturedInstall(&result), "reporter says no");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fake::State().added.size(), 1u);
    // Later files also go straight to the reporter after a refusal; the -1 below can only come
    // from its answer.
    fake::State().addResult = 1;
    EXPECT_EQ(server->AddFile("/b.xml", "Config File"), -1);
}

TEST_F(CrashDumpServerTest, ReservedSlotsAndInterfaces)
{
    EXPECT_EQ(server->Reserved1(), -2);
    EXPECT_EQ(server->Reserved2(), -2);
    void* out = nullptr;
    for (const char* id : {"com.velquor.general.qvl.ICrashDumpServer/1.0", "com.velquor.general.qvl.IObject/1.0",
                           "com.velquor.general.qvl.IObjectBase/1.0"}) {
        EXPECT_EQ(server->QueryInterface(id, &out), 0) << id;
        // Gives back the reference that the successful query handed out, so the server's count is
        // level again before the next id.
        static_cast<qvl::IObjectBase*>(out)->Release();
    }
    EXPECT_EQ(server->QueryInterface("com.velquor.general.qvl.IString/1.0", &out), -3);
}

using qvltest::ReadFile;
using qvltest::Shell;

// Names in a folder without "." and "..". They are sorted because readdir promises no order, which
// lets callers compare whole lists. A folder that cannot be opened gives an empty list, which then
// fails the caller's comparison.
std::vector<std::string> List(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A helper program installs the service with the real reporter, adds two
// files and dies of SIGSEGV: a complete report must be left behind.
TEST(CrashUplinkCrash, HelperLeavesCompleteReport)
{
    // Must be set by whoever runs the test. The assertion stops the test before a null pointer is
    // made into a std::string.
    const char* bin = std::getenv("QVL_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string helper = std::string(bin) + "/../tests/CrashUplinkCrashHelper";
    const std::string plugin = std::string(bin) + "/plugins/CrashUplink.qvllib";
    // "raise" sends the signal by a call, while "fault" stores into a protected page, so the
    // handler is tried with both origins of SIGSEGV.
    for (const char* mode : {"raise", "fault"}) {
        // A folder for each mode, since the check for exactly one report below would fail on one
        // left by the other mode.
        const qvltest::ScratchFolder scratch(std::string("crashuplink-") + mode);
        const std::string dir = scratch.String();
        std::system(("mkdir -p '" + dir + "/reports'").c_str());
        const std::string config = dir + "/config.xml";
        // The space, ampersand and double quotes are deliberate: the name must survive both as a
        // file name in the report and as an escaped XML attribute.
        const std::string log = dir + "/facetdesk & \"log\".txt";
        // The temporary stream closes at the end of the statement, so the contents are on disk
        // before the helper starts.
        std::ofstream(config) << "<config version=\"1.0\" />\n";
        std::ofstream(log) << "line one\nline two\n";
        const std::string reports = dir + "/reports";
        // The order is the helper's own: plug-in, report folder, the file added before Install(),
        // the file added after it, and the mode. The strings must outlive the spawn, as the array
        // only points at them.
        char* argv[] = {const_cast<char*>(helper.c_str()),
                        const_cast<char*>(plugin.c_str()),
                        const_cast<char*>(reports.c_str()),
                        const_cast<char*>(config.c_str()),
                        const_cast<char*>(log.c_str()),
                        const_cast<char*>(mode),
                        nullptr};
        // The null write must really happen: an undefined-behaviour check
        // that halts first would leave no signal to report.
        ::setenv("UBSAN_OPTIONS", "halt_on_error=0", 1);
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, helper.c_str(), nullptr, nullptr, argv, environ), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's own handler, which had the signal before, ends it.
        EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0) << mode;
#else
        // An ordinary exit means that the helper did not die as planned, and its code names the
        // step: 3 for loading the plug-in, 5 for the configuration, 6 for installing or adding
        // files, 7 for surviving the crash.
        ASSERT_TRUE(WIFSIGNALED(status)) << mode << ": exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGSEGV) << mode;
#endif

        const std::vector<std::string> made = List(reports);
        // Fatal, because made[0] is used from here on.
        ASSERT_EQ(made.size(), 1u) << mode << ": one complete report, no partial one";
        EXPECT_EQ(made[0].rfind("crash-", 0), 0u) << made[0];
        const std::string report = reports + "/" + made[0];
        // The whole listing is compared, so a leftover temporary file fails the test as surely as
        // a missing one.
        EXPECT_EQ(List(report), (std::vector<std::string>{"backtrace.txt", "crashinfo.xml", "files"}));
        EXPECT_EQ(List(report + "/files"), (std::vector<std::string>{"config.xml", "facetdesk & \"log\".txt"}));
        EXPECT_EQ(ReadFile(report + "/files/config.xml"), ReadFile(config));
        EXPECT_EQ(ReadFile(report + "/files/facetdesk & \"log\".txt"), ReadFile(log));

        const std::string backtrace = ReadFile(report + "/backtrace.txt");
        EXPECT_EQ(backtrace.rfind("SIGSEGV (11)", 0), 0u) << backtrace;
        EXPECT_NE(backtrace.find("CrashUplinkCrashHelper"), std::string::npos) << backtrace;
        // Counts line ends: the signal line alone is not enough, at least three more lines must
        // follow.
        EXPECT_GE(std::count(backtrace.begin(), backtrace.end(), '\n'), 4) << backtrace;

        // The information record, read by python's XML parser.
        const std::string script =
            "import sys, xml.etree.ElementTree as E\n"
            "r = E.parse(sys.argv[1]).getroot()\n"
            "print(r.find('application').get('name'), r.find('crash').get('name'), sep='|')\n"
            "for f in r.iter('file'): print(f.get('name'), f.get('description'), f.get('present'), f.get('source'), "
            "sep='|')\n";
        std::ofstream(dir + "/read_info.py") << script;
        int rc = -1;
        const std::string info = Shell("python3 '" + dir + "/read_info.py' '" + report + "/crashinfo.xml'", &rc);
        EXPECT_EQ(rc, 0);
        // One line for the crash, then one for each file in the order added, so the file queued
        // before Install() comes before the one added after it. The source is the original path,
        // not that of the copy.
        EXPECT_EQ(info,
                  "Velquor VK Platform|SIGSEGV\n"
                  "config.xml|Config File|true|" +
                      config +
                      "\n"
                      "facetdesk & \"log\".txt|Log File|true|" +
                      log + "\n");
    }
}

}  // namespace
