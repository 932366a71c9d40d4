// The phase portrait of the real program driven from outside: the setup dialog filled in by
// keyboard, a sweep of three trajectories, the copied table against the engine's transient samples
// and the continuous link's spiral, and the export written through the scripted save dialog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "analysis/transient_run.h"
#include "model/format.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/variables.h"
#include "program_runner.h"
#include "support/stream_builder.h"

namespace {

constexpr int kCmdPhasePortrait = 64206;
constexpr int kCmdCopy = 16810;
constexpr int kExport = 59255;
constexpr double kStep = 0.001;
constexpr double kPeriod = 60.0;
constexpr double kSweep[] = {1.5, 1.0, 0.5};  // computed newest first
constexpr double kLevel = 2.0;                // the generator's output
constexpr double kDamping = 0.2;              // the link's zeta, with T = 1

void Type(HWND edit, const wchar_t* text) {
  PostMessageW(edit, EM_SETSEL, 0, -1);
  for (const wchar_t* c = text; *c; ++c) PostMessageW(edit, WM_CHAR, *c, 0);
}

// "name value" lines of the committed reference of the spiral.
std::map<std::string, double> SpiralReference() {
  std::map<std::string, double> values;
  std::istringstream in(ReadBytes(DALV_OPTIMISATION_REFERENCE));
  std::string name;
  double v;
  while (in >> name >> v)
    if (name.rfind("spiral_", 0) == 0) values[name] = v;
  return values;
}

// The engine's transient samples of "x" with the variable k at `k`, as the transient window runs them.
std::vector<double> TransientSamples(double k) {
  BuildBlockPalette();
  const std::string bytes = ReadBytes(DALV_PORTRAIT_FIXTURE);
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, bytes) || !scheme.variables || !scheme.variables->Find(u"k")) return {};
  scheme.variables->Find(u"k")->value = k;
  if (scheme.Check() || scheme.Reset(kStep)) return {};
  TransientRun run;
  run.root = &scheme;
  run.step = kStep;
  run.period = kPeriod;
  ArrayOf<HtPlot*> plots;
  plots.Add(MakePlot(scheme.FindPoint(u"x", nullptr)));
  std::vector<double> samples;
  if (RunPeriod(run, plots, nullptr) == RunResult::kCompleted)
    samples.assign(plots.items[0]->samples, plots.items[0]->samples + plots.items[0]->count);
  FreePlots(plots);
  return samples;
}

// A cell of the table read as a number (NaN for a cell that, whole, is none).
double PortraitCellValue(const std::string& cell) {
  double v = 0;
  const std::from_chars_result r = std::from_chars(cell.data(), cell.data() + cell.size(), v);
  return r.ec == std::errc() && r.ptr == cell.data() + cell.size() ? v : std::nan("");
}

TEST_F(ProgramTest, PhasePortraitSweepCopyAndExport) {
  const std::wstring exportPath = TempFolder() + L"phase portrait export.xls";
  DeleteFileW(exportPath.c_str());
  Program program(L"\"" DALV_PORTRAIT_FIXTURE L"\"", {exportPath});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_COMMAND, kCmdPhasePortrait, 0);
  HWND dialog = program.FindForm(L"Настройка фазового портрета");
  ASSERT_NE(dialog, nullptr);
  std::vector<HWND> lists = Children(dialog, L"SysListView32");
  std::vector<HWND> edits = Children(dialog, L"Edit");
  std::vector<HWND> buttons = Children(dialog, L"Button");
  ASSERT_EQ(lists.size(), 3u);  // X, Y, variables
  ASSERT_GE(edits.size(), 5u);  // step, period, from, to, sweep step
  HWND sweepRadio = nullptr, ok = nullptr;
  for (HWND b : buttons) {
    wchar_t text[64] = {};
    GetWindowTextW(b, text, 64);
    if (std::wstring(text) == L"Множество в зависимости от переменной") sweepRadio = b;
    if (std::wstring(text) == L"OK") ok = b;
  }
  ASSERT_NE(sweepRadio, nullptr);
  ASSERT_NE(ok, nullptr);
  PostMessageW(lists[0], WM_KEYDOWN, VK_HOME, 0);  // X: "x"
  PostMessageW(lists[1], WM_KEYDOWN, VK_HOME, 0);  // Y: "dX/dt"
  Type(edits[0], L"0.001");
  Type(edits[1], L"60");
  SendMessageW(sweepRadio, BM_CLICK, 0, 0);
  PostMessageW(lists[2], WM_KEYDOWN, VK_HOME, 0);  // the variable "k"
  Type(edits[2], L"0.5");
  Type(edits[3], L"1.5");
  Type(edits[4], L"0.5");
  std::vector<std::string> setup = Lines(program.Dump(main), "ppsetup");
  ASSERT_EQ(setup.size(), 1u);
  EXPECT_EQ(setup[0], "x\tdX/dt|x\tk\t0\t0\t0\t1") << "items, selections and OK enabled";
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ok), BN_CLICKED), reinterpret_cast<LPARAM>(ok));

  // Idle with three trajectories.
  std::vector<std::string> dump;
  for (DWORD until = GetTickCount() + 4 * kWaitMs; GetTickCount() < until; Sleep(200)) {
    dump = program.Dump(main);
    std::vector<std::string> portrait = Lines(dump, "portrait");
    if (portrait.size() == 1 && portrait[0].find("\t0\t") != std::string::npos && Lines(dump, "trajectory").size() == 3)
      break;
  }
  std::vector<std::string> trajectories = Lines(dump, "trajectory");
  ASSERT_EQ(trajectories.size(), 3u);
  EXPECT_EQ(trajectories[0].substr(0, trajectories[0].find('\t')), u8"x : dX/dt. При k=1.5");
  const size_t points = static_cast<size_t>(std::stoll(trajectories[0].substr(trajectories[0].rfind('\t') + 1)));

  PostMessageW(main, WM_COMMAND, kCmdCopy, 0);
  ASSERT_TRUE(TableTransfersEnded(program, main)) << "the copy";
  const std::string copied = ClipboardUtf16();
  std::vector<std::vector<std::string>> rows = Rows(copied);
  ASSERT_EQ(rows.size(), points + 2);
  ASSERT_EQ(rows[0].size(), 9u);
  EXPECT_EQ(rows[0][0], u8"x : dX/dt. При k=1.5");
  EXPECT_EQ(rows[1][0] + rows[1][1] + rows[1][2], "xyt");

  const std::map<std::string, double> reference = SpiralReference();
  ASSERT_TRUE(reference.count("spiral_end_x"));
  for (size_t j = 0; j < 3; ++j) {
    const double k = kSweep[j];
    const std::vector<double> x = TransientSamples(k);
    ASSERT_EQ(x.size(), points) << "k = " << k;
    std::vector<double> times, rates;
    for (size_t i = 0; i < points; ++i) {
      const std::vector<std::string>& row = rows[i + 2];
      ASSERT_EQ(row.size(), 9u) << i;
      const double rate = (x[i] - (i ? x[i - 1] : 0.0)) / kStep;
      // Each cell reads back to the window's own number.
      ASSERT_EQ(PortraitCellValue(row[3 * j]), x[i]) << "k = " << k << ", point " << i << ": " << row[3 * j];
      ASSERT_EQ(PortraitCellValue(row[3 * j + 1]), rate) << "k = " << k << ", point " << i << ": " << row[3 * j + 1];
      rates.push_back(rate);
      times.push_back(std::stod(row[3 * j + 2]));
    }
    // The end near (k·level, 0); the rate crossing zero every half period of the damped oscillation.
    EXPECT_NEAR(x.back(), k * kLevel, 1e-3) << k;
    EXPECT_NEAR(rates.back(), 0.0, 1e-3) << k;
    const double halfPeriod = std::acos(-1.0) / std::sqrt(1 - kDamping * kDamping);
    std::vector<double> crossings;
    for (size_t i = 2; i < points; ++i)
      if ((rates[i - 1] > 0) != (rates[i] > 0)) crossings.push_back(times[i]);
    ASSERT_GE(crossings.size(), 4u) << k;
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(crossings[i] - crossings[i - 1], halfPeriod, 0.02) << k;
    if (k != 1.5) continue;
    // The committed spiral of the continuous link, within the engine test's tolerance.
    for (const double when : {1.0, 2.0, 5.0, 10.0}) {
      const size_t i = static_cast<size_t>(std::llround(when / kStep));
      const std::string name = FormatString("%g", when);
      EXPECT_NEAR(std::stod(rows[i + 2][0]), reference.at("spiral_x_" + name), 5e-3) << when;
      EXPECT_NEAR(std::stod(rows[i + 2][1]), reference.at("spiral_v_" + name), 5e-3) << when;
    }
    for (size_t i = 0; i < 4; ++i)
      EXPECT_NEAR(crossings[i], reference.at("spiral_crossing_" + std::to_string(i)), 10 * kStep) << i;
  }

  // The export through the scripted save dialog: the same table in UTF-16 after the mark.
  std::vector<std::string> portrait = Lines(dump, "portrait");
  ASSERT_EQ(portrait.size(), 1u);
  HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(portrait[0])));
  PostMessageW(window, WM_COMMAND, kExport, 0);
  ASSERT_TRUE(TableTransfersEnded(program, main)) << "the export";
  EXPECT_EQ(ReadBytes(exportPath), std::string("\xFF\xFE", 2) + copied);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(exportPath.c_str());
}

}  // namespace
