// The optimisation dialog through the real program on the P-loop example: settings typed into
// its controls from outside, a weighted full search over K, the notice read from the real timed
// box, the saved K, and the transient process of the result against the engine's own run.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/transient_run.h"
#include "analysis/transient_table.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/variables.h"
#include "program_runner.h"
#include "support/stream_builder.h"

namespace {

constexpr int kCmdOptimization = 2170;
constexpr int kCmdSave = 16666;
constexpr int kCmdCopy = 16810;
constexpr int kOptTickAll = 9130;
constexpr int kOptTransient = 16288;
constexpr int kOptRun = 21802;
constexpr int kFullSearch = 4;
constexpr wchar_t kDialogTitle[] = L"Параметрическая оптимизация";

// A drop-down list's item of that text chosen as a user's choice reports it.
void Choose(HWND dialog, HWND combo, int index) {
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void Type(HWND edit, const wchar_t* text) {
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
}

// Clicks the variable grid's cell from the dump's rectangle and types into the editor it opens.
void TypeIntoCell(Program& program, HWND main, const std::vector<std::string>& dump, int row, int column,
                  const wchar_t* text) {
  HWND grid = DumpedHandle(NamedDumpField(dump, "opt_control", "grid"));
  const std::string prefix = std::to_string(row) + "\t" + std::to_string(column) + "\t";
  int l = 0, t = 0, r = 0, b = 0;
  for (const std::string& cell : Lines(dump, "opt_cell"))
    if (cell.compare(0, prefix.size(), prefix) == 0) sscanf(cell.c_str() + prefix.size(), "%d\t%d\t%d\t%d", &l, &t, &r, &b);
  ASSERT_LT(l, r) << "cell " << row << "," << column;
  const LPARAM at = MAKELPARAM((l + r) / 2, (t + b) / 2);
  PostMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(grid, WM_LBUTTONUP, 0, at);
  program.Dump(main);
  HWND editor = FindWindowExW(grid, nullptr, L"Edit", nullptr);
  ASSERT_NE(editor, nullptr) << "the cell's editor";
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
  program.Dump(main);
}

// The program's message box text read while it shows; the box is left to close by itself.
std::wstring ReadTimedBox(Program& program) {
  for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(20)) {
    HWND box = program.FindBox();
    if (!box) continue;
    wchar_t text[512] = {}, caption[64] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    GetWindowTextW(box, caption, 64);
    for (DWORD gone = GetTickCount() + kWaitMs; IsWindow(box) && GetTickCount() < gone;) Sleep(50);
    return std::wstring(caption) + L": " + text;
  }
  return L"<no box>";
}

// Closes the dialog and waits for it to go: commands posted to the main window meanwhile would
// wait for its modal loop, after any dump asked for later.
void CloseDialog(HWND dialog) {
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  for (DWORD until = GetTickCount() + kWaitMs; IsWindow(dialog) && GetTickCount() < until;) Sleep(20);
}

double ReferenceBestK() {
  std::istringstream in(ReadBytes(DALV_OPTIMISATION_REFERENCE));
  std::string name;
  double value = 0;
  while (in >> name >> value)
    if (name == "ploop_best_k") return value;
  return -1;
}

std::string ShownNumber(double v) {
  char16_t text[kNumberBufferSize];
  FormatDouble(v, text, 0);
  std::wstring wide;
  for (const char16_t* c = text; *c; ++c) wide += static_cast<wchar_t>(*c);
  return Utf8(wide);
}

// The clipboard table the engine itself makes for the scheme's shown points at that step and period.
std::string EngineTable(Scheme& scheme, double step, double period) {
  if (scheme.Check() || scheme.Reset(step)) return "<refused>";
  ArrayOf<blk::Point*> points;
  scheme.CollectPoints(points);
  ArrayOf<HtPlot*> plots;
  for (int64_t i = 0; i < points.count; ++i)
    if (points.items[i]->shown)
      if (HtPlot* plot = MakePlot(points.items[i])) plots.Add(plot);
  TransientRun run;
  run.root = &scheme;
  run.step = step;
  run.period = period;
  RunPeriod(run, plots, nullptr);
  CMemoryStream table;
  WriteTransientTable(table, plots, step, false);
  FreePlots(plots);
  return std::string(reinterpret_cast<const char*>(table.GetData()), static_cast<size_t>(table.GetSize()));
}

std::string Clipboard() {
  if (!OpenClipboard(nullptr)) return "<no clipboard>";
  HANDLE data = GetClipboardData(CF_TEXT);
  std::string text = data ? static_cast<const char*>(GlobalLock(data)) : "";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  return text;
}

TEST_F(ProgramTest, OptimisationOfThePLoopGain) {
  const double bestK = ReferenceBestK();
  ASSERT_GT(bestK, 0);
  const std::wstring file = TempFolder() + L"dalv оптимизация ploop.dalv";
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  Program program(L"\"" + file + L"\"", {file});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(NamedDumpField(program.Dump(main), "variable", "K"), "0.1");

  PostMessageW(main, WM_COMMAND, kCmdOptimization, 0);
  HWND dialog = program.FindForm(kDialogTitle);
  ASSERT_NE(dialog, nullptr);
  std::vector<std::string> dump = program.Dump(main);
  auto control = [&](const char* name) { return DumpedHandle(NamedDumpField(dump, "opt_control", name)); };
  HWND input = control("input");
  HWND output = control("output");
  Choose(dialog, input, static_cast<int>(SendMessageW(input, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(L"in"))));
  Choose(dialog, output, static_cast<int>(SendMessageW(output, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                       reinterpret_cast<LPARAM>(L"out"))));
  Choose(dialog, control("outputKind"), 0);
  Type(control("inputMin"), L"1.0");
  Type(control("inputMax"), L"1.0");
  Type(control("inputLevels"), L"1");
  Type(control("step"), L"0.01");
  Type(control("period"), L"20");
  PostMessageW(dialog, WM_COMMAND, kOptTickAll, 0);
  dump = program.Dump(main);
  TypeIntoCell(program, main, dump, 1, 2, L"0.1");
  TypeIntoCell(program, main, dump, 1, 3, L"10");
  Choose(dialog, control("method"), kFullSearch);
  Type(control("gridPoints"), L"50");
  Choose(dialog, control("quality"), 0);
  dump = program.Dump(main);
  ASSERT_EQ(Lines(dump, "opt_row").size(), 2u);
  EXPECT_EQ(Lines(dump, "opt_row")[1], "1\t1\t0.1\t0.1\t10") << "K ticked, 0.1..10";
  EXPECT_EQ(NamedDumpField(dump, "opt_control", "gridPoints").back(), '1') << "shown for the full search";
  EXPECT_EQ(NamedDumpField(dump, "opt_control", "iterations").back(), '0') << "hidden for the full search";
  const std::vector<std::string> weights = Lines(dump, "opt_weight");
  ASSERT_EQ(weights.size(), 4u);
  EXPECT_EQ(weights[0] + " " + weights[1] + " " + weights[2] + " " + weights[3], "0\t20 1\t70 2\t70 3\t70");

  PostMessageW(dialog, WM_COMMAND, kOptRun, 0);
  EXPECT_EQ(ReadTimedBox(program), L"Оптимизация: Оптимизация завершена. Оптимальное решение было применено.");
  dump = program.Dump(main);
  EXPECT_EQ(NamedDumpField(dump, "variable", "K"), ShownNumber(bestK));
  EXPECT_EQ(Lines(dump, "opt_tab")[0], "2\t3");
  EXPECT_EQ(NamedDumpField(dump, "opt_control", "transient").back(), '1');

  // Saved from the editor, the file holds the engine's K.
  CloseDialog(dialog);
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_FALSE(program.HasMessageBox());
  BuildBlockPalette();
  Scheme saved;
  ASSERT_TRUE(LoadSchemeFileBytes(saved, ReadBytes(file)));
  ASSERT_NE(saved.variables->Find(u"K"), nullptr);
  EXPECT_DOUBLE_EQ(saved.variables->Find(u"K")->value, bestK);

  // The transient process of the result from the dialog: the window's table is the engine's.
  PostMessageW(main, WM_COMMAND, kCmdOptimization, 0);
  dialog = program.FindForm(kDialogTitle);
  ASSERT_NE(dialog, nullptr);
  PostMessageW(dialog, WM_COMMAND, kOptTransient, 0);
  HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
  ASSERT_NE(setup, nullptr);
  PostMessageW(FindWindowExW(setup, nullptr, L"Button", L"OK"), BM_CLICK, 0, 0);
  for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
    std::vector<std::string> transient = Lines(program.Dump(main), "transient");
    // index, idle, curves, window
    if (transient.size() == 1 && transient[0].compare(transient[0].find('\t'), 3, "\t1\t") == 0) break;
  }
  CloseDialog(dialog);
  PostMessageW(main, WM_COMMAND, kCmdCopy, 0);
  ASSERT_TRUE(TableTransfersEnded(program, main));
  Scheme engine;
  ASSERT_TRUE(LoadSchemeFileBytes(engine, ReadBytes(file)));
  const std::string expected = EngineTable(engine, 0.01, 20.0);
  const std::string copied = Clipboard();
  EXPECT_EQ(copied.substr(0, copied.find("\r\n")), expected.substr(0, expected.find("\r\n")));
  EXPECT_EQ(copied.size(), expected.size());
  EXPECT_TRUE(copied == expected) << "the clipboard table is the engine's run";
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "closed without a question: saved";
  DeleteFileW(file.c_str());
}

}  // namespace
