// Start-up of the real program to its first painted main window, and the
// latency of a worker thread's notification to the GUI thread beside a Qt
// queued call in the same run.
#include "ExecTiming.h"
#include "Installation.h"
#include "NativeQVLFilter.h"
#include "QVLMessageFilter.h"
#include "ThreadMessagePump.h"

#include <qvl/helpers/Connect.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    const std::string command = "cd '" + root.string() + "' && env XDG_CONFIG_HOME='" + root.string() +
                                "/config' SHELL_TEST_SCENARIO=paint-time timeout 30 ./FacetDesk 2>&1";
    exectiming::Measure(state, command, "REPORT painted");
}
BENCHMARK(BM_ExecToFirstPaintedMainWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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
