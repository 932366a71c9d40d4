// Fibers: ping-pong between the thread's fiber and a created one, a deep stack on the fiber, the
// thread's fiber taken once, the stack alignment and floating-point rounding of each fiber, and
// (Windows) a thread its host made a fiber before.
#include "platform/fiber.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <thread>

#ifdef _WIN32
// GetCurrentFiber reads the thread block through gs; once inlined, GCC takes that read for an
// access outside an empty array.
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <windows.h>
#endif

namespace {

struct PingPong {
  fiber::Fiber caller = nullptr;
  int steps = 0;
  bool done = false;
};

void Count(void* arg) {
  PingPong* state = static_cast<PingPong*>(arg);
  for (int i = 0; i < 3; ++i) {
    ++state->steps;
    fiber::SwitchTo(state->caller);
  }
  state->done = true;
  fiber::SwitchTo(state->caller);
}

// Uses about 1 KiB of stack per level.
int Deep(int level) {
  volatile char frame[1024];
  std::memset(const_cast<char*>(frame), level & 0xFF, sizeof frame);
  return level == 0 ? frame[0] : Deep(level - 1) + frame[1] - frame[1] + 1;
}

struct DeepRun {
  fiber::Fiber caller = nullptr;
  int result = -1;
};

void RunDeep(void* arg) {
  DeepRun* state = static_cast<DeepRun*>(arg);
  state->result = Deep(8000);  // about 8 MiB: more than a thread's default stack
  fiber::SwitchTo(state->caller);
}

struct RoundingRun {
  fiber::Fiber caller = nullptr;
  uintptr_t misalignment = 1;
  int roundingSeen = -1;
};

// Checks the stack alignment the calling convention promises, then rounds upward across a switch.
void RoundUpward(void* arg) {
  RoundingRun* state = static_cast<RoundingRun*>(arg);
  alignas(16) volatile char slot[16] = {};
  state->misalignment = reinterpret_cast<uintptr_t>(&slot[0]) % 16;
  std::fesetround(FE_UPWARD);
  fiber::SwitchTo(state->caller);
  state->roundingSeen = std::fegetround();
  fiber::SwitchTo(state->caller);
}

}  // namespace

TEST(Fiber, SwitchesBackAndForthUntilTheEntryEnds) {
  fiber::Fiber self = fiber::ThisThreadAsFiber();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(fiber::ThisThreadAsFiber(), self);
  EXPECT_EQ(fiber::Current(), self);
  EXPECT_TRUE(fiber::OnRecordedThread());
  PingPong state;
  state.caller = self;
  fiber::Fiber worker = fiber::Create(fiber::kScriptStackReserve, Count, &state);
  ASSERT_NE(worker, nullptr);
  for (int expected = 1; expected <= 3; ++expected) {
    fiber::SwitchTo(worker);
    EXPECT_EQ(state.steps, expected);
    EXPECT_EQ(fiber::Current(), self);
  }
  EXPECT_FALSE(state.done);
  fiber::SwitchTo(worker);
  EXPECT_TRUE(state.done);
  fiber::Delete(self);  // the running fiber is never deleted
  EXPECT_EQ(fiber::Current(), self);
  fiber::Delete(worker);
}

TEST(Fiber, ReserveHoldsADeepStack) {
  DeepRun state;
  state.caller = fiber::ThisThreadAsFiber();
  fiber::Fiber worker = fiber::Create(fiber::kScriptStackReserve, RunDeep, &state);
  ASSERT_NE(worker, nullptr);
  fiber::SwitchTo(worker);
  EXPECT_EQ(state.result, 8000);
  fiber::Delete(worker);
}

// Natively each fiber keeps its own rounding mode, as a thread would (Wine's fibers share the
// thread's floating-point control words).
TEST(Fiber, StackIsAlignedAndRoundingStaysWithItsFiber) {
  RoundingRun state;
  state.caller = fiber::ThisThreadAsFiber();
  fiber::Fiber worker = fiber::Create(fiber::kScriptStackReserve, RoundUpward, &state);
  ASSERT_NE(worker, nullptr);
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  fiber::SwitchTo(worker);
  EXPECT_EQ(state.misalignment, 0u);
#ifndef _WIN32
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
#endif
  fiber::SwitchTo(worker);
  EXPECT_EQ(state.roundingSeen, FE_UPWARD);
  std::fesetround(FE_TONEAREST);
  fiber::Delete(worker);
}

#ifdef _WIN32
// A host may have converted its thread already: that fiber is taken, never converted again, and
// switching back from a created fiber lands on it.
TEST(Fiber, AThreadThatAlreadyIsAFiberIsTakenAsItIs) {
  std::thread host([] {
    void* hostFiber = ConvertThreadToFiber(nullptr);
    ASSERT_NE(hostFiber, nullptr);
    PingPong state;
    state.caller = fiber::ThisThreadAsFiber();
    ASSERT_NE(state.caller, nullptr);
    EXPECT_EQ(fiber::ThisThreadAsFiber(), state.caller);
    fiber::Fiber worker = fiber::Create(fiber::kScriptStackReserve, Count, &state);
    ASSERT_NE(worker, nullptr);
    fiber::SwitchTo(worker);
    EXPECT_EQ(state.steps, 1);
    EXPECT_EQ(GetCurrentFiber(), hostFiber);
    fiber::SwitchTo(worker);
    fiber::Delete(worker);
    EXPECT_EQ(GetCurrentFiber(), hostFiber);
    ConvertFiberToThread();
  });
  host.join();
}
#endif
