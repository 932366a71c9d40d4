// Machine contexts of the Linux fibers: a saved stack pointer and a switch in user space on
// x86-64 (no system call), ucontext elsewhere. Not used on Windows, which has fibers of its own.
#pragma once
#ifndef _WIN32
#include <cstddef>

#if defined(__x86_64__)
#define DALV_FIBER_OWN_SWITCH 1
#else
#include <ucontext.h>
#endif

namespace fiber {

struct Context {
#ifdef DALV_FIBER_OWN_SWITCH
  // The suspended fiber's stack pointer; its callee-saved registers, floating-point control
  // words and resume address lie on its stack there.
  void* stackPointer = nullptr;
#else
  ucontext_t context;
#endif
};

// Prepares `context` to run start() on the stack [stack, stack + size) at the first switch to it.
// start must never return. False when the context cannot be made.
bool MakeContext(Context& context, void* stack, size_t size, void (*start)());
// Saves the running context into `from` and resumes `to`; returns when something switches back
// to `from`.
void SwapContext(Context& from, Context& to);

}  // namespace fiber
#endif
