// The Qt helpers of the plug-in SDK: background worker with its progress
// dialog, the download helper against a local HTTP server, and the widget
// helpers.
#include "TestApplication.h"

#include <qvl/utils/BackgroundWorker.h>
#include <qvl/utils/QtDownload.h>
#include <qvl/utils/QtUtils.h>

#include <ScratchFolder.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Looks through the application's top-level windows for the first progress dialog that is visible.
// One that still exists but is hidden counts as closed and gives null. It touches widgets, so it
// has to be called on the GUI thread.
ProgressDialog* OpenProgressDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ProgressDialog*>(w); d != nullptr && d->isVisible())
            return d;
    return nullptr;
}

}  // namespace

// The -101 case shows that a negative result passes through unchanged. The -1 of a throwing task
// or of an empty function is therefore no different from a task that returns -1 itself.
TEST(BackgroundWorker, ReturnsTheTaskResultOrMinusOneForAnException)
{
    TestApplication();
    struct Case {
        std::function<int(IProgressReporter*)> task;
        int expected;
    } cases[] = {
        {[](IProgressReporter*) { return 5; }, 5},
        {[](IProgressReporter*) { return -101; }, -101},
        {[](IProgressReporter*) -> int { throw std::runtime_error("disk gone"); }, -1},
        {std::function<int(IProgressReporter*)>(), -1},
    };
    for (const Case& c : cases) {
        CBackgroundWorker worker;
        EXPECT_EQ(worker.Run(c.task), c.expected);
        // No events are processed between the return of Run and this check, so the dialog must
        // already be hidden when Run returns.
        EXPECT_EQ(OpenProgressDialog(), nullptr) << "the dialog goes with the task";
    }
}

TEST(BackgroundWorker, RefusesToRunOffTheGuiThread)
{
    TestApplication();
    CBackgroundWorker worker;
    std::atomic<bool> called{false};
    // Starts at 0, the value the task would return, so the -7 expected below can come only from
    // the refusal.
    int result = 0;
    // The join before the checks is what allows result to be a plain int: the thread's write is
    // complete and visible once join returns.
    std::thread([&] {
        result = worker.Run([&](IProgressReporter*) {
            called = true;
            return 0;
        });
    }).join();
    EXPECT_EQ(result, -7);
    EXPECT_FALSE(called);
    EXPECT_EQ(OpenProgressDialog(), nullptr);
}

TEST(BackgroundWorker, RefusalOffTheGuiThreadNamesItsSource)
{
    TestApplication();
    CBackgroundWorker worker;
    ::testing::internal::CaptureStdout();
    // The capture begins before the thread starts and is read after the join, so whatever the
    // refusal prints falls inside it.
    std::thread([&] { worker.Run([](IProgressReporter*) { return 0; }); }).join();
    // rfind with position 0 can match only at the very start, so this is a "starts with" test.
    // Anything printed ahead of the message would make it fail.
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("QVL_CHECK_PRECOND: [CBackgroundWorker:", 0), 0u);
}

// Escape cancels like the button, and again after a first cancel; the dialog
// stays until its task ends.
TEST(BackgroundWorker, EscapeCancelsEveryTimeItIsPressed)
{
    TestApplication();
    CBackgroundWorker worker;
    int cancelledSignals = 0;
    QObject::connect(&worker, &CBackgroundWorker::cancelled, [&] { ++cancelledSignals; });
    std::atomic<bool> release{false};
    // Run blocks the GUI thread, yet the task waits for a call queued to that same thread. This
    // works only because Run keeps processing events while the task is running.
    const int result = worker.Run([&](IProgressReporter* reporter) {
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                ProgressDialog* dialog = OpenProgressDialog();
                ASSERT_NE(dialog, nullptr);
                // reject() is the slot QDialog calls for the Escape key, so no key event has to be
                // made up.
                dialog->reject();
                dialog->reject();
                EXPECT_TRUE(dialog->isVisible());
                // Set last, so that the task is still running during the visibility check and
                // reads IsCancelled only after both cancels.
                release = true;
            },
            Qt::QueuedConnection);
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return reporter->IsCancelled() ? 3 : 0;
    });
    EXPECT_EQ(result, 3);
    // Two rejects give two signals: the worker does not merge repeated cancels, so a receiver must
    // cope with more than one.
    EXPECT_EQ(cancelledSignals, 2);
}

TEST(BackgroundWorker, ShowsProgressAndPassesCancelToTheTask)
{
    TestApplication();
    CBackgroundWorker worker;
    int cancelledSignals = 0;
    QObject::connect(&worker, &CBackgroundWorker::cancelled, [&] { ++cancelledSignals; });
    // The values are copied out while the dialog is up, because it is gone once Run returns. The
    // starting values differ from the expected ones, so the checks also fail if the timer never
    // fires.
    QString seenText;
    int seenMaximum = 0;
    QString buttonText;
    bool buttonEnabled = true;
    // Has to be armed before Run, which does not return until the task ends; the timer then fires
    // from within Run. The 300 ms leave the task time to set its text and maximum first.
    QTimer::singleShot(300, [&] {
        ProgressDialog* dialog = OpenProgressDialog();
        ASSERT_NE(dialog, nullptr);
        seenText = dialog->findChild<QLabel*>()->text();
        seenMaximum = dialog->GetMaximumProgress();
        dialog->findChild<QPushButton*>()->click();
        // Read straight after click() with no events processed in between, so the new text and the
        // disabled state must be set by the click itself.
        buttonText = dialog->findChild<QPushButton*>()->text();
        buttonEnabled = dialog->findChild<QPushButton*>()->isEnabled();
        dialog->accept();  // cannot close the dialog
        EXPECT_TRUE(dialog->isVisible());
    });
    const int result = worker.Run([](IProgressReporter* reporter) {
        reporter->SetText("Uploading files...");
        reporter->SetMaximumProgress(3);
        reporter->SetProgress(1);
        // Waits for the cancel at most 500 x 10 ms, about 5 seconds. If it never arrives the task
        // returns 0 and the test fails instead of hanging.
        for (int i = 0; i < 500 && !reporter->IsCancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return reporter->IsCancelled() ? 42 : 0;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(seenText, "Uploading files...");
    EXPECT_EQ(seenMaximum, 3);
    EXPECT_EQ(buttonText, "Canceling...");
    EXPECT_FALSE(buttonEnabled);
    EXPECT_EQ(cancelledSignals, 1);
    worker.SetText("after the run");  // no dialog any more: nothing happens
}

namespace {

// Answers every request with one canned response, optionally slowly, or
// without its length: then the first half of the body comes at once and the
// rest a fifth of a second later (Qt reports the progress of a reply at most
// every 150 ms), and the end is told by closing.
class TinyHttpServer : public QObject {
public:
    // Server and client share the GUI thread's event loop, so an answer is sent only while the
    // test processes events. Listening without a port number lets the system pick a free one,
    // which Url() then reads back.
    TinyHttpServer(int status, QByteArray body, bool trickle = false, bool lengthTold = true)
        : m_status(status), m_body(std::move(body)), m_trickle(trickle), m_lengthTold(lengthTold)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The request is read and dropped without parsing, so the path in the URL has no
                // influence on the answer.
                socket->readAll();
                QByteArray head =
                    "HTTP/1.1 " + QByteArray::number(m_status) + (m_status == 200 ? " OK" : " Not Found") + "\r\n";
                // Without this header an HTTP client can tell the end of the body only by the
                // closing of the connection, which is why the untold branch below disconnects.
                if (m_lengthTold)
                    head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
                socket->write(head + "Connection: close\r\n\r\n");
                if (m_trickle) {
                    // The header has promised the full length, so after these 16 bytes the client
                    // goes on waiting and the reply stays open until it is aborted.
                    socket->write(m_body.left(16));  // the rest never comes
                } else if (!m_lengthTold) {
                    socket->write(m_body.left(m_body.size() / 2));
                    // The socket is the timer's context object, so the call is dropped if the
                    // socket is destroyed within the 200 ms. The two halves join without gap or
                    // overlap for odd sizes too: 5 bytes go out as 2 and 3.
                    QTimer::singleShot(200, socket, [this, socket] {
                        socket->write(m_body.mid(m_body.size() / 2));
                        // disconnectFromHost() sends what is still buffered before it closes, so
                        // the second half is not cut off.
                        socket->disconnectFromHost();
                    });
                } else {
                    socket->write(m_body);
                }
                socket->flush();
            });
        });
    }
    QUrl Url() const { return QUrl(QString("http://127.0.0.1:%1/file.bin").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    int m_status;
    QByteArray m_body;
    bool m_trickle;
    bool m_lengthTold;
};

// The byte counts start at -2 because -1 is a real value, Qt's total for an unknown length. A -2
// left at the end means that no progress signal came.
struct DownloadOutcome {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool written = false;
    qint64 lastReceived = -2;
    qint64 lastTotal = -2;
    std::vector<qint64> totals;
};

// Runs one download to its end and gathers its signals. With whileRunning set, events are
// processed for a limited time first, so that the callback meets a transfer under way; the wait
// for the end follows in both cases.
DownloadOutcome Download(QtDownload& download, const QUrl& url, const QString& target,
                         std::function<void(QtDownload&)> whileRunning = nullptr)
{
    DownloadOutcome outcome;
    QObject::connect(&download, &QtDownload::finished, [&](QNetworkReply::NetworkError e, bool ok) {
        outcome.finished = true;
        outcome.error = e;
        outcome.written = ok;
    });
    QObject::connect(&download, &QtDownload::progress, [&](qint64 r, qint64 t) {
        outcome.lastReceived = r;
        outcome.lastTotal = t;
        outcome.totals.push_back(t);
    });
    download.SetUrl(url);
    download.SetTarget(target);
    download.doDownload();
    if (whileRunning)
        ProcessUntil([&] { return outcome.finished; }, 300);
    if (whileRunning)
        whileRunning(download);
    EXPECT_TRUE(ProcessUntil([&] { return outcome.finished; }));
    // The slots hold references to the local outcome. Cutting them here keeps a later download
    // with the same object from writing into a variable that no longer exists.
    download.disconnect();
    return outcome;
}

// A download that ended well: the whole body received and in the target.
void ExpectStored(const DownloadOutcome& outcome, const QString& target, const QByteArray& body)
{
    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.lastReceived, body.size());
    QFile file(target);
    // A failed ASSERT leaves only this helper, and it can be used here because the function
    // returns void; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
}

}  // namespace

TEST(QtDownload, StoresTheBodyCreatingMissingFolders)
{
    TestApplication();
    qvltest::ScratchFolder dir{"downloads"};
    const QByteArray body(5000, 'x');
    TinyHttpServer server(200, body);
    QtDownload download;
    // Neither a nor b exists yet below the scratch folder; the download has to create both.
    const QString target = QString::fromStdString(dir.String()) + "/a/b/file.bin";
    DownloadOutcome outcome = Download(download, server.Url(), target);
    ExpectStored(outcome, target, body);
    EXPECT_EQ(outcome.lastTotal, 5000);

    // The same object fetches the next file with its own finished signal.
    DownloadOutcome second = Download(download, server.Url(), QString::fromStdString(dir.String()) + "/second.bin");
    EXPECT_TRUE(second.written);
}

// A body whose length the server does not tell: the progress carries Qt's
// total of -1 unchanged while the body comes (Qt itself reports the size
// once the body is complete).
TEST(QtDownload, ProgressOfABodyOfUntoldLengthHasTheTotalMinusOne)
{
    TestApplication();
    qvltest::ScratchFolder dir{"downloads"};
    const QByteArray body(3000, 'u');
    TinyHttpServer server(200, body, /*trickle=*/false, /*lengthTold=*/false);
    QtDownload download;
    const QString target = QString::fromStdString(dir.String()) + "/untold.bin";
    DownloadOutcome outcome = Download(download, server.Url(), target);
    ExpectStored(outcome, target, body);
    // Guards the next line, as front() on an empty vector is undefined.
    ASSERT_FALSE(outcome.totals.empty());
    // Only the first report is checked. It comes with the first 1500 of the 3000 bytes, before the
    // end of the body is known.
    EXPECT_EQ(outcome.totals.front(), -1);
}

TEST(QtDownload, HttpErrorLeavesTheTargetAlone)
{
    TestApplication();
    qvltest::ScratchFolder dir{"downloads"};
    const QString target = QString::fromStdString(dir.String()) + "/kept.bin";
    {
        // The inner scope closes the file, so "earlier" is on disk before the download starts.
        QFile f(target);
        f.open(QIODevice::WriteOnly);
        f.write("earlier");
    }
    TinyHttpServer server(404, "missing");
    QtDownload download;
    DownloadOutcome outcome = Download(download, server.Url(), target);
    EXPECT_EQ(outcome.error, QNetworkReply::ContentNotFoundError);
    EXPECT_FALSE(outcome.written);
    QFile f(target);
    f.open(QIODevice::ReadOnly);
    // The 404 answer has a body of its own, "missing", which must not replace the old content.
    EXPECT_EQ(f.readAll(), "earlier");
}

TEST(QtDownload, AbortEndsWithCancellation)
{
    TestApplication();
    qvltest::ScratchFolder dir{"downloads"};
    // Announces 100000 bytes and sends 16, so the download cannot finish by itself before Abort is
    // called.
    TinyHttpServer server(200, QByteArray(100000, 'y'), /*trickle=*/true);
    QtDownload download;
    DownloadOutcome outcome = Download(download, server.Url(), QString::fromStdString(dir.String()) + "/never.bin",
                                       [](QtDownload& d) { d.Abort(); });
    EXPECT_EQ(outcome.error, QNetworkReply::OperationCanceledError);
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.String()) + "/never.bin"));
}

TEST(QtDownload, ShortWriteIsNotReportedAsSuccess)
{
    TestApplication();
    qvltest::ScratchFolder dir{"downloads"};
    const QString target = QString::fromStdString(dir.String()) + "/big.bin";
    TinyHttpServer server(200, QByteArray(64 * 1024, 'z'));
    QtDownload download;
    // A file-size limit below the body makes the write fall short, as a full
    // disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // can raise the soft one again afterwards. Of the 65536 bytes of the body, 4096 fit into a
    // file.
    small.rlim_cur = 4096;
    DownloadOutcome outcome;
    bool limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    outcome = Download(download, server.Url(), target);
    // The limit holds for every file the process writes, so it is lifted before the first check
    // that could leave the test.
    if (limited)
        setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(limited);
    // The transfer itself went well, so the network error says nothing of the failed write. A
    // caller has to look at the second argument of finished as well.
    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(QFile::exists(target)) << "no truncated file passes for the download";
}

TEST(QtUtils, FindsMenuActionsByNameInChildOrder)
{
    TestApplication();
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("File");
    QMenu* recent = file->addMenu("Recent");
    QAction* exit = file->addAction("Exit");
    // The search goes by object name, not by the visible text, so the names are set explicitly.
    exit->setObjectName("action_Exit");
    QAction* nested = recent->addAction("One");
    nested->setObjectName("recent_one");
    QMenu* view = window.menuBar()->addMenu("View");
    // The same action now hangs in two menus; whichever is searched first, the result is the same
    // pointer.
    view->addAction(exit);
    EXPECT_EQ(QtUtils::FindMenuAction(&window, "recent_one"), nested);
    EXPECT_EQ(QtUtils::FindMenuAction(&window, "action_Exit"), exit);
    EXPECT_EQ(QtUtils::FindMenuAction(&window, "missing"), nullptr);
    EXPECT_EQ(QtUtils::FindMenuAction(nullptr, "action_Exit"), nullptr);
}

// The screen to show a window on away from a widget: the first screen that
// is not the widget's own, which is the one showing the largest part of it
// (the first on a tie).
TEST(QtUtils, ScreenAwayFromAWidgetAmongSeveralScreens)
{
    // The screens touch without overlapping: s0 covers x from 0 to 999 and s1 begins at 1000. A
    // 400 wide widget at x = 800 has 200 columns on each, a tie that makes screen 0 its own and 1
    // the answer. At x = 900 it is 100 against 300, so screen 1 is its own and 0 the answer.
    const QRect s0(0, 0, 1000, 800), s1(1000, 0, 1000, 800), s2(2000, 0, 1000, 800);
    const QRect onS0(100, 100, 400, 300), onS1(1100, 100, 400, 300);
    const struct {
        const char* name;
        QRect widget;
        QVector<QRect> screens;
        int screen;
    } cases[] = {
        {"two screens, window on screen 0", onS0, {s0, s1}, 1},
        {"two screens, window on screen 1", onS1, {s0, s1}, 0},
        {"one screen", onS0, {s0}, 0},
        {"three screens, window on screen 1", onS1, {s0, s1, s2}, 0},
        {"half on each of two screens", QRect(800, 100, 400, 300), {s0, s1}, 1},
        {"more on the second screen", QRect(900, 100, 400, 300), {s0, s1}, 0},
        {"on no screen", QRect(5000, 100, 400, 300), {s0, s1}, 0},
        {"no screens", onS0, {}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtUtils::OtherScreen(c.widget, c.screens), c.screen) << c.name;
}

TEST(QtUtils, ScreenOfWidgetOnASingleScreen)
{
    TestApplication();
    // 99 is no result the call would give here, so finding it again after the refused null widget
    // proves that the output was left untouched.
    int screen = 99;
    EXPECT_EQ(QtUtils::GetScreenOfWidget(nullptr, &screen), -7);
    EXPECT_EQ(screen, 99);
    QWidget widget;
    widget.setGeometry(10, 10, 200, 100);
    EXPECT_EQ(QtUtils::GetScreenOfWidget(&widget, &screen), 0);
    // With several screens the index depends on how they are arranged, so it is checked only where
    // 0 is the sole possibility.
    if (QGuiApplication::screens().size() == 1) {
        EXPECT_EQ(screen, 0);
    }
}
