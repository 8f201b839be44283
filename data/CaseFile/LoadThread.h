// Where the parts of a project's load that need no window run: the header
// reads of its data files and the decoding of its pictures. Asked on the
// thread of the application's event loop, a part runs on a thread of the
// load's own while the caller goes on with its events, so that the window
// answers, repaints and takes the cancel of its progress dialog meanwhile;
// not with its timers and socket notifiers, though: the load is halfway
// through, and whatever they start would run inside it. Asked on another
// thread, or where there is no application, a part runs on the caller's
// thread.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class CLoadThread {
public:
    CLoadThread();
    ~CLoadThread();
    CLoadThread(const CLoadThread&) = delete;
    CLoadThread& operator=(const CLoadThread&) = delete;

    // Returns once the part has ended; what it throws is thrown here.
    void Run(const std::function<void()>& part);

private:
    void Serve();

    std::mutex m_lock;
    std::condition_variable m_changed;
    const std::function<void()>* m_part = nullptr;
    std::exception_ptr m_thrown;
    bool m_done = false;
    bool m_stop = false;
    std::thread m_thread;
};
