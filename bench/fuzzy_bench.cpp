// Fuzzy inference speed: one whole step (rules fired, outputs defuzzified) of the default block's
// system, the same with the dialog's rule callback attached in run mode (as a ratio), and, where
// fuzzylite is installed, evaluations per second of ours against fuzzylite's on the same systems
// and inputs, reported as the counter "ratio" (goal: at least 3), also on systems of 12 outputs of
// 64 functions under each aggregation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "fuzzy/fuzzy_block.h"
#include "fuzzy/rule_compile.h"
#include "model/scheme.h"

#ifdef DALV_BENCH_FUZZYLITE
#include "reference/fuzzylite_bridge.h"
#include "support/fuzzy_systems.h"
#endif

namespace {

void BM_FuzzyBlockTick(benchmark::State& state) {
  Scheme scheme;
  auto* block = new blk::Fuzzy(&scheme);
  block->SetDefaultContent();
  double x = -10;
  block->inputs[0]->directValue = &x;
  for (auto _ : state) {
    x = x < 10 ? x + 0.01 : -10;
    block->Tick(0.01);
    benchmark::DoNotOptimize(block->outputs[0]->value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FuzzyBlockTick);

// What the dialog's callback costs when it does not pause: the pause rule in run mode, per rule.
void RunModeCallback(void* data, int rule, double) {
  if (fuzzy::PausesAtRule(*static_cast<uint8_t*>(data), rule)) benchmark::DoNotOptimize(rule);
}

// Ticks with the dialog's callback attached in run mode against ticks without one, timed in turns;
// the counter "ratio" is the time with over the time without (goal: at most 1.05).
void BM_FuzzyBlockTickWithRunCallback(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kTicksPerTurn = 2000;
  Scheme scheme;
  auto* block = new blk::Fuzzy(&scheme);
  block->SetDefaultContent();
  double x = -10;
  block->inputs[0]->directValue = &x;
  uint8_t runMode = kFuzzyRun;
  double with = 0, without = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      block->ruleCallback = turn ? RunModeCallback : nullptr;
      block->ruleCallbackData = &runMode;
      auto t0 = Clock::now();
      for (int i = 0; i < kTicksPerTurn; ++i) {
        x = x < 10 ? x + 0.01 : -10;
        block->Tick(0.01);
        benchmark::DoNotOptimize(block->outputs[0]->value);
      }
      (turn ? with : without) += std::chrono::duration<double>(Clock::now() - t0).count();
    }
  }
  block->ruleCallback = nullptr;
  state.counters["ratio"] = without > 0 ? with / without : 0;
  state.SetItemsProcessed(state.iterations() * 2 * kTicksPerTurn);
}
BENCHMARK(BM_FuzzyBlockTickWithRunCallback);

#ifdef DALV_BENCH_FUZZYLITE

using Clock = std::chrono::steady_clock;

// Outputs and functions per output of the wide systems.
constexpr int kWideOutputs = 12;
constexpr int kWideFunctions = 64;

// The system the benchmark argument names: 0 the default block's, 1 a random Mamdani system,
// 2 a random Sugeno system, 3 to 5 a wide system aggregated by max, sum and probor.
void MakeBenchSystem(fuzzy::FuzzySystem& s, int64_t which) {
  if (which == 0)
    MakeDefaultSystem(s);
  else if (which <= 2)
    MakeRandomSystem(s, 5, {which == 2, which == 2 ? fuzzy::DEFUZZ_WTAVER : fuzzy::DEFUZZ_CENTROID});
  else
    MakeWideSystem(s, 5, kWideFunctions, kWideOutputs, static_cast<int32_t>(which - 3));
}

// Evaluations per second of ours and of fuzzylite over the same input points, timed in turns.
void BM_FuzzyAgainstFuzzylite(benchmark::State& state) {
  fuzzy::FuzzySystem s;
  MakeBenchSystem(s, state.range(0));
  std::unique_ptr<fl::Engine> engine = ToFuzzylite(s);
  std::vector<std::vector<double>> points = RandomInputs(s, 17, 64);
  double ours = 0, theirs = 0;
  double samples[fuzzy::kOutputSamples];
  double sink = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const auto& x : points) {
      for (size_t i = 0; i < x.size(); ++i) s.inputs[i]->value = x[i];
      s.Evaluate(samples);
      sink += s.outputs[0]->value;
    }
    auto t1 = Clock::now();
    for (const auto& x : points) {
      for (size_t i = 0; i < x.size(); ++i) engine->getInputVariable(i)->setValue(x[i]);
      engine->process();
      sink += engine->getOutputVariable(0)->getValue();
    }
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
  }
  benchmark::DoNotOptimize(sink);
  double evaluations = static_cast<double>(state.iterations()) * static_cast<double>(points.size());
  state.counters["ours_per_s"] = evaluations / ours;
  state.counters["fuzzylite_per_s"] = evaluations / theirs;
  state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_FuzzyAgainstFuzzylite)->DenseRange(0, 5);

#endif

}  // namespace
