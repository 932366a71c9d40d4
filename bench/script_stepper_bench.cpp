// The debugger's cost: a 2 000-line looping script run without a debugger against the same run
// watched by the stepper with no breakpoint (goal: ratio <= 1.2), and the stepper's decision for a
// statement at line 1 900 against one at line 10 (goal: ratio <= 1.5, no scan of the text).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "script/code_text.h"
#include "script/engine.h"
#include "script/stepper.h"

namespace {

constexpr int kLines = 2000;
constexpr int kPasses = 40;

// "i = 0;", a loop whose body fills the lines with assignments, and its end.
std::string LoopingScript() {
  std::string text = "i = 0; x = 0;\r\nwhile (i < " + std::to_string(kPasses) + ") {\r\n";
  for (int line = 2; line < kLines - 2; ++line) text += "  x = x + " + std::to_string(line) + ";\r\n";
  text += "  i++; sync();\r\n}";
  return text;
}

struct WatchedEngine {
  explicit WatchedEngine(const std::string& text) : stepper(&engine, &editor) {
    engine.RegisterBuiltins();
    editor.SetText(std::u16string(text.begin(), text.end()).c_str());
    file = engine.AddText(ScriptStepper::MainFileName().c_str(), text.c_str());
    stepper.BeginRun(static_cast<int32_t>(text.size()));
  }
  double RunSeconds(bool watched) {
    engine.debugCallback = watched ? &stepper : nullptr;
    const auto start = std::chrono::steady_clock::now();
    engine.ExecuteList(file->text);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  CScriptEngine engine;
  CodeText editor;
  ScriptStepper stepper;
  CScriptFile* file = nullptr;
};

void BM_ScriptWithStepperAgainstNone(benchmark::State& state) {
  const std::string text = LoopingScript();
  WatchedEngine run(text);
  // The fastest of many alternating runs of each: what the load of the machine added is dropped.
  double plain = 1e9, watched = 1e9;
  for (auto _ : state) {
    plain = std::min(plain, run.RunSeconds(false));
    watched = std::min(watched, run.RunSeconds(true));
  }
  state.counters["ratio"] = watched / plain;
  state.counters["statements_per_ms_watched"] = double(kLines) * kPasses / (watched * 1e3);
}
BENCHMARK(BM_ScriptWithStepperAgainstNone)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_StepperLine1900AgainstLine10(benchmark::State& state) {
  const std::string text = LoopingScript();
  WatchedEngine run(text);
  const char* line10 = run.file->text + text.find("x + 10;") - 6;
  const char* line1900 = run.file->text + text.find("x + 1900;") - 6;
  constexpr int kCalls = 200000;
  double near = 1e9, far = 1e9;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) run.stepper.OnStatement(line10);
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) run.stepper.OnStatement(line1900);
    auto t2 = std::chrono::steady_clock::now();
    near = std::min(near, std::chrono::duration<double>(t1 - t0).count());
    far = std::min(far, std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["ratio"] = far / near;
  state.counters["ns_per_statement_line1900"] = far / kCalls * 1e9;
}
BENCHMARK(BM_StepperLine1900AgainstLine10)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
