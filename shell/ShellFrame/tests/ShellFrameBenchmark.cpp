// Start-up of the real program to its first painted main window, the same
// program reading a project of many large pictures (with the memory it then
// holds) and opening or refusing long command lines, and the latency of a worker thread's notification to the GUI
// thread beside a Qt queued call in the same run.
#include "ExecTiming.h"
#include "Installation.h"
#include "NativeQVLFilter.h"
#include "QVLMessageFilter.h"
#include "ThreadMessagePump.h"

#include <qvl/helpers/Connect.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// An installation of the program with every built plug-in and the driver.
struct Installation : qvltest::Installation {
    // Inside the build folder (a temporary folder may not allow running
    // programs), with the wiring file that chooses between the plug-ins.
    Installation() : qvltest::Installation(QVL_BENCHMARK_INSTALL_DIR, BinDir("build/bin"))
    {
        fs::create_directories(Root() / "config");
        AddLibrary("FacetDesk.qvlconfig.xml");
        AddAllPlugins();
        AddFixture(QVL_FIXTURE_DIR, "ShellTestDriver");
    }
};

fs::path Install()
{
    static const Installation install;
    return install.Root();
}

void BM_ExecToFirstPaintedMainWindow(benchmark::State& state)
{
    const fs::path root = Install();
    const std::string command = "cd '" + root.string() + "' && env " + Installation::FoldersBelow(root.string()) +
                                " SHELL_TEST_SCENARIO=paint-time timeout 30 ./FacetDesk 2>&1";
    exectiming::Measure(state, command, "REPORT painted");
}
BENCHMARK(BM_ExecToFirstPaintedMainWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The first output line of the command that begins with marker, the command
// run to its end; the seconds to it in *seconds, or -1 when it never came.
std::string LineOf(const std::string& command, const std::string& marker, double* seconds)
{
    const Clock::time_point start = Clock::now();
    *seconds = -1;
    std::string found;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return found;
    char line[8192];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        if (*seconds < 0 && std::string(line).rfind(marker, 0) == 0) {
            *seconds = std::chrono::duration<double>(Clock::now() - start).count();
            found = line;
        }
    }
    ::pclose(pipe);
    return found;
}

std::string RunInside(const fs::path& root, const std::string& env, const std::string& args)
{
    return "cd '" + root.string() + "' && env " + Installation::FoldersBelow(root.string()) + " " + env +
           " timeout 600 ./FacetDesk " + args + " 2>&1";
}

// A project of 60 different pictures of 3000 x 3000 pixels (its file some
// 8 KB) named on the command line, timed to the end of its reading, with the
// most memory the program has held by then (peak_MiB, the driver's own
// account). No picture is shown.
void BM_ProjectOfSixtyLargePicturesIsRead(benchmark::State& state)
{
    const fs::path root = Install();
    const fs::path folder = root / "many-pictures";
    if (!fs::exists(folder / "many.qvlprj")) {
        const std::string make =
            "python3 '" QVL_BENCHMARK_SCRIPTS_DIR "/make_picture_project.py' '" + folder.string() + "' 60 60 3000 3000";
        if (std::system(make.c_str()) != 0) {
            state.SkipWithError("the pictures could not be made");
            return;
        }
    }
    const std::string command = RunInside(root, "SHELL_TEST_SCENARIO=project-pixels SHELL_TEST_WATCHDOG=500",
                                          "'" + (folder / "many.qvlprj").string() + "'");
    double peak = 0;
    for (auto _ : state) {
        double seconds = -1;
        const std::string line = LineOf(command, "REPORT project-pixels read ", &seconds);
        const size_t at = line.find("peak-kib=");
        if (seconds < 0 || at == std::string::npos) {
            state.SkipWithError("the project was not read");
            return;
        }
        peak = std::max(peak, std::atof(line.c_str() + at + 9) / 1024);
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_ProjectOfSixtyLargePicturesIsRead)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Long command lines, each a folder of files named with a wildcard: 200
// pictures of 64 x 64, 10,000 of 8 x 8 and 10,000 empty files named like
// pictures. Timed to the error boxes that end the list (the names left past
// the memory bound, or the damaged files), with the most memory the program
// held by then (peak_MiB) and the seconds from the window's close to the
// end of the process (exit_s).
void BM_LongCommandLineIsOpenedOrRefused(benchmark::State& state)
{
    struct Case {
        const char* folder;
        int files;
        const char* make;  // ImageMagick's arguments before the file pattern; none for empty files
        const char* extension;
    };
    static const Case cases[] = {
        {"cmdline-200", 200, "-size 64x64 gradient:red-blue -duplicate 199 +adjoin", "png"},
        {"cmdline-10000", 10000, "-size 8x8 gradient:red-blue -duplicate 9999 +adjoin", "png"},
        {"cmdline-damaged", 10000, nullptr, "jpg"},
    };
    const Case& c = cases[state.range(0)];
    state.SetLabel(std::to_string(c.files) + (c.make != nullptr ? " pictures" : " damaged files"));
    const fs::path root = Install();
    const fs::path folder = root / c.folder;
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
        if (c.make != nullptr) {
            const std::string make =
                std::string("convert ") + c.make + " '" + folder.string() + "/f%05d." + c.extension + "'";
            if (std::system(make.c_str()) != 0) {
                state.SkipWithError("the pictures could not be made");
                return;
            }
        } else {
            for (int i = 0; i < c.files; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "f%05d.%s", i, c.extension);
                std::ofstream(folder / name).flush();
            }
        }
    }
    const std::string until = c.make != nullptr ? "SHELL_TEST_BOX_ENDS=' on.'" : "SHELL_TEST_BOXES=10";
    const std::string command = RunInside(root, "SHELL_TEST_SCENARIO=error-box SHELL_TEST_WATCHDOG=500 " + until,
                                          "'" + folder.string() + "'/*." + c.extension);
    double peak = 0, exit = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("the program did not start");
            return;
        }
        double told = -1, closing = -1;
        char line[8192];
        while (std::fgets(line, sizeof(line), pipe) != nullptr) {
            const std::string text = line;
            const double now = std::chrono::duration<double>(Clock::now() - start).count();
            if (told < 0 && text.rfind("REPORT errorboxes ", 0) == 0)
                told = now;
            if (text.rfind("REPORT peak-kib ", 0) == 0)
                peak = std::max(peak, std::atof(text.c_str() + 16) / 1024);
            if (closing < 0 && text.rfind("REPORT closing", 0) == 0)
                closing = now;
        }
        ::pclose(pipe);
        const double end = std::chrono::duration<double>(Clock::now() - start).count();
        if (told < 0 || closing < 0) {
            state.SkipWithError("the list was not told");
            return;
        }
        exit = std::max(exit, end - closing);
        state.SetIterationTime(told);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["exit_s"] = exit;
}
BENCHMARK(BM_LongCommandLineIsOpenedOrRefused)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The sample scan on screen, then each of the File menu's dialogs, timed
// from its item to the first paint of the dialog's list of files (the
// driver's own count of milliseconds); the last case has the scan's image
// set shown in another view of the tab, and active, first. Skipped without
// the sample.
void BM_FileDialogOverTheSampleScanListsItsFolder(benchmark::State& state)
{
    static const char* const items[] = {"Open...", "Open to layer...", "Open project...", "Save As...", "Open..."};
    const char* item = items[state.range(0)];
    const bool withSet = state.range(0) == 4;
    state.SetLabel(std::string(item) + (withSet ? " beside the set" : ""));
    if (!fs::exists(QVL_SCAN_SAMPLE)) {
        state.SkipWithError("the sample scan is not built");
        return;
    }
    const fs::path root = Install();
    const fs::path set = fs::path(QVL_SCAN_SAMPLE).parent_path() / "slices" / "scan_MONO_0001.png";
    std::string env =
        "SHELL_TEST_SCENARIO=dialog-time SHELL_TEST_WATCHDOG=120 SHELL_TEST_DIALOG_ITEM='" + std::string(item) + "'";
    if (withSet)
        env += " SHELL_TEST_DIALOG_SET='" + set.string() + "'";
    const std::string command = RunInside(root, env, "'" QVL_SCAN_SAMPLE "'");
    for (auto _ : state) {
        double seconds = -1;
        const std::string line = LineOf(command, "REPORT dialog-listed ms=", &seconds);
        if (seconds < 0) {
            state.SkipWithError("the dialog listed nothing");
            return;
        }
        state.SetIterationTime(std::atof(line.c_str() + std::string("REPORT dialog-listed ms=").size()) / 1000);
    }
}
BENCHMARK(BM_FileDialogOverTheSampleScanListsItsFolder)
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ShellFrameBenchmark";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static CThreadMessagePump pump;
    static CNativeQVLFilter native;
    static QVLMessageFilter filter;
    static bool installed = [] {
        app.installNativeEventFilter(&native);
        app.installEventFilter(&filter);
        return true;
    }();
    (void)installed;
    return app;
}

struct IPingSource : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.bench.IPingSource/1.0")
    virtual void SubscribePing(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IPingSource() = default;
};

class CPingSource : public IPingSource, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPingSource)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IPingSource>(IPingSource::IID(), this),
                                    qvl::QueryPart<IPingSource>(qvl::IObject::IID(), this)});
    }
    QVL_IMPLEMENT_EVENT(IPingSource, SubscribePing, "Ping")
    void Ping() { m_events.Fire(IPingSource::IID(), "Ping", this, nullptr); }
};

struct Latency {
    std::atomic<int64_t> sent{0};
    std::atomic<int64_t> received{0};
    void OnPing(qvl::NotifyData&) { received = Clock::now().time_since_epoch().count(); }
};

template <class Fire>
void MeasureToGui(benchmark::State& state, Latency& latency, Fire fire)
{
    for (auto _ : state) {
        latency.received = 0;
        std::thread worker([&] {
            latency.sent = Clock::now().time_since_epoch().count();
            fire();
        });
        while (latency.received == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        worker.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::duration(latency.received - latency.sent)).count());
    }
}

void BM_WorkerNotificationToGuiThread(benchmark::State& state)
{
    App();
    qvl::Ref<CPingSource> source(new CPingSource);
    Latency latency;
    qvl::Ref<qvl::IConnection> connection;
    qvl::Connect<IPingSource>(source.Get(), &IPingSource::SubscribePing, &latency, &Latency::OnPing,
                              qvl::DELIVERY_OWNER_THREAD, connection.OutParam());
    MeasureToGui(state, latency, [&] { source->Ping(); });
}
BENCHMARK(BM_WorkerNotificationToGuiThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_QtQueuedCallToGuiThread(benchmark::State& state)
{
    QApplication& app = App();
    Latency latency;
    QObject receiver;
    (void)app;
    MeasureToGui(state, latency, [&] {
        QMetaObject::invokeMethod(
            &receiver, [&] { latency.received = Clock::now().time_since_epoch().count(); }, Qt::QueuedConnection);
    });
}
BENCHMARK(BM_QtQueuedCallToGuiThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
