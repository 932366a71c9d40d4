// Machine contexts of the Linux fibers. glibc's swapcontext saves and restores the signal mask
// with a system call at every switch; a script block switches twice a step, so on x86-64 the
// switch is done here in user space: the callee-saved registers, the SSE and x87 control words
// and the return address go onto the suspended stack, and only the stack pointer is kept.
#include "platform/fiber_context.h"

#ifndef _WIN32
#include <cstdint>
#include <cstring>

#ifdef DALV_FIBER_OWN_SWITCH

extern "C" {
// Pushes the running context, stores the stack pointer into *save, loads `load` and pops the
// context found there.
void DalvFiberSwap(void** save, void* load);
// The first resume address of a new context: calls the start function kept in rbx; the end of
// the stack for unwinders and debuggers.
void DalvFiberTrampoline();
}

asm(R"(
  .text
  .p2align 4
  .globl DalvFiberSwap
  .hidden DalvFiberSwap
  .type DalvFiberSwap, @function
DalvFiberSwap:
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr (%rsp)
  fldcw 4(%rsp)
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .size DalvFiberSwap, .-DalvFiberSwap

  .p2align 4
  .globl DalvFiberTrampoline
  .hidden DalvFiberTrampoline
  .type DalvFiberTrampoline, @function
DalvFiberTrampoline:
  .cfi_startproc
  .cfi_undefined rip
  callq *%rbx
  ud2
  .cfi_endproc
  .size DalvFiberTrampoline, .-DalvFiberTrampoline
)");

namespace fiber {
namespace {

// The frame DalvFiberSwap pops, from the saved stack pointer up.
struct SavedFrame {
  uint32_t mxcsr;
  uint16_t x87Control;
  uint16_t unused;
  uint64_t r15, r14, r13, r12, rbx, rbp;
  uint64_t resume;
};
static_assert(sizeof(SavedFrame) == 64, "DalvFiberSwap pushes eight words");

constexpr uintptr_t kStackAlignment = 16;

}  // namespace

bool MakeContext(Context& context, void* stack, size_t size, void (*start)()) {
  if (size < 2 * sizeof(SavedFrame)) return false;
  // The trampoline runs as if its caller had just called it (resume address popped), so it calls
  // start with the stack pointer 16-byte aligned, as the ABI wants at a call.
  uintptr_t top = (reinterpret_cast<uintptr_t>(stack) + size) & ~(kStackAlignment - 1);
  uintptr_t afterResume = top - kStackAlignment;
  SavedFrame frame = {};
  // The new fiber starts with the rounding and exception masks of the fiber that makes it.
  asm volatile("stmxcsr %0" : "=m"(frame.mxcsr));
  asm volatile("fnstcw %0" : "=m"(frame.x87Control));
  frame.rbx = reinterpret_cast<uint64_t>(start);
  frame.rbp = 0;
  frame.resume = reinterpret_cast<uint64_t>(&DalvFiberTrampoline);
  void* saved = reinterpret_cast<void*>(afterResume - sizeof(SavedFrame));
  std::memcpy(saved, &frame, sizeof frame);
  context.stackPointer = saved;
  return true;
}

void SwapContext(Context& from, Context& to) { DalvFiberSwap(&from.stackPointer, to.stackPointer); }

}  // namespace fiber

#else

namespace fiber {

bool MakeContext(Context& context, void* stack, size_t size, void (*start)()) {
  if (getcontext(&context.context) != 0) return false;
  context.context.uc_stack.ss_sp = stack;
  context.context.uc_stack.ss_size = size;
  context.context.uc_link = nullptr;
  makecontext(&context.context, start, 0);
  return true;
}

void SwapContext(Context& from, Context& to) { swapcontext(&from.context, &to.context); }

}  // namespace fiber

#endif
#endif
