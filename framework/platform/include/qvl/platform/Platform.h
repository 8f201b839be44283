// Stand-ins for the operating-system services the framework relies on:
// thread identifiers, per-thread message queues with PostThreadMessage,
// module and executable paths, environment and console colours.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#define QVL_PLATFORM_API __attribute__((visibility("default")))

namespace qvl {
namespace platform {

// Kernel thread id of the calling thread (never 0).
QVL_PLATFORM_API uint32_t GetCurrentThreadId();

struct ThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Gives the calling thread a message queue; idempotent. Until a thread has
// one, PostThreadMessage to it fails, as on the original platform.
QVL_PLATFORM_API bool CreateThreadMessageQueue();
// Removes the calling thread's queue. Messages still queued are handed to
// the discard handler (so that what they own can be freed) and dropped.
QVL_PLATFORM_API void DestroyThreadMessageQueue();
QVL_PLATFORM_API bool HasThreadMessageQueue(uint32_t threadId);

// Appends a message to the queue of the thread; false when that thread has
// no queue. The caller keeps ownership of whatever wParam/lParam point to
// when the post fails.
QVL_PLATFORM_API bool PostThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Takes the oldest message of the calling thread's queue without waiting.
QVL_PLATFORM_API bool PeekThreadMessage(ThreadMessage* out);
// Waits up to timeoutMs (negative: forever) for a message.
QVL_PLATFORM_API bool WaitThreadMessage(ThreadMessage* out, int timeoutMs);
// An eventfd that is readable while the calling thread's queue holds
// messages; -1 without a queue. A GUI loop watches it.
QVL_PLATFORM_API int ThreadMessageQueueFd();

// Called for each message dropped with a destroyed queue.
using DiscardHandler = void (*)(const ThreadMessage&);
QVL_PLATFORM_API void SetThreadMessageDiscardHandler(uint32_t message, DiscardHandler handler);

// Path of the running executable, resolved through /proc/self/exe.
QVL_PLATFORM_API std::string ExecutablePath();
// Path of the shared object (or executable) that contains the address.
QVL_PLATFORM_API std::string ModulePath(const void* addressInModule);
// Folder part of a path ("" for a bare name).
QVL_PLATFORM_API std::string FolderOf(const std::string& path);

QVL_PLATFORM_API bool SetEnvironmentVariable(const char* name, const char* value);

enum class ConsoleColor { Default, Yellow, Red, Green };
// Colours standard output when it is a terminal; does nothing otherwise.
QVL_PLATFORM_API void SetConsoleColor(ConsoleColor color);

// Process-wide lock that orders the last release of an object against a
// weak reference turning into a strong one on another thread.
QVL_PLATFORM_API std::mutex& WeakReferenceLock();

}  // namespace platform
}  // namespace qvl
