/*
 * Runs one part at a time on a worker thread while the calling thread keeps its Qt events going.
 * Run() hands the part over under m_lock and Serve() hands back the done flag and any exception
 * the same way. A queued empty call to the application ends the caller's wait.
 */
#include "LoadThread.h"

#include <QCoreApplication>
#include <QThread>

CLoadThread::CLoadThread()
{
    // Without a worker m_thread stays unjoinable, which Run() and the destructor take as the sign
    // to do without it.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && application->thread() == QThread::currentThread())
        m_thread = std::thread([this] { Serve(); });
}

CLoadThread::~CLoadThread()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CLoadThread::Run(const std::function<void()>& part)
{
    if (!m_thread.joinable() || std::this_thread::get_id() == m_thread.get_id()) {
        part();
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only the address is handed over; the function stays alive because Run() does not return
        // before m_done is set.
        m_part = &part;
        m_done = false;
        m_thrown = nullptr;
    }
    m_changed.notify_all();
    // Each turn waits for the next event; the part's end posts one.
    for (;;) {
        {
            // The flag is set before the wake event is posted, so a part ending between this check
            // and the wait still leaves an event to wake on.
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_done)
                break;
        }
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::WaitForMoreEvents);
    }
    std::exception_ptr thrown;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        thrown = m_thrown;
        m_thrown = nullptr;
    }
    if (thrown)
        std::rethrow_exception(thrown);
}

void CLoadThread::Serve()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return m_stop || m_part != nullptr; });
        if (m_part == nullptr)
            return;
        const std::function<void()>* part = m_part;
        guard.unlock();
        std::exception_ptr thrown;
        try {
            (*part)();
        } catch (...) {
            thrown = std::current_exception();
        }
        guard.lock();
        m_part = nullptr;
        m_thrown = thrown;
        m_done = true;
        // An event for the caller's wait to wake on.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [] {}, Qt::QueuedConnection);
    }
}
