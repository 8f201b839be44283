// Logged errors on their way to the error boxes: the values taken from a
// logger's record, a box for each error, a burst of errors, a window that
// goes away while its box is open, and the one box of a failure.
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

// The system logger wired as the window's, for the errors that one action
// logs as one failure: opened and closed through the host as a plug-in
// does, its errors written on the host's thread and on a worker.
class FailureBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        m_app = CApplication::GetInstanceRef();
        m_logger = qvl::Ref<qvl::CBasicLogger>(new qvl::CBasicLogger);
        m_app->SetImport(
            "Logger",
            qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<qvl::ILogger*>(m_logger.Get()))).Get());
        m_window = new VKServerMainFrame(nullptr);
    }
    void TearDown() override
    {
        delete m_window.data();
        m_app->SetImport("Logger", nullptr);
    }

    void Log(const std::string& message, int level = qvl::LOG_ERROR, int line = 1)
    {
        m_logger->Log("Main", level, "src", "fn", "f.cpp", line, message.c_str());
    }

    // The texts of the boxes that what was logged so far brings, in the
    // order they are answered (the last opened first); `tick` ticks each
    // box's check box first.
    std::vector<std::string> Shown(bool tick = false)
    {
        bool delivered = false;
        QMetaObject::invokeMethod(
            qApp, [&] { delivered = true; }, Qt::QueuedConnection);
        std::vector<std::string> shown;
        QObject timers;
        std::function<void()> answer = [&] {
            if (ErrorMessageBox* box = m_window->OpenErrorBox()) {
                shown.push_back(box->text().toStdString());
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                Answer(m_window, tick);
            }
            QTimer::singleShot(0, &timers, answer);
        };
        QTimer::singleShot(0, &timers, answer);
        EXPECT_TRUE(ProcessUntil([&] { return delivered && m_window->OpenErrorBoxCount() == 0; }));
        return shown;
    }

    qvl::Ref<CApplication> m_app;
    qvl::Ref<qvl::CBasicLogger> m_logger;
    QPointer<VKServerMainFrame> m_window;
};

// Within a failure no box opens; once it closes, one box shows its last
// error over the others in the order they came, those of a worker and of a
// failure opened inside it among them, warnings left out. A failure opened
// inside another is part of it; outside any failure an error has a box of
// its own, and so has each failure.
TEST_F(FailureBoxes, TheErrorsOfAFailureShowInOneBoxTheLastOverTheOthers)
{
    {
        vk::FailureScope failure(m_app.Get());
        Log("The file is no markup file: it is no JSON document.");
        {
            vk::FailureScope inner(m_app.Get());
            std::thread([&] { Log("The reader stopped: the frame is cut short."); }).join();
            Log("Only a warning.", qvl::LOG_WARN);
        }
        EXPECT_EQ(Shown(), std::vector<std::string>{});
        Log("Cannot load data file \"m.qvlmkp\".");
    }
    Log("A camera is lost.");
    {
        vk::FailureScope failure(m_app.Get());
        Log("Cannot load file \"b.png\": No such file or directory.", qvl::LOG_FATAL);
    }
    // The last box opened is answered first.
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Cannot load file \"b.png\": No such file or directory.", "A camera is lost.",
                           "Cannot load data file \"m.qvlmkp\".\n\nThe file is no markup file: it is no JSON "
                           "document.\nThe reader stopped: the frame is cut short."}));
}

TEST_F(FailureBoxes, WhatAFailureShowsOfItsErrors)
{
    struct Case {
        const char* label;
        std::vector<std::string> logged;
        std::vector<std::string> shown;
    };
    std::vector<std::string> many;
    for (int i = 1; i <= 25; ++i)
        many.push_back("reason " + std::to_string(i));
    std::string firstTen;
    for (int i = 1; i <= 10; ++i)
        firstTen += "\nreason " + std::to_string(i);
    const Case cases[] = {
        {"none", {}, {}},
        {"one", {"Cannot load file \"a\"."}, {"Cannot load file \"a\"."}},
        // A text that looks like markup is shown as it was logged.
        {"markup-like", {"Cannot load file \"<b>x</b>.png\"."}, {"Cannot load file \"<b>x</b>.png\"."}},
        {"written twice",
         {"why", "why", "Cannot load file \"a\".", "Cannot load file \"a\"."},
         {"Cannot load file \"a\".\n\nwhy"}},
        // A box as tall as the screen would hide its button.
        {"many", many, {"reason 25\n" + firstTen + "\n14 more errors are in the log."}},
    };
    for (const Case& c : cases) {
        {
            vk::FailureScope failure(m_app.Get());
            for (const std::string& message : c.logged)
                Log(message);
        }
        EXPECT_EQ(Shown(), c.shown) << c.label;
    }
}

// A failure's box stands for its last error: ticked, the failures that end
// with that error open no box any more; the same error alone, from the same
// file and line, neither.
TEST_F(FailureBoxes, ATickHidesTheFailuresThatEndWithTheSameError)
{
    const auto fail = [this](const char* why) {
        vk::FailureScope failure(m_app.Get());
        Log(why, qvl::LOG_ERROR, 2);
        Log("Cannot load file \"a\".", qvl::LOG_ERROR, 3);
    };
    fail("first reason");
    EXPECT_EQ(Shown(true), std::vector<std::string>{"Cannot load file \"a\".\n\nfirst reason"});
    fail("second reason");
    Log("Cannot load file \"a\".", qvl::LOG_ERROR, 3);
    Log("Cannot load file \"a\".", qvl::LOG_ERROR, 4);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Cannot load file \"a\"."});
}

}  // namespace
