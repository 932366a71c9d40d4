// dalv_console_ratios: a script block printing one line per step into the console window, timed
// (run under Wine by hand) and printed as ratios: the whole 10 000-step run, the run loop's message
// pumps included, with the console open (shown before the run, as a user has it) against the same
// run printing into no console (goal <= 1.5: the console takes lines into its own copy and shows
// them at most about 30 times a second, whatever the script prints), the cost of a step over
// the last 1 000 steps against the first 1 000 (goal <= 1.5: trimming keeps the console's cost
// flat), and the cost of a print in a run of a script that prints without a line break (its one
// line growing past the console's limit) against that of a print in a run of the line printer,
// the window showing the text every 100 prints as in a run of a busy scheme, its work included
// (goal <= 1.5: a print costs the same whatever the length of its line). An argument sets another
// step count (at least 2 000).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "blocks/script.h"
#include "model/scheme.h"
#include "script/console.h"
#include "script/console_ui.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

namespace {

constexpr int kDefaultSteps = 10000;
constexpr int kWindow = 1000;
constexpr int kRepeats = 11;
constexpr int kShowingSteps = 8000;  // the long line passes the console's limit within the first half
constexpr int kShowEvery = 100;      // prints between two hand-overs to the window
constexpr int kShowingRepeats = 5;
constexpr double kStep = 0.01;
constexpr char kScript[] = "var n = 0; while (true) { print('step ' + n + ', value ' + n * dT + '\\r\\n'); n++; sync(); }";
constexpr char kLongLineScript[] = "var n = 0; while (true) { print('step ' + n + ', value ' + n * dT + '; '); n++; sync(); }";

double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds of every step of a run of the printing script; with `showEvery` the console shows its
// text every that many steps, else when its timer fires.
std::vector<double> TimedRun(int steps, const char* script = kScript, int showEvery = 0) {
  Scheme scheme;
  auto* block = new blk::IScript(&scheme);
  block->SetText(script);
  std::vector<double> times(static_cast<size_t>(steps));
  if (!block->Reset(kStep)) return times;
  for (int i = 0; i < steps; ++i) {
    const double start = Now();
    block->Tick(kStep);
    if (i % 1000 == 999) PumpMessages();  // as the program's run loop does
    if (showEvery > 0 && i % showEvery == showEvery - 1 && g_consoleWindow) {
      g_consoleWindow->ShowText();
      RedrawWindow(g_consoleWindow->hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);  // its picture too
    }
    times[static_cast<size_t>(i)] = Now() - start;
  }
  return times;
}

double Sum(const std::vector<double>& v, size_t from, size_t count) {
  double total = 0.0;
  for (size_t i = from; i < from + count; ++i) total += v[i];
  return total;
}

// Waits until the console has shown everything printed so far (its timer fires in the pumps).
bool ConsoleShown() {
  for (int i = 0; i < 300 && g_consoleWindow && g_consoleWindow->pendingAppends > 0; ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpMessages();
  }
  return g_consoleWindow && g_consoleWindow->pendingAppends == 0;
}

// The median over the runs of the seconds of `count` steps from `from`.
double Median(const std::vector<std::vector<double>>& runs, size_t from, size_t count) {
  std::vector<double> sums;
  for (const std::vector<double>& run : runs) sums.push_back(Sum(run, from, count));
  std::sort(sums.begin(), sums.end());
  return sums[sums.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(2 * kWindow, std::atoi(argv[1])) : kDefaultSteps;
  g_instance = GetModuleHandleW(nullptr);
  InitQelFramework();
  RegisterScriptBlocks();
  auto* owner = new CQelForm;  // the main form, as in the program: the console is not
  owner->Create(nullptr, u"Консоль", MakePosition(0, 0), 200, 100, 0, false, false, true, true);
  InstallConsoleWindow();
  ConsoleWindow::Ensure();
  for (int i = 0; i < 20; ++i) {  // its first picture, before the runs
    PumpMessages();
    Sleep(10);
  }
  // Runs with and without the console take turns, each first every other time, so that a busy
  // moment of the machine falls on both alike; a short run is easily disturbed, so the median of
  // each is compared.
  std::vector<std::vector<double>> silentRuns, shownRuns;
  bool allShown = true;
  for (int i = 0; i < 2 * kRepeats; ++i) {
    if ((i % 4 == 0) == (i % 4 == 3)) {  // silent, shown, shown, silent, ...
      InstallConsoleWindow();
      shownRuns.push_back(TimedRun(steps));
      if (!ConsoleShown()) allShown = false;  // the last lines reach the window after the run
    } else {
      SetScriptConsole(nullptr);
      silentRuns.push_back(TimedRun(steps));
    }
  }
  // Both printers, taking turns in the same way, the window's hand-overs included; each run starts
  // with a new console.
  InstallConsoleWindow();
  std::vector<std::vector<double>> lineRuns, longLineRuns;
  for (int i = 0; i < 2 * kShowingRepeats; ++i) {
    const bool longLine = (i % 4 == 0) == (i % 4 == 3);
    if (g_consoleWindow) DestroyWindow(g_consoleWindow->hwnd);
    ConsoleWindow::Ensure();
    (longLine ? longLineRuns : lineRuns).push_back(TimedRun(kShowingSteps, longLine ? kLongLineScript : kScript, kShowEvery));
    if (!ConsoleShown()) allShown = false;
  }
  const size_t all = static_cast<size_t>(steps), window = kWindow;
  const double first = Median(shownRuns, 0, window) / kWindow;
  const double last = Median(shownRuns, all - window, window) / kWindow;
  std::printf("a printed line per step: first 1000 steps %.1f us, last 1000 of %d %.1f us, ratio %.2f (goal <= 1.5)\n",
              first * 1e6, steps, last * 1e6, last / first);
  const size_t showing = kShowingSteps;
  const double longLine = Median(longLineRuns, 0, showing) / kShowingSteps;
  const double printedLine = Median(lineRuns, 0, showing) / kShowingSteps;
  std::printf("runs of %d steps shown every %d (median of %d): a print on one long line %.1f us, a printed line %.1f us, ratio %.2f (goal <= 1.5)\n",
              kShowingSteps, kShowEvery, kShowingRepeats, longLine * 1e6, printedLine * 1e6, longLine / printedLine);
  const double silentTotal = Median(silentRuns, 0, all), shownTotal = Median(shownRuns, 0, all);
  std::printf("the whole run of %d steps (median of %d): console open %.3f s, no console %.3f s, ratio %.2f (goal <= 1.5)\n",
              steps, kRepeats, shownTotal, silentTotal, shownTotal / silentTotal);
  if (!allShown) std::printf("the console did not show the last lines of a run\n");
  if (g_consoleWindow)
    std::printf("the console's wait for a hand-over: %llu ms (three times its last text change, 33 ms at least)\n",
                static_cast<unsigned long long>(g_consoleWindow->interval));
  SetScriptConsole(nullptr);
  if (g_consoleWindow) DestroyWindow(g_consoleWindow->hwnd);
  owner->noQuit = true;
  delete owner;
  return 0;
}
