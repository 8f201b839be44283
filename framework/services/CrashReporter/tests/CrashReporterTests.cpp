// The crash reporter's installation and its upload, against a local HTTPS
// server (python3's ssl) with a certificate made for this run.
#include <CrashReporter/CrashReporter.h>

#include "ScratchFolder.h"
#include "ShellAndFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

using qvltest::Env;
using qvltest::Exists;
using qvltest::ReadFile;

// The reporter keeps one last error, so read it right after the call that failed.
std::string LastError()
{
    char buffer[256] = {};
    CrashReporterGetLastError(buffer, sizeof buffer);
    return buffer;
}

// A report folder as the signal handler leaves it.
void MakeReport(const std::string& folder, const std::string& attachment)
{
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/files").c_str(), 0700);
    // The temporary stream closes at the end of the statement, so the content is on disk before an
    // upload reads it.
    std::ofstream(folder + "/crashinfo.xml") << "<crashreport version=\"1\" />\n";
    std::ofstream(folder + "/backtrace.txt") << "SIGSEGV (11) at address 0x0\nframe one\n";
    std::ofstream(folder + "/files/config.xml") << attachment;
}

// The tests of this suite share one server process and one scratch folder. Recorded requests pile
// up across tests, so each test takes RequestCount first and compares against that, and each uses
// report names of its own.
class UploadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_scratch = std::make_unique<qvltest::ScratchFolder>("crashreporter-upload");
        s_dir = s_scratch->String();
        std::system(("mkdir -p '" + s_dir + "/server'").c_str());
        const std::string openssl =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            s_dir + "/key.pem' -out '" + s_dir + "/cert.pem' >/dev/null 2>&1";
        ASSERT_EQ(std::system(openssl.c_str()), 0);
        // QVL_TEST_DATA has to name the folder that holds the server script.
        const std::string script = Env("QVL_TEST_DATA") + "/https_server.py";
        const std::string cert = s_dir + "/cert.pem";
        const std::string key = s_dir + "/key.pem";
        const std::string out = s_dir + "/server";
        // posix_spawnp wants non-const pointers, hence the casts. The array borrows from the
        // strings above, which must live until the call returns.
        char* argv[] = {const_cast<char*>("python3"),    const_cast<char*>(script.c_str()),
                        const_cast<char*>(cert.c_str()), const_cast<char*>(key.c_str()),
                        const_cast<char*>(out.c_str()),  nullptr};
        ASSERT_EQ(::posix_spawnp(&s_server, "python3", nullptr, nullptr, argv, environ), 0);
        // The server names its port once it listens, however long a loaded
        // machine takes to start it; one that ends first never will.
        int status = 0;
        while (!Exists(out + "/port")) {
            // WNOHANG only asks whether the server has ended, so the loop goes on polling for the
            // port file while it runs.
            if (::waitpid(s_server, &status, WNOHANG) == s_server) {
                // The process has been reaped here, so its id must not be used again.
                // TearDownTestSuite tests for a positive id, which also matters because kill with
                // -1 would signal every process it may reach.
                s_server = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(Exists(out + "/port")) << "the HTTPS server ended with status " << status;
        s_url = "https://127.0.0.1:" + ReadFile(out + "/port") + "/index.php/crashReport/uploadExternal";
    }
    static void TearDownTestSuite()
    {
        if (s_server > 0) {
            ::kill(s_server, SIGTERM);
            ::waitpid(s_server, nullptr, 0);
        }
        // Comes after the server has ended, since the server writes into this folder.
        s_scratch.reset();
    }
    static std::string Request(int n) { return ReadFile(s_dir + "/server/request-" + std::to_string(n) + ".bin"); }
    static int RequestCount()
    {
        // Requests are numbered from 1 without gaps. With request-1.bin and request-2.bin present
        // the loop stops at the missing third and returns 2.
        int n = 0;
        while (Exists(s_dir + "/server/request-" + std::to_string(n + 1) + ".bin"))
            ++n;
        return n;
    }

    static std::unique_ptr<qvltest::ScratchFolder> s_scratch;
    static std::string s_dir;
    static std::string s_url;
    // 0 until the server is started, -1 once it has ended by itself.
    static pid_t s_server;
};
std::unique_ptr<qvltest::ScratchFolder> UploadTest::s_scratch;
std::string UploadTest::s_dir;
std::string UploadTest::s_url;
pid_t UploadTest::s_server = 0;

TEST_F(UploadTest, UploadsOverCheckedHttps)
{
    const std::string report = s_dir + "/crash-20260101-000000-1";
    MakeReport(report, "<config version=\"1.0\" />");
    const int before = RequestCount();
    ASSERT_EQ(CrashReporterUploadReport(report.c_str(), s_url.c_str(), (s_dir + "/cert.pem").c_str()), 0)
        << LastError();
    ASSERT_EQ(RequestCount(), before + 1);
    const std::string request = Request(before + 1);
    // The recorded file begins with the request path on a line of its own.
    EXPECT_EQ(request.rfind("/index.php/crashReport/uploadExternal\n", 0), 0u);
    // One sample from each piece of the report: the folder's name, the backtrace, the information
    // record, and the attachment's name and content.
    for (const char* part : {"crash-20260101-000000-1", "frame one", "<crashreport version=\"1\" />",
                             "filename=\"config.xml\"", "<config version=\"1.0\" />"})
        EXPECT_NE(request.find(part), std::string::npos) << part;
    // The marker is what keeps SendQueued from sending this report again.
    EXPECT_TRUE(Exists(report + "/uploaded"));
}

TEST_F(UploadTest, RefusesWhatIsNotSafe)
{
    const std::string report = s_dir + "/crash-20260101-000000-2";
    MakeReport(report, "x");
    const int before = RequestCount();
    // A certificate that nothing vouches for.
    EXPECT_EQ(CrashReporterUploadReport(report.c_str(), s_url.c_str(), nullptr), -1);
    EXPECT_NE(LastError().find("Upload failed"), std::string::npos) << LastError();
    // Plain HTTP, even to the same place, is never used.
    std::string plain = s_url;
    // Replaces the five characters of "https" by "http"; host, port and path stay the same, so the
    // scheme alone decides the refusal.
    plain.replace(0, 5, "http");
    EXPECT_EQ(CrashReporterUploadReport(report.c_str(), plain.c_str(), (s_dir + "/cert.pem").c_str()), -1);
    EXPECT_NE(LastError().find("only over HTTPS"), std::string::npos) << LastError();
    EXPECT_EQ(CrashReporterUploadReport(report.c_str(), "", nullptr), -1);
    // Not a report folder.
    EXPECT_EQ(CrashReporterUploadReport(s_dir.c_str(), s_url.c_str(), (s_dir + "/cert.pem").c_str()), -1);
    // None of the attempts above may have left a request at the server, not even the one that
    // failed on the certificate.
    EXPECT_EQ(RequestCount(), before);
    // A failed upload must leave the report unmarked, or it would not be tried again from the
    // queue.
    EXPECT_FALSE(Exists(report + "/uploaded"));
}

TEST_F(UploadTest, InstallationAndQueuedReports)
{
    const std::string folder = s_dir + "/reports";
    ::mkdir(folder.c_str(), 0700);
    MakeReport(folder + "/crash-20260101-000000-3", "first");
    MakeReport(folder + "/crash-20260101-000000-4", "second");
    MakeReport(folder + "/crash-20260101-000000-5", "sent before");
    // Marks the third report as already sent, so the queue below holds two.
    std::ofstream(folder + "/crash-20260101-000000-5/uploaded") << "\n";

    CrashReporterInstallInfo info = {};
    // A structure size other than the library's own must be refused; the error text then names the
    // expected one.
    info.size = sizeof info - 8;
    EXPECT_NE(CrashReporterInstall(&info), 0);
    EXPECT_NE(LastError().find("expected"), std::string::npos) << LastError();
    EXPECT_NE(CrashReporterInstall(nullptr), 0);
    EXPECT_NE(CrashReporterAddFile("/etc/hostname", nullptr, "x", 7), 0) << "not installed yet";

    info.size = sizeof info;
    info.appName = "Test";
    info.appVersion = "1.0.0";
    info.uploadUrl = s_url.c_str();
    const std::string ca = s_dir + "/cert.pem";
    info.uploadCaFile = ca.c_str();
    info.priorities[CRASHREPORTER_HTTP] = 1;
    info.priorities[CRASHREPORTER_SMTP] = -1;
    info.priorities[CRASHREPORTER_MAPI] = -1;
    // Clearing 0x40000 turns 0xE51FFF into 0xE11FFF. With that bit left in, an upload at
    // installation could take the reports that are counted below.
    info.flags = 0xE51FFF & ~CRASHREPORTER_SEND_QUEUED_REPORTS;  // sent below, not in the background
    info.reportFolder = folder.c_str();
    ASSERT_EQ(CrashReporterInstall(&info), 0) << LastError();
    EXPECT_EQ(std::string(CrashReporterGetReportFolder()), folder);
    EXPECT_NE(CrashReporterInstall(&info), 0);
    EXPECT_EQ(LastError(), "The crash reporter is already installed");
    // 7 is copy, allow missing and allow delete together, so a path that does not exist yet is
    // accepted. The next call passes 1, without allow missing, and must be refused.
    EXPECT_EQ(CrashReporterAddFile("/nonexistent/later.log", nullptr, "Log File", 7), 0);
    EXPECT_NE(CrashReporterAddFile("/nonexistent/later.log", nullptr, "Log File", 1), 0);

    const int before = RequestCount();
    EXPECT_EQ(CrashReporterSendQueuedReports(), 2);
    EXPECT_EQ(RequestCount(), before + 2);
    // Relies on the queue being sent in order of folder name, -3 before -4.
    EXPECT_NE(Request(before + 1).find("first"), std::string::npos);
    EXPECT_NE(Request(before + 2).find("second"), std::string::npos);
    EXPECT_EQ(CrashReporterSendQueuedReports(), 0) << "each report goes once";
    // Needed before the installation below, because a second one is refused while the first is
    // active.
    EXPECT_EQ(CrashReporterUninstall(), 0);

    // An endpoint that is not https is not used at all.
    info.uploadUrl = "http://127.0.0.1:1/index.php/crashReport/uploadExternal";
    // The http URL does not prevent the installation: crashes are still recorded locally, and only
    // sending reports that there is no endpoint.
    ASSERT_EQ(CrashReporterInstall(&info), 0);
    EXPECT_EQ(CrashReporterSendQueuedReports(), -1);
    EXPECT_EQ(CrashReporterUninstall(), 0);
}

// At a crash the report takes a copy of each attached regular file; an
// attached FIFO or device is left out instead of holding up the dying
// process (a FIFO) or filling the report folder without end (a device).
TEST(CrashReport, CopiesOnlyRegularFilesAtTheCrash)
{
    const qvltest::ScratchFolder scratch("crashreporter-files");
    const std::string dir = scratch.String();
    const std::string reports = dir + "/reports";
    const std::string config = dir + "/config.xml";
    const std::string fifo = dir + "/fifo.xml";
    std::ofstream(config) << "<config version=\"1.0\" />\n";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The crash has to happen in a child, as the signal ends the process that raises it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashReporterInstallInfo info = {};
        info.size = sizeof info;
        info.appName = "Test";
        info.appVersion = "1.0.0";
        info.priorities[CRASHREPORTER_HTTP] = -1;
        info.priorities[CRASHREPORTER_SMTP] = -1;
        info.priorities[CRASHREPORTER_MAPI] = -1;
        info.flags = CRASHREPORTER_ALL_HANDLERS;
        info.reportFolder = reports.c_str();
        // Exit code 3 means that the installation failed, 4 that the process survived the signal.
        // _exit keeps the child from running the parent's cleanup, which would include the scratch
        // folder.
        if (CrashReporterInstall(&info) != 0)
            ::_exit(3);
        CrashReporterAddFile(config.c_str(), nullptr, "Config File", CRASHREPORTER_FILE_COPY_AT_CRASH);
        CrashReporterAddFile(fifo.c_str(), nullptr, "Config File", CRASHREPORTER_FILE_COPY_AT_CRASH);
        // Reading this device never reaches an end, so copying it without a type check would not
        // stop.
        CrashReporterAddFile("/dev/zero", "zero", "Log File", CRASHREPORTER_FILE_COPY_AT_CRASH);
        ::raise(SIGSEGV);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own handler, which had the signal before, ends it.
    ASSERT_TRUE(WIFSIGNALED(status) || (WEXITSTATUS(status) != 3 && WEXITSTATUS(status) != 4))
        << "exit code " << WEXITSTATUS(status);
#else
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    // After the report is written the process must still die of the original signal, so that its
    // parent sees the true cause.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
#endif

    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(reports))
        found.push_back(entry.path().filename().string());
    // The iterator also lists hidden entries, so a partial folder left behind would show up here.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rfind("crash-", 0), 0u) << found[0];
    const std::string files = reports + "/" + found[0] + "/files";
    std::vector<std::string> copied;
    for (const auto& entry : std::filesystem::directory_iterator(files))
        copied.push_back(entry.path().filename().string());
    // Neither the FIFO nor the device may leave even an empty file.
    EXPECT_EQ(copied, std::vector<std::string>{"config.xml"});
    EXPECT_EQ(ReadFile(files + "/config.xml"), "<config version=\"1.0\" />\n");
}

}  // namespace
