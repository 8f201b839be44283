// Logged errors on their way to the error boxes: the values taken from a
// logger's record, a box for each error, a burst of errors, and a window
// that goes away while its box is open.
#include "Application.h"
#include "MainFrame.h"
#include "TestApplication.h"
#include "TestProxy.h"

#include <ConsoleLoggerPlug.h>
#include <LogData.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

qvl::Ref<qvl::ILogData> ErrorRecord(const char* message, const char* file, int line, int level = qvl::LOG_ERROR)
{
    return qvl::Ref<qvl::ILogData>(new qvl::CLogData("Main", level, "src", "fn", file, line, message));
}

TEST(LoggedErrors, TheKeyOfARecordHasItsValuesAndAbsentTextsAreEmpty)
{
    struct Case {
        const char* label;
        const char* message;
        const char* file;
        int line;
    } cases[] = {
        {"full", "Camera 1 is not connected", "cam.cpp", 12},
        {"no message", nullptr, "cam.cpp", 7},
        {"no file", "text", nullptr, 0},
        {"nothing", nullptr, nullptr, -1},
    };
    for (const Case& c : cases) {
        const VKServerMainFrame::ErrorKey key =
            VKServerMainFrame::ErrorKeyOf(ErrorRecord(c.message, c.file, c.line).Get());
        EXPECT_EQ(std::get<0>(key), c.message != nullptr ? c.message : "") << c.label;
        EXPECT_EQ(std::get<1>(key), c.file != nullptr ? c.file : "") << c.label;
        EXPECT_EQ(std::get<2>(key), c.line) << c.label;
    }
    EXPECT_EQ(VKServerMainFrame::ErrorKeyOf(nullptr), VKServerMainFrame::ErrorKey());
}

bool AnErrorBoxIsOpen();

// Clicks OK on the box on top, ticking its check box first where asked.
void Answer(VKServerMainFrame* window, bool tick)
{
    ErrorMessageBox* box = window->OpenErrorBox();
    ASSERT_NE(box, nullptr);
    if (tick)
        box->findChild<QCheckBox*>()->setChecked(true);
    box->button(QMessageBox::Ok)->click();
}

// Each error has a box of its own: one written while a box is open opens on
// top of it, the same error too, and a tick hides only the error of its box.
TEST(LoggedErrors, AnErrorWhileABoxIsOpenOpensItsOwnBoxOnTop)
{
    TestApplication();
    QPointer<VKServerMainFrame> window = new VKServerMainFrame(nullptr);
    std::vector<std::string> seen;
    auto record = [&] {
        seen.push_back(window->OpenErrorBox()->text().toStdString() + " over " +
                       std::to_string(window->OpenErrorBoxCount() - 1));
    };
    // The first box shows; the same error comes again, then another one.
    QTimer::singleShot(0, [&] {
        record();
        emit window->ErrorLogged(ErrorRecord("disk full", "save.cpp", 10));
        emit window->ErrorLogged(ErrorRecord("camera lost", "cam.cpp", 20));
    });
    // Answered from the top as each box returns: the top one ticked.
    int stage = 0;
    bool done = false;
    QObject timers;
    std::function<void()> step = [&] {
        if (window->OpenErrorBoxCount() == static_cast<size_t>(3 - stage)) {
            record();
            Answer(window, stage == 0);
            done = ++stage == 3;
        }
        if (!done)
            QTimer::singleShot(10, &timers, step);
    };
    QTimer::singleShot(0, &timers, step);
    window->OnErrorLogged(ErrorRecord("disk full", "save.cpp", 10));
    ASSERT_TRUE(done);
    EXPECT_EQ(seen, (std::vector<std::string>{"disk full over 0", "camera lost over 2", "disk full over 1",
                                              "disk full over 0"}));
    EXPECT_EQ(window->OpenErrorBoxCount(), 0u);

    // The ticked error opens no box any more; the one closed without a tick
    // and the same message from another line still do.
    int boxes = 0;
    std::function<void()> count = [&] {
        if (ErrorMessageBox* box = window->OpenErrorBox()) {
            ++boxes;
            box->button(QMessageBox::Ok)->click();
        }
    };
    for (auto* line : {"camera lost|cam.cpp|20", "disk full|save.cpp|10", "disk full|save.cpp|11"}) {
        const QStringList parts = QString(line).split('|');
        QTimer::singleShot(0, &timers, count);
        window->OnErrorLogged(
            ErrorRecord(parts[0].toUtf8().constData(), parts[1].toUtf8().constData(), parts[2].toInt()));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(boxes, 2);
    delete window.data();
}

// A burst of thousands of errors, as a damaged file that fails frame after
// frame writes them: each would stack another box in another nested event
// loop. At most a few boxes are open at once; the rest of the burst is left
// to the log, and once those boxes are closed no more come.
TEST(LoggedErrors, ABurstOfErrorsOpensNoMoreThanTheBoundOfBoxes)
{
    TestApplication();
    QPointer<VKServerMainFrame> window = new VKServerMainFrame(nullptr);
    constexpr int kErrors = 5000;
    for (int i = 0; i < kErrors; ++i)
        emit window->ErrorLogged(ErrorRecord(("frame " + std::to_string(i) + " is damaged").c_str(), "read.cpp", 7));
    // Queued behind the errors: runs once every one of them was delivered.
    bool delivered = false;
    QMetaObject::invokeMethod(
        qApp, [&] { delivered = true; }, Qt::QueuedConnection);
    auto settled = [&] { return delivered && window->OpenErrorBoxCount() == 0 && !AnErrorBoxIsOpen(); };
    size_t most = 0;
    // Takes the timers still waiting with it at the end of the test.
    QObject timers;
    std::function<void()> close = [&] {
        most = std::max(most, window->OpenErrorBoxCount());
        if (ErrorMessageBox* box = window->OpenErrorBox())
            box->button(QMessageBox::Ok)->click();
        if (!settled())
            QTimer::singleShot(0, &timers, close);
    };
    QTimer::singleShot(0, &timers, close);
    ASSERT_TRUE(ProcessUntil(settled));
    EXPECT_EQ(most, VKServerMainFrame::kMaxOpenErrorBoxes);
    delete window.data();
}

bool AnErrorBoxIsOpen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible())
            return true;
    return false;
}

// The window goes while the box it opened waits in its own event loop: the
// call that opened the box returns without touching the window that is gone.
TEST(LoggedErrors, AWindowClosedOrDeletedWhileItsBoxIsOpenIsLeftAlone)
{
    TestApplication();
    struct Case {
        const char* label;
        std::function<void(VKServerMainFrame*)> end;
    } cases[] = {
        {"closed, deleted on close", [](VKServerMainFrame* w) { w->close(); }},
        {"deleted", [](VKServerMainFrame* w) { delete w; }},
    };
    for (const Case& c : cases) {
        QPointer<VKServerMainFrame> window = new VKServerMainFrame(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        bool boxWasOpen = false;
        QTimer::singleShot(0, [&] {
            boxWasOpen = window && window->OpenErrorBox() != nullptr;
            c.end(window.data());
        });
        window->OnErrorLogged(ErrorRecord("first", "f.cpp", 1));
        EXPECT_TRUE(boxWasOpen) << c.label;
        EXPECT_TRUE(ProcessUntil([&] { return window.isNull(); })) << c.label;
        EXPECT_FALSE(AnErrorBoxIsOpen()) << c.label;
    }
}

// The window listens to the logger from its construction: entries of level
// ERROR and FATAL open a box each, on the GUI thread also when a worker
// thread writes them; INFO and WARN open none.
TEST(LoggedErrors, ErrorAndFatalEntriesOfAnyThreadOpenABoxAndLowerLevelsNone)
{
    TestApplication();
    qvl::Ref<CApplication> app = CApplication::GetInstanceRef();
    // The system logger, which reports every entry to its listeners.
    qvl::Ref<qvl::CBasicLogger> logger(new qvl::CBasicLogger);
    app->SetImport("Logger",
                   qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<qvl::ILogger*>(logger.Get()))).Get());
    QPointer<VKServerMainFrame> window = new VKServerMainFrame(nullptr);
    const struct {
        int level;
        const char* message;
    } entries[] = {
        {qvl::LOG_INFO, "info"}, {qvl::LOG_WARN, "warn"}, {qvl::LOG_ERROR, "error"}, {qvl::LOG_FATAL, "fatal"}};
    for (const auto& e : entries)
        logger->Log("Main", e.level, "src", "fn", "f.cpp", e.level, e.message);
    std::thread([&] { logger->Log("Main", qvl::LOG_ERROR, "src", "fn", "w.cpp", 9, "from a worker"); }).join();

    std::vector<std::string> shown;
    QObject timers;
    std::function<void()> answer = [&] {
        if (ErrorMessageBox* box = window ? window->OpenErrorBox() : nullptr) {
            shown.push_back(box->text().toStdString() +
                            (QThread::currentThread() == qApp->thread() ? " on the GUI thread" : " elsewhere"));
            box->button(QMessageBox::Ok)->click();
        }
        QTimer::singleShot(10, &timers, answer);
    };
    QTimer::singleShot(0, &timers, answer);
    ProcessUntil([&] { return shown.size() >= 3; });
    ProcessUntil([] { return false; }, 100);
    // Each box opens on top of the one before: the last error is answered
    // first.
    EXPECT_EQ(shown, (std::vector<std::string>{"from a worker on the GUI thread", "fatal on the GUI thread",
                                               "error on the GUI thread"}));
    delete window.data();
    app->SetImport("Logger", nullptr);
}

TEST(LoggedErrors, AClosedWindowOpensNoBox)
{
    TestApplication();
    QPointer<VKServerMainFrame> window = new VKServerMainFrame(nullptr);
    ASSERT_TRUE(window->close());
    bool opened = false;
    // Closes a box that opened anyway, so that a failure does not hang.
    QTimer::singleShot(0, [&] {
        if (ErrorMessageBox* box = window ? window->OpenErrorBox() : nullptr) {
            opened = true;
            box->button(QMessageBox::Ok)->click();
        }
    });
    window->OnErrorLogged(ErrorRecord("late", "f.cpp", 2));
    EXPECT_FALSE(opened);
    QCoreApplication::processEvents();
    delete window.data();
}

}  // namespace
