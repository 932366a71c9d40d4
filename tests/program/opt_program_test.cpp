// The optimisation dialog through the real program on the P-loop example: settings typed into
// its controls from outside, a weighted full search over K, the notice read from the real timed
// box, the saved K, and the transient process of the result against the engine's own run; and the
// user's searches that apply the K there was, or another, with the scheme's mark and undo.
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

// The user's click on the dialog's button of that caption, shown on its page.
bool ClickShownButton(Program& program, HWND dialog, const wchar_t* caption) {
  HWND button = ShownChildWithText(dialog, caption);
  if (!button) return false;
  UserClicksMiddle(button);
  program.TakeInput();
  return true;
}

// The variable grid's cell, from the dump's rectangles (grid coordinates).
RECT VariableCell(const std::vector<std::string>& dump, int row, int column) {
  const std::string prefix = std::to_string(row) + "\t" + std::to_string(column) + "\t";
  int l = 0, t = 0, r = 0, b = 0;
  for (const std::string& cell : Lines(dump, "opt_cell"))
    if (cell.compare(0, prefix.size(), prefix) == 0) sscanf(cell.c_str() + prefix.size(), "%d\t%d\t%d\t%d", &l, &t, &r, &b);
  return {l, t, r, b};
}

// The user's click on a range cell of K's row, its text typed over and Enter.
void UserTypesIntoRangeCell(Program& program, HWND main, int column, const wchar_t* text) {
  const std::vector<std::string> dump = program.Dump(main);
  HWND grid = DumpedHandle(NamedDumpField(dump, "opt_control", "grid"));
  const RECT cell = VariableCell(dump, 1, column);
  UserClicks(grid, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}, 1);
  program.TakeInput();
  ASSERT_TRUE(WaitUntil([grid] { return FindWindowExW(grid, nullptr, L"Edit", nullptr) != nullptr; })) << "the cell's editor";
  UserChord({}, VK_END);
  UserChord(VK_SHIFT, VK_HOME);
  UserType(text);
  UserKey(VK_RETURN);
  program.TakeInput();
}

// The user's search over K's range from the ribbon's "Оптимизация": the points typed the first
// time (the dialog keeps them), K ticked the first time, its range typed, "Запуск!", the notice
// waited out, and the dialog left by Escape.
void UserSearchesK(Program& program, HWND main, bool first, const wchar_t* from, const wchar_t* to) {
  ASSERT_TRUE(ClickRibbonButton(program, main, kCmdOptimization));
  HWND dialog = program.FindForm(kDialogTitle);
  ASSERT_NE(dialog, nullptr);
  if (first) {
    std::vector<std::string> dump = program.Dump(main);
    for (const auto& [name, point] : {std::pair<const char*, const wchar_t*>{"input", L"in"}, {"output", L"out"}}) {
      HWND list = DumpedHandle(NamedDumpField(dump, "opt_control", name));
      UserClicksMiddle(list);  // the list drops down; the point's name typed chooses it
      program.TakeInput();
      UserType(point);
      UserKey(VK_RETURN);
      program.TakeInput();
      EXPECT_EQ(TextShownBy(list), point) << name;
    }
  }
  ASSERT_TRUE(ClickShownButton(program, dialog, L"Далее »"));
  if (first) {  // the tick stands at the cell's left
    const std::vector<std::string> dump = program.Dump(main);
    const RECT cell = VariableCell(dump, 1, 0);
    UserClicks(DumpedHandle(NamedDumpField(dump, "opt_control", "grid")), POINT{cell.left + 12, (cell.top + cell.bottom) / 2}, 1);
    program.TakeInput();
  }
  UserTypesIntoRangeCell(program, main, 2, from);
  UserTypesIntoRangeCell(program, main, 3, to);
  EXPECT_EQ(Lines(program.Dump(main), "opt_row").at(1), "1\t1\t0.1\t" + Utf8(from) + "\t" + Utf8(to));
  ASSERT_TRUE(ClickShownButton(program, dialog, L"Далее »"));
  ASSERT_TRUE(ClickShownButton(program, dialog, L"Запуск!"));
  EXPECT_EQ(ReadTimedBox(program), L"Оптимизация: Оптимизация завершена. Оптимальное решение было применено.");
  ASSERT_TRUE(WaitForFocus(dialog));
  UserKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([dialog] { return !IsWindow(dialog); })) << "left by Escape";
}

// A search whose best K is the K there was (its range holds that one value) applies it and marks
// nothing: the scheme's window shows no mark, Undo stays disabled and the history as it was. A
// search that finds another K marks the scheme with one step, which the user's Ctrl+Z in the
// editor takes back. (Every search marked the scheme changed.)
TEST_F(ProgramTest, OptimisationMarksOnlyTheKItChanges) {
  const std::wstring file = TempFolder() + L"dalv оптимизация отметка.dalv";
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  Program program(L"\"" + file + L"\"", {file});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  HWND editor = OpenedDocument(program);
  ASSERT_NE(editor, nullptr);
  const Marks before = MarksOf(program, main);
  ASSERT_FALSE(before.modified);
  ASSERT_FALSE(before.undo);

  UserSearchesK(program, main, true, L"0.1", L"0.1");
  EXPECT_EQ(NamedDumpField(program.Dump(main), "variable", "K"), "0.1");
  Marks marks = MarksOf(program, main);
  EXPECT_FALSE(marks.modified) << "the K there was, applied, marks nothing";
  EXPECT_FALSE(marks.undo);
  EXPECT_EQ(marks.history, before.history);

  UserSearchesK(program, main, false, L"0.1", L"10");
  EXPECT_NE(NamedDumpField(program.Dump(main), "variable", "K"), "0.1");
  marks = MarksOf(program, main);
  EXPECT_TRUE(marks.modified) << "another K";
  EXPECT_TRUE(marks.undo);
  EXPECT_EQ(DumpFields(marks.history).at(1), "1") << "one step";
  EXPECT_TRUE(SaveScreenshot(main, u"opt_marks_changed.png"));

  UserClicks(editor, POINT{600, 500}, 1);  // the editor's empty room takes the keyboard
  program.TakeInput();
  UserChord(VK_CONTROL, 'Z');
  program.TakeInput();
  EXPECT_EQ(NamedDumpField(program.Dump(main), "variable", "K"), "0.1") << "Ctrl+Z gives K back";
  EXPECT_FALSE(program.HasMessageBox());
  DeleteFileW(file.c_str());
}

}  // namespace
