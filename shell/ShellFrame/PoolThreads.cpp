#include "PoolThreads.h"

#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

QtMessageHandler g_handler = nullptr;
std::atomic<int> g_unstarted{0};

// Qt tells a thread that it cannot start in a warning, as it starts it.
void CountUnstartedThreads(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith("QThread::start: Thread creation error"))
        ++g_unstarted;
    if (g_handler != nullptr)
        g_handler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

}  // namespace

void StartPoolThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = pool->maxThreadCount();
    // Each waits until all have started, so that each takes a thread of its
    // own; one whose thread did not start never runs, and keeps what it
    // holds.
    const auto started = std::make_shared<QSemaphore>();
    const auto going = std::make_shared<QSemaphore>();
    g_unstarted = 0;
    g_handler = qInstallMessageHandler(CountUnstartedThreads);
    for (int i = 0; i < threads; ++i)
        pool->start([started, going] {
            started->release();
            going->acquire();
        });
    qInstallMessageHandler(g_handler);
    started->acquire(threads - g_unstarted);
    going->release(threads);
}
