#include "AnsweringWait.h"

#include <qvl/utils/BackgroundWorker.h>

#include <QApplication>
#include <QPointer>
#include <QThread>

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

void RunAnswering(const std::string& text, const std::function<void(const std::atomic<bool>& cancel)>& work)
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
    if (!finished(kQuietWait)) {
        QPointer<ProgressDialog> dialog = new ProgressDialog;
        dialog->SetText(QString::fromStdString(text));
        dialog->SetMaximumProgress(0);
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(kEventRound.count()));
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
