// The debugger's cost on a run: simulated clocks per second of an AVR block ticking firmware with
// the debugger's stop rule as its instruction hook (run mode, no breakpoints hit) against the same
// block without a hook, in the same run (counters hooked_MHz, plain_MHz, ratio; the goal is a
// ratio of at least 0.8), each the best of five runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "avr/avr_block.h"
#include "avr/code_listing.h"
#include "avr/debug_stop.h"
#include "model/scheme.h"
#include "model/text.h"

namespace {

constexpr double kFrequency = 16e6;
constexpr double kStep = 1e-4;  // 1600 clocks a scheme step
constexpr int kSteps = 6000;     // about 10 million clocks

// What the debugger's hook does before each instruction: the breakpoint lookup and the rule.
struct DebugState {
  const avr::AVR* core;
  AvrDebugStop stop;
  avr::LineFlags lines;
};

bool DebugHook(void* data, double) {
  auto* state = static_cast<DebugState*>(data);
  const uint32_t pc = state->core->pc;
  return state->stop.ShouldRun(pc, state->lines.Has(pc, avr::kLineBreakpoint));
}

// Simulated MHz per second of processor time; 0 when the block cannot be prepared.
double ClockRate(const char* firmware, bool hooked) {
  Scheme scheme;  // owns the block
  auto* made = static_cast<blk::AVR*>(blk::AVR::Create(&scheme));
  if (!made) return 0;
  blk::AVR& block = *made;
  block.modelName = CopyString(u"ATmega328P");
  const std::string hex = std::string(DALV_FIXTURES_DIR) + "/avr/" + firmware + ".hex";
  block.hexPath = CopyString(std::u16string(hex.begin(), hex.end()).c_str());
  if (!block.LoadPartDescription() || !block.LoadHex(false)) return 0;
  block.avr->frequency = kFrequency;
  if (!block.Reset(kStep)) return 0;
  DebugState state{block.avr.get(), {}, avr::MarkInstructions(block.avr->flash, block.avr->flashWords, block.avr->symbols)};
  state.stop.Run();
  if (hooked) {
    block.debugHook = &DebugHook;
    block.debugHookData = &state;
  }
  const std::clock_t start = std::clock();
  for (int i = 0; i < kSteps; ++i) block.Tick(kStep);
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  benchmark::DoNotOptimize(block.avr->r[24]);
  block.debugHook = nullptr;
  return seconds > 0 ? kFrequency * kStep * kSteps / seconds / 1e6 : 0;
}

// The best of each over the iterations, measured alternately: the machine may be busy.
void MeasureHookCost(benchmark::State& state, const char* firmware) {
  double hooked = 0, plain = 0;
  for (auto _ : state) {
    plain = std::max(plain, ClockRate(firmware, false));
    hooked = std::max(hooked, ClockRate(firmware, true));
  }
  state.counters["hooked_MHz"] = hooked;
  state.counters["plain_MHz"] = plain;
  state.counters["ratio"] = plain > 0 ? hooked / plain : 0;
}
// CPU-bound firmware with quiet modules: the hook's share is largest here.
void BM_AvrDebuggerHookCost(benchmark::State& state) { MeasureHookCost(state, "busy"); }
// Three timers generating PWM: the modules tick every clock.
void BM_AvrDebuggerHookCostWithTimers(benchmark::State& state) { MeasureHookCost(state, "timers/pwm"); }
BENCHMARK(BM_AvrDebuggerHookCost)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AvrDebuggerHookCostWithTimers)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
