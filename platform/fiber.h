// Fibers: cooperative threads of execution on stacks of their own, switched explicitly. Windows
// fibers on Windows; on Linux an mmap'ed stack with a guard page and a switch of machine contexts
// (in user space on x86-64), with AddressSanitizer told of every switch.
#pragma once
#include <cstddef>

namespace fiber {

typedef struct FiberRecord* Fiber;
typedef void (*Entry)(void* arg);

// Stack reserved for a script fiber: the default stack of a thread cannot hold the deepest
// nesting of script calls.
constexpr size_t kScriptStackReserve = sizeof(void*) == 8 ? size_t(16) << 20 : size_t(4) << 20;

// Makes the calling thread a fiber, or takes the fiber it already is (a host may have converted
// it), and returns the thread's own fiber (also when called on another fiber of the thread).
// Idempotent. The first call in the process records its thread.
Fiber ThisThreadAsFiber();
// True on the thread the first ThisThreadAsFiber recorded.
bool OnRecordedThread();
// The fiber running now on this thread, or null when the thread is not a fiber.
Fiber Current();
// A new fiber that runs entry(arg) at its first SwitchTo. The entry must never return: it ends
// by switching away for the last time. Null when the stack or record cannot be made.
Fiber Create(size_t reserve, Entry entry, void* arg);
// Suspends the current fiber and resumes `target`. The current thread must be a fiber.
void SwitchTo(Fiber target);
// Frees a fiber that is not running (never the current one; that call does nothing).
void Delete(Fiber target);

}  // namespace fiber
