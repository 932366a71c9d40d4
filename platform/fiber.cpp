// Fibers on Windows fibers and on Linux machine contexts with mmap'ed stacks.
#include "platform/fiber.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#ifdef _WIN32
// GetCurrentFiber reads the thread block through gs; once inlined, GCC takes that read for an
// access outside an empty array.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>

#include "platform/fiber_context.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define DALV_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DALV_FIBER_ASAN 1
#endif
#endif
#ifdef DALV_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace fiber {
namespace {

std::once_flag g_recordOnce;
std::thread::id g_recordedThread;

void RecordThread() {
  std::call_once(g_recordOnce, [] { g_recordedThread = std::this_thread::get_id(); });
}

}  // namespace

bool OnRecordedThread() { return std::this_thread::get_id() == g_recordedThread; }

#ifdef _WIN32

struct FiberRecord {
  void* handle = nullptr;
  bool converted = false;  // a thread's own fiber
  Entry entry = nullptr;
  void* arg = nullptr;
};

namespace {

// Stack committed when a fiber starts; the rest of the reserve is committed as it is used.
constexpr SIZE_T kCommittedStack = 64 * 1024;

thread_local FiberRecord* t_current = nullptr;
thread_local FiberRecord* t_thread = nullptr;  // the thread's own fiber
thread_local std::unique_ptr<FiberRecord> t_threadRecord;  // freed when the thread ends

void WINAPI Start(void* parameter) {
  FiberRecord* self = static_cast<FiberRecord*>(parameter);
  self->entry(self->arg);
}

}  // namespace

Fiber ThisThreadAsFiber() {
  RecordThread();
  if (t_thread) return t_thread;
  FiberRecord* record = new (std::nothrow) FiberRecord;
  if (!record) return nullptr;
  record->converted = true;
  // A host may have made the thread a fiber already: that fiber is taken as it is.
  record->handle = IsThreadAFiber() ? GetCurrentFiber() : ConvertThreadToFiberEx(nullptr, FIBER_FLAG_FLOAT_SWITCH);
  if (!record->handle) {
    delete record;
    return nullptr;
  }
  t_threadRecord.reset(record);
  t_current = t_thread = record;
  return record;
}

Fiber Current() { return t_current; }

Fiber Create(size_t reserve, Entry entry, void* arg) {
  FiberRecord* record = new (std::nothrow) FiberRecord;
  if (!record) return nullptr;
  record->entry = entry;
  record->arg = arg;
  record->handle = CreateFiberEx(kCommittedStack, reserve, FIBER_FLAG_FLOAT_SWITCH, Start, record);
  if (!record->handle) {
    delete record;
    return nullptr;
  }
  return record;
}

void SwitchTo(Fiber target) {
  if (!t_current || !target || target == t_current) return;
  t_current = target;
  SwitchToFiber(target->handle);
}

void Delete(Fiber target) {
  if (!target || target == t_current || target->converted) return;
  DeleteFiber(target->handle);
  delete target;
}

#else

struct FiberRecord {
  Context context;
  void* mapping = nullptr;  // the stack with its guard page; null for a thread's own fiber
  size_t mappingSize = 0;
  Entry entry = nullptr;
  void* arg = nullptr;
  // AddressSanitizer's view of the stack (learnt at the first switch away from a thread fiber).
  const void* stackBottom = nullptr;
  size_t stackSize = 0;
  void* fakeStack = nullptr;
};

namespace {

thread_local FiberRecord* t_current = nullptr;
thread_local FiberRecord* t_thread = nullptr;  // the thread's own fiber
thread_local std::unique_ptr<FiberRecord> t_threadRecord;  // freed when the thread ends
thread_local FiberRecord* t_previous = nullptr;  // the fiber that switched to the current one

void BeforeSwitch(FiberRecord* from, FiberRecord* to) {
#ifdef DALV_FIBER_ASAN
  __sanitizer_start_switch_fiber(&from->fakeStack, to->stackBottom, to->stackSize);
#else
  (void)from;
  (void)to;
#endif
}

void AfterSwitch(FiberRecord* self) {
#ifdef DALV_FIBER_ASAN
  const void* bottom = nullptr;
  size_t size = 0;
  __sanitizer_finish_switch_fiber(self ? self->fakeStack : nullptr, &bottom, &size);
  if (t_previous) {
    t_previous->stackBottom = bottom;
    t_previous->stackSize = size;
  }
#else
  (void)self;
#endif
}

void Trampoline() {
  FiberRecord* self = t_current;
  AfterSwitch(nullptr);
  self->entry(self->arg);
  // An entry never returns (it switches away for the last time); a fiber has nowhere to go.
  std::abort();
}

}  // namespace

Fiber ThisThreadAsFiber() {
  RecordThread();
  if (!t_thread) {
    t_thread = new (std::nothrow) FiberRecord;
    t_threadRecord.reset(t_thread);
    if (!t_current) t_current = t_thread;
  }
  return t_thread;
}

Fiber Current() { return t_current; }

Fiber Create(size_t reserve, Entry entry, void* arg) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t stack = (reserve + page - 1) / page * page;
  FiberRecord* record = new (std::nothrow) FiberRecord;
  if (!record) return nullptr;
  void* mapping = mmap(nullptr, stack + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) {
    delete record;
    return nullptr;
  }
  mprotect(mapping, page, PROT_NONE);  // the guard page below the stack
  record->mapping = mapping;
  record->mappingSize = stack + page;
  record->entry = entry;
  record->arg = arg;
  record->stackBottom = static_cast<char*>(mapping) + page;
  record->stackSize = stack;
  if (!MakeContext(record->context, static_cast<char*>(mapping) + page, stack, Trampoline)) {
    munmap(mapping, stack + page);
    delete record;
    return nullptr;
  }
  return record;
}

void SwitchTo(Fiber target) {
  FiberRecord* from = t_current;
  if (!from || !target || target == from) return;
  t_previous = from;
  t_current = target;
  BeforeSwitch(from, target);
  SwapContext(from->context, target->context);
  AfterSwitch(from);
}

void Delete(Fiber target) {
  if (!target || target == t_current || !target->mapping) return;
  munmap(target->mapping, target->mappingSize);
  delete target;
}

#endif

}  // namespace fiber
