// Per-thread message queues: the stand-in for the thread message queue that
// PostThreadMessage feeds. A queue exists only for threads that asked for one.
#include "qvl/platform/Platform.h"

#include <sys/eventfd.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>

namespace qvl {
namespace platform {
namespace {

struct Queue {
    std::mutex lock;
    // Only the owning thread waits here, since WaitThreadMessage looks up the caller's own queue.
    std::condition_variable ready;
    std::deque<ThreadMessage> messages;
    int eventFd = -1;
};

struct Registry {
    std::mutex lock;
    std::map<uint32_t, std::shared_ptr<Queue>> queues;
    std::map<uint32_t, DiscardHandler> discardHandlers;
};

Registry& registry()
{
    static Registry* r = new Registry;  // outlives every thread that may still post
    return *r;
}

// Returns a shared pointer so the queue outlives the registry lock, even if its owner erases the
// entry meanwhile. That lock is released before the queue's own lock is taken, so the two are
// never nested.
std::shared_ptr<Queue> queueOf(uint32_t threadId)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.queues.find(threadId);
    return it == r.queues.end() ? nullptr : it->second;
}

// One read resets the whole eventfd counter to zero. The descriptor is non-blocking, so a zero
// counter ends the loop with an error instead of hanging.
void drainEventFd(Queue& q)
{
    uint64_t value = 0;
    while (::read(q.eventFd, &value, sizeof(value)) < 0 && errno == EINTR) {
    }
}

// The caller must hold q.lock.
bool popLocked(Queue& q, ThreadMessage* out)
{
    if (q.messages.empty())
        return false;
    *out = q.messages.front();
    q.messages.pop_front();
    // Drained only once empty, so the descriptor stays readable while messages remain: three posts
    // raise the counter to 3, two pops leave it alone, and the third clears it.
    if (q.messages.empty())
        drainEventFd(q);
    return true;
}

}  // namespace

bool CreateThreadMessageQueue()
{
    uint32_t id = GetCurrentThreadId();
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.queues.count(id) != 0)
        return true;
    auto q = std::make_shared<Queue>();
    q->eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (q->eventFd < 0)
        return false;
    r.queues[id] = q;
    return true;
}

void DestroyThreadMessageQueue()
{
    uint32_t id = GetCurrentThreadId();
    std::shared_ptr<Queue> q;
    std::map<uint32_t, DiscardHandler> handlers;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.queues.find(id);
        if (it == r.queues.end())
            return;
        q = it->second;
        // Erased first, so later lookups by thread id find no queue and new posts fail.
        r.queues.erase(it);
        // Copied so that the handlers run with no lock held; one that posts a message or registers
        // a handler does not deadlock.
        handlers = r.discardHandlers;
    }
    std::deque<ThreadMessage> left;
    {
        std::lock_guard<std::mutex> guard(q->lock);
        left.swap(q->messages);
    }
    for (const ThreadMessage& m : left) {
        auto h = handlers.find(m.message);
        if (h != handlers.end() && h->second != nullptr)
            h->second(m);
    }
    ::close(q->eventFd);
    q->eventFd = -1;
}

bool HasThreadMessageQueue(uint32_t threadId) { return queueOf(threadId) != nullptr; }

bool PostThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::shared_ptr<Queue> q = queueOf(threadId);
    if (!q)
        return false;
    {
        std::lock_guard<std::mutex> guard(q->lock);
        if (q->eventFd < 0)
            return false;
        q->messages.push_back(ThreadMessage{message, wParam, lParam});
        // Written under the same lock as the push. Otherwise the owner could pop and drain in
        // between, and this late write would leave the descriptor readable over an empty queue.
        uint64_t one = 1;
        while (::write(q->eventFd, &one, sizeof(one)) < 0 && errno == EINTR) {
        }
    }
    q->ready.notify_one();
    return true;
}

bool PeekThreadMessage(ThreadMessage* out)
{
    if (out == nullptr)
        return false;
    std::shared_ptr<Queue> q = queueOf(GetCurrentThreadId());
    if (!q)
        return false;
    std::lock_guard<std::mutex> guard(q->lock);
    return popLocked(*q, out);
}

bool WaitThreadMessage(ThreadMessage* out, int timeoutMs)
{
    if (out == nullptr)
        return false;
    std::shared_ptr<Queue> q = queueOf(GetCurrentThreadId());
    if (!q)
        return false;
    std::unique_lock<std::mutex> guard(q->lock);
    // Checked before sleeping and after each wake-up, so a message already queued returns at once
    // and a spurious wake-up is ignored. A timeout of 0 merely tests the queue.
    auto ready = [&] { return !q->messages.empty(); };
    if (timeoutMs < 0)
        q->ready.wait(guard, ready);
    else if (!q->ready.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    return popLocked(*q, out);
}

int ThreadMessageQueueFd()
{
    std::shared_ptr<Queue> q = queueOf(GetCurrentThreadId());
    return q ? q->eventFd : -1;
}

void SetThreadMessageDiscardHandler(uint32_t message, DiscardHandler handler)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Replaces any earlier handler for this message; a null one means such messages are dropped
    // without a call.
    r.discardHandlers[message] = handler;
}

}  // namespace platform
}  // namespace qvl
