// Logged errors on their way to the error box: the values taken from a
// logger's record, and a window that goes away while its box is open.
#include "MainFrame.h"
#include "TestApplication.h"

#include <LogData.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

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

// A burst of errors into an open box: it names the first ten and counts the
// others, its text made once per pass of the event loop, not once per error.
TEST(LoggedErrors, ABurstOfErrorsNamesTheFirstTenAndCountsTheRest)
{
    TestApplication();
    ErrorMessageBox box("error 0", nullptr);
    for (int i = 1; i < 10; ++i)
        box.AddError(QString("error %1").arg(i));
    EXPECT_EQ(box.text().count("error "), 10) << "the first ten are named at once";
    EXPECT_FALSE(box.text().contains("more"));
    for (int i = 10; i < 10000; ++i)
        box.AddError(QString("error %1").arg(i));
    EXPECT_EQ(box.ErrorCount(), 10000);
    ASSERT_TRUE(ProcessUntil([&] { return box.text().contains("more"); }));
    const QString text = box.text();
    EXPECT_EQ(text.count("error "), 10) << text.toStdString();
    EXPECT_TRUE(text.startsWith("error 0\n\nerror 1\n\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("error 9\n\nand 9990 more; the log holds every one.")) << text.toStdString();
}

// Errors that come one per pass of the event loop, as the names of a long
// command line that open nothing do: the box lays its text out a few times a
// second, not once per error, and ends with the full count.
TEST(LoggedErrors, ErrorsOnePerPassOfTheEventLoopAreCountedWithoutALayoutEach)
{
    TestApplication();
    ErrorMessageBox box("error 0", nullptr);
    box.show();
    constexpr int kErrors = 3000;
    int added = 1;
    std::function<void()> next = [&] {
        box.AddError(QString("error %1").arg(added));
        if (++added < kErrors)
            QTimer::singleShot(0, next);
    };
    QTimer::singleShot(0, next);
    const QString end = QString("and %1 more; the log holds every one.").arg(kErrors - 10);
    ASSERT_TRUE(ProcessUntil([&] { return added == kErrors && box.text().endsWith(end); })) << box.text().toStdString();
    // Ten named errors, then a count now and then.
    EXPECT_LT(box.TextUpdates(), 10 + kErrors / 10) << box.TextUpdates();
    EXPECT_EQ(box.text().count("error "), 10);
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
