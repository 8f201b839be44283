#include "LowPriorityArena.h"

#include <tbb/task_arena.h>
#include <tbb/task_scheduler_observer.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace inclusionscan {

namespace {

constexpr int kMaxThreads = 4;

// Raising a thread's nice value needs no privilege; lowering it back would, so
// only the arena's own workers are touched, never the caller's thread.
class CLowPriorityObserver : public tbb::task_scheduler_observer {
public:
    explicit CLowPriorityObserver(tbb::task_arena& arena) : tbb::task_scheduler_observer(arena) { observe(true); }
    ~CLowPriorityObserver() override { observe(false); }
    void on_scheduler_entry(bool worker) override
    {
        if (worker)
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    }
};

}  // namespace

void RunInScanArena(const std::function<void()>& work)
{
    static tbb::task_arena arena(kMaxThreads);
    static CLowPriorityObserver observer(arena);
    arena.execute(work);
}

}  // namespace inclusionscan
