// What every driver plug-in of the end-to-end tests does alike inside the
// running program: its "REPORT" lines, waiting on the program's event loop
// in bounded rounds, a watchdog that ends a scenario that hangs, finding
// the tabs, views and widgets of the program, and their pictures, kept as
// screenshots where the test asks.
#pragma once

// The peak of the memory held, as the tests' own bounded children read it
// (qvltest::PeakResidentKiB), and the run's time scale.
#include <BoundedChild.h>
#include <TimeScale.h>
#include <qvl/helpers/Ref.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IDataView.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGLWidget>
#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qvldriver {

// One line "REPORT <line>" on the program's output, flushed at once so that
// a watchdog's end of the process loses nothing.
inline void Report(const std::string& line)
{
    std::printf("REPORT %s\n", line.c_str());
    std::fflush(stdout);
}
inline void Report(const char* line) { Report(std::string(line)); }
inline void Report(const QString& line) { Report(std::string(line.toLocal8Bit().constData())); }

// Runs the event loop for `ms` in a loop of its own, timers and painting
// included.
inline void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Pauses in rounds of 50 ms until `done` holds or `ms` have passed; `done`
// as it stands at the end.
inline bool PauseUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        Pause(50);
    return done();
}

// Hands the pending events out in rounds of at most 20 ms until `done`
// holds or `ms` have passed; a guard against a scenario that hangs, not a
// measure of anything.
inline bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Runs `then` once `ready` holds, checking every 100 ms for `rounds` more
// rounds after the first, and `timedOut` when it never holds; the event loop
// runs on in between, so a driver can wait from inside a callback.
inline void WhenReady(std::function<bool()> ready, int rounds, std::function<void()> then,
                      std::function<void()> timedOut)
{
    QTimer::singleShot(100, [ready, rounds, then, timedOut] {
        if (ready())
            then();
        else if (rounds > 0)
            WhenReady(ready, rounds - 1, then, timedOut);
        else
            timedOut();
    });
}

// The line a watchdog prints when a scenario runs past its time.
constexpr const char* kWatchdogReport = "REPORT watchdog";

// The time that the thread of `clock` has run, in ms: by default the calling
// thread's; another thread's clock (pthread_getcpuclockid) reads that one
// from beside it.
inline long long ThreadCpuMs(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec now{};
    clock_gettime(clock, &now);
    return (long long)(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Ends the process with code 3 after `seconds` (times FACETDESK_TEST_TIME_SCALE,
// which a sanitized build's test run sets), printing `line` first: a scenario
// that hangs costs its own time, not the whole test run's.
inline void StartWatchdog(int seconds, const char* line = kWatchdogReport)
{
    seconds *= qvltest::TimeScale();
    const std::string text = line;
    std::thread([seconds, text] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        std::_Exit(3);
    }).detach();
}

// Ends the program at once with status 0 once a scenario has reported all
// it saw, its output flushed.
inline void EndScenario()
{
    std::fflush(stdout);
    std::_Exit(0);
}

// Counts the paints of the widgets it is installed on as an event filter.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// "r,g,b" of a pixel, as the tests read colours back.
inline std::string Colour(QRgb c)
{
    return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c));
}

// The first widget of the whole program with the object name and type.
template <class T>
T* Find(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == name)
            if (T* typed = qobject_cast<T*>(widget))
                return typed;
    return nullptr;
}

// The child of `parent` with the object name and type; none without a parent.
template <class T>
T* FindIn(QWidget* parent, const char* name)
{
    return parent != nullptr ? parent->findChild<T*>(name) : nullptr;
}

// The File menu's item with this text; null when there is none.
inline QAction* FileMenuItem(QMainWindow* window, const QString& text)
{
    auto* menu = window != nullptr ? window->menuBar()->findChild<QMenu*>("menuFile") : nullptr;
    for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

// File > "Recent Files" as "enabled=0|1 entries=<text>|<text>...", its
// entries' texts in order; "<no menu>" without the submenu.
inline std::string RecentFilesEntries(QMainWindow* window)
{
    QMenu* recent = nullptr;
    auto* file = window != nullptr ? window->menuBar()->findChild<QMenu*>("menuFile") : nullptr;
    for (QAction* action : file != nullptr ? file->actions() : QList<QAction*>())
        if (action->menu() != nullptr && action->menu()->title() == "Recent Files")
            recent = action->menu();
    if (recent == nullptr)
        return "<no menu>";
    std::string entries = std::string("enabled=") + (recent->isEnabled() ? "1" : "0") + " entries=";
    bool first = true;
    for (QAction* action : recent->actions()) {
        if (action->isSeparator() || action->text() == "Clear Recent File List")
            continue;
        entries += (first ? "" : "|") + action->text().toStdString();
        first = false;
    }
    return entries;
}

// The tab at `index` of the area; none without an area or such a tab.
inline qvl::Ref<vk::IViewTab> TabOf(vk::IViewTabsArea* area, int index)
{
    qvl::Ref<vk::IViewTab> tab;
    if (area != nullptr)
        area->GetTab(index, tab.OutParam());
    return tab;
}

// The view at `index` of the tab as `View`; none without a tab, such a view
// or the interface.
template <class View = vk::IDataView2>
qvl::Ref<View> ViewOf(vk::IViewTab* tab, int index = 0)
{
    qvl::Ref<qvl::IObject> view;
    if (tab != nullptr)
        tab->GetView(index, view.OutParam());
    return qvl::QueryRef<View>(view.Get());
}

// The active view of the area's active tab as `View`, or none.
template <class View = vk::IDataView2>
qvl::Ref<View> ActiveViewOf(vk::IViewTabsArea* area)
{
    qvl::Ref<vk::IViewTab> tab;
    if (area != nullptr)
        area->GetActiveTab(tab.OutParam());
    qvl::Ref<qvl::IObject> view;
    if (tab)
        tab->GetActiveView(view.OutParam());
    return qvl::QueryRef<View>(view.Get());
}

// The widget a view draws in, or none.
inline QWidget* WidgetOf(vk::IDataView* view)
{
    QWidget* widget = nullptr;
    if (view != nullptr)
        view->GetWidget(&widget);
    return widget;
}

// What `widget` shows, drawn by the program itself rather than read from
// the screen: on a display that other programs share (the tests run side by
// side on one X server) their windows may lie over it, and the screen then
// shows theirs. A view draws with OpenGL, which a grab of the widget leaves
// black: a view gives the last frame it drew, from its own frame buffer,
// and so does each view shown inside a widget that holds some.
inline QImage PictureOf(QWidget* widget)
{
    if (auto* view = qobject_cast<QGLWidget*>(widget))
        return view->grabFrameBuffer();
    QImage picture = widget->grab().toImage();
    QPainter painter(&picture);
    for (QGLWidget* view : widget->findChildren<QGLWidget*>())
        if (view->isVisible())
            painter.drawImage(view->mapTo(widget, QPoint(0, 0)), view->grabFrameBuffer());
    return picture;
}

// What `widget` shows once its pictures stop changing: four in a row, 50 ms
// apart, are the same. After `ms` the last picture, settled or not.
inline QImage SettledPicture(QWidget* widget, int ms)
{
    QImage last;
    int same = 0;
    PauseUntil(
        [&] {
            const QImage now = PictureOf(widget);
            same = !last.isNull() && now == last ? same + 1 : 0;
            last = now;
            return same >= 4;
        },
        ms);
    return last;
}

// Saves `shot` as <name>.png in the folder the environment variable
// `folderVariable` names; the test keeps no screenshots where it is unset.
inline void KeepShot(const QImage& shot, const char* folderVariable, const std::string& name)
{
    if (const char* folder = std::getenv(folderVariable))
        shot.save(QString(folder) + "/" + QString::fromStdString(name) + ".png");
}

// Closes the window once the event loop runs again, so that the scenario's
// own step returns first; a window gone by then is left alone.
inline void CloseSoon(QWidget* window)
{
    QTimer::singleShot(0, [window = QPointer<QWidget>(window)] {
        if (window)
            window->close();
    });
}

// The message boxes on show, in the order of the top-level widgets.
inline std::vector<QMessageBox*> VisibleMessageBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

// "errorboxes N", then "errorbox title=T text=X" for each message box on
// show, its line breaks as "|".
inline void ReportMessageBoxes()
{
    const std::vector<QMessageBox*> boxes = VisibleMessageBoxes();
    Report("errorboxes " + std::to_string(boxes.size()));
    for (QMessageBox* box : boxes) {
        QString text = box->text();
        text.replace('\n', '|');
        Report("errorbox title=" + box->windowTitle().toStdString() + " text=" + text.toStdString());
    }
}

// Answers every message box as it shows, from inside its own event loop:
// hands its text, line breaks as "|", to `told`, then clicks its OK. The
// timer that looks for boxes lives as long as `owner`.
inline void AnswerMessageBoxes(QObject* owner, std::function<void(const std::string&)> told)
{
    QTimer* answer = new QTimer(owner);
    QObject::connect(answer, &QTimer::timeout, [told = std::move(told)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        QString text = box->text();
        text.replace('\n', '|');
        told(text.toStdString());
        box->button(QMessageBox::Ok)->click();
    });
    answer->start(100);
}

// A number as a report line writes it, never "-0".
inline std::string Number(float value)
{
    std::ostringstream text;
    text << (value == 0.0f ? 0.0f : value);
    return text.str();
}

// A view's zoom, and its pan as "x,y".
inline float ScaleOf(vk::IDataView2* view)
{
    float scale = 0.0f;
    view->GetScale(&scale);
    return scale;
}
inline std::string ShiftOf(vk::IDataView2* view)
{
    float shift[2] = {0.0f, 0.0f};
    view->GetCanvasShift(shift);
    return Number(shift[0]) + "," + Number(shift[1]);
}

}  // namespace qvldriver
