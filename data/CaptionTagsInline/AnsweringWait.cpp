#include "AnsweringWait.h"

#include <qvl/utils/BackgroundWorker.h>

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace CaptionTagsInline {

namespace {

// Work that ends sooner shows no dialog, which would only flash.
constexpr std::chrono::milliseconds kQuietWait(500);
constexpr std::chrono::milliseconds kEventRound(50);

bool OnGuiThread()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    return application != nullptr && QThread::currentThread() == application->thread();
}

}  // namespace

void RunAnswering(const std::string& text, std::chrono::milliseconds limit,
                  const std::function<void(const std::atomic<bool>& cancel)>& work)
{
    std::atomic<bool> cancel{false};
    if (!OnGuiThread()) {
        work(cancel);
        return;
    }
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    // The thread that starts ffmpeg is the one that waits for it, as the
    // program ends with the thread that started it.
    std::thread worker([&] {
        work(cancel);
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        changed.notify_all();
    });
    auto finished = [&](std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, wait, [&] { return done; });
    };
    const auto start = std::chrono::steady_clock::now();
    if (!finished(kQuietWait)) {
        QPointer<ProgressDialog> dialog = new ProgressDialog;
        dialog->SetText(QString::fromStdString(text));
        // The bar shows the time spent, in tenths of seconds, against the
        // time the work may take: a busy bar moves by timers, which do not
        // fire here.
        const int tenths = static_cast<int>(std::max<long long>(limit.count() / 100, 1));
        dialog->SetMaximumProgress(tenths);
        // Set on the bar itself: the dialog's own setter runs every event.
        QPointer<QProgressBar> bar = dialog->findChild<QProgressBar*>();
        const QEventLoop::ProcessEventsFlags answering =
            QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers;
        for (;;) {
            if (bar) {
                const auto spent =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
                bar->setValue(static_cast<int>(std::min<long long>(spent.count() / 100, tenths)));
            }
            QCoreApplication::processEvents(answering, static_cast<int>(kEventRound.count()));
            if (dialog && dialog->IsCancelled())
                cancel.store(true);
            if (finished(kEventRound))
                break;
        }
        if (dialog)
            delete dialog.data();
    }
    worker.join();
}

}  // namespace CaptionTagsInline
