// A script block printing on every step into the console's text (the console window's own copy,
// without the window): the cost of a print that extends one ever longer line against that of a
// print ending its own short line, per print, over the last steps of long runs (goal: ratio at
// most 1.5; the long line is far past the console's limit by then, so its start is being dropped).
// dalv_console_ratios times the same with the console window under Wine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "blocks/script.h"
#include "model/scheme.h"
#include "script/console.h"
#include "script/console_text.h"

namespace {

constexpr int kSteps = 60000;   // about 700 000 characters on the long line
constexpr int kWindow = 10000;  // the steps timed, at the end of the run
constexpr int kRuns = 5;
constexpr double kStep = 0.01;

class TextConsole : public ScriptConsole {
 public:
  void Append(const char* bytes, size_t length) override { text.Append(bytes, length); }
  ConsoleText text;
};

double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Seconds per step (one print each) over the last kWindow steps of a run of the script; the best
// of kRuns.
double SecondsPerPrint(const char* script) {
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    TextConsole console;
    ScriptConsole* previous = SetScriptConsole(&console);
    Scheme scheme;
    auto* block = new blk::IScript(&scheme);
    block->SetText(script);
    if (!block->Reset(kStep)) std::printf("the script did not start\n");
    for (int i = 0; i < kSteps - kWindow; ++i) block->Tick(kStep);
    const double start = ThreadSeconds();
    for (int i = 0; i < kWindow; ++i) block->Tick(kStep);
    best = std::min(best, (ThreadSeconds() - start) / kWindow);
    benchmark::DoNotOptimize(console.text.Size());
    SetScriptConsole(previous);
  }
  return best;
}

void BM_ConsolePrintLongLineAgainstShortLines(benchmark::State& state) {
  for (auto _ : state) {
    const double longLine = SecondsPerPrint("var n = 0; while (true) { print('step ' + n + ', '); n++; sync(); }");
    const double shortLines = SecondsPerPrint("var n = 0; while (true) { print('step ' + n + '\\r\\n'); n++; sync(); }");
    const double ratio = longLine / shortLines;
    std::printf("a print per step (us): one long line %.3f, short lines %.3f, ratio %.2f (goal 1.5)%s\n",
                longLine * 1e6, shortLines * 1e6, ratio, ratio <= 1.5 ? "" : "  above the goal");
    state.counters["long line / short lines"] = ratio;
  }
}
BENCHMARK(BM_ConsolePrintLongLineAgainstShortLines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
