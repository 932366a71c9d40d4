// The fuzzy dialog's drop-down lists in the real program, met with real clicks and keys: a list
// left without a confirmed choice (an item highlighted with Down, then Tab) shows the choice in
// force again, and the dialog holds it (a function's kind: its description, parameters, plot and
// the saved record; the rules' style: the rule text); Down and Enter apply the highlighted item.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/generators.h"
#include "fuzzy/fuzzy_block.h"
#include "fuzzy/membership.h"
#include "model/points.h"
#include "program_runner.h"
#include "support/block_harness.h"
#include "support/fuzzy_systems.h"
#include "support/screen_pixels_ui.h"
#include "support/stream_builder.h"

namespace {

constexpr wchar_t kFuzzyBoxesDialogTitle[] = L"Блок на основе нечеткой логики (Fuzzy)";
constexpr POINT kFuzzyBoxesBlockAt = {200, 100};

// One input "err" with the triangle "lo", one output "u" with the triangle "mid", one rule.
const char kFuzzyBoxesSystem[] =
    "[System]\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
    "[Input1]\nName='err'\nRange=[-1 1]\nNumMFs=1\nMF1='lo':'trimf',[-1 0 1]\n"
    "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=1\nMF1='mid':'trimf',[-1 0 1]\n"
    "[Rules]\n1, 1 (1) : 1\n";

// A ".dalv" file: a sine into the fuzzy block of `system`, its output into the point "u".
std::wstring FuzzyBoxesSchemeFile(const wchar_t* name, const char* system = kFuzzyBoxesSystem) {
  BuildBlockPalette();
  BlockHarness h;
  auto* sine = h.Add<blk::SinGenerator>();
  sine->x = 40;
  sine->y = kFuzzyBoxesBlockAt.y;
  auto* block = h.Add<blk::Fuzzy>();
  EXPECT_TRUE(LoadFis(block->system, system));
  block->UpdatePorts();
  block->x = kFuzzyBoxesBlockAt.x;
  block->y = kFuzzyBoxesBlockAt.y;
  auto* point = h.Add<blk::Point>();
  point->SetName(u"u");
  point->x = kFuzzyBoxesBlockAt.x + 200;
  point->y = kFuzzyBoxesBlockAt.y;
  BlockHarness::Connect(sine, 0, block, 0);
  BlockHarness::Connect(block, 0, point, 0);
  const std::wstring file = TempFolder() + name;
  WriteBytes(file, SchemeFileBytes(h.scheme));
  return file;
}

// The visible window of that class in the dialog whose text is `text`; null when none is.
HWND VisibleShowing(HWND dialog, const wchar_t* className, const std::wstring& text) {
  for (HWND window : Children(dialog, className))
    if (IsWindowVisible(window) && TextShownBy(window) == text) return window;
  return nullptr;
}

// The visible drop-down list of the dialog whose text begins with `start`.
HWND VisibleBoxStartingWith(HWND dialog, const std::wstring& start) {
  for (HWND box : Children(dialog, L"ComboBox"))
    if (IsWindowVisible(box) && TextShownBy(box).compare(0, start.size(), start) == 0) return box;
  return nullptr;
}

// The user opens the list with a click on the box, highlights the next item with Down and leaves
// the list with `leavingKey`; the box's text while the item is highlighted.
std::wstring HighlightNextAndLeave(Program& program, HWND box, WORD leavingKey) {
  RECT r;
  GetClientRect(box, &r);
  UserClicks(box, POINT{r.right / 2, r.bottom / 2}, 1);
  program.TakeInput();
  UserKey(VK_DOWN);
  program.TakeInput();
  const std::wstring highlighted = TextShownBy(box);
  UserKey(leavingKey);
  program.TakeInput();
  return highlighted;
}

// The fuzzy dialog opened by the user's double click on the block, with the panel of the tree's
// row `row` (Входы, err, lo, …; below 0 the last, "Правила") chosen by the keys; null when it does
// not come.
HWND OpenFuzzyBoxesDialog(Program& program, int row) {
  HWND editor = OpenedDocument(program);
  if (!editor) return nullptr;
  UserDoubleClick(editor, POINT{kFuzzyBoxesBlockAt.x + 20, kFuzzyBoxesBlockAt.y + 20});
  HWND dialog = program.FindForm(kFuzzyBoxesDialogTitle);
  if (!dialog) return nullptr;
  std::vector<HWND> trees = Children(dialog, L"SysTreeView32");
  if (trees.size() != 1) return nullptr;
  RECT r;
  GetClientRect(trees[0], &r);
  UserClicks(trees[0], POINT{r.right / 2, r.bottom - 4}, 1);  // below the items
  program.TakeInput();
  UserKey(row < 0 ? VK_END : VK_HOME);
  for (int i = 0; i < row; ++i) UserKey(VK_DOWN);
  program.TakeInput();
  return dialog;
}

// The dialog closed by its caption's close button and the scheme saved by Ctrl+S: the saved bytes.
std::string CloseAndSave(Program& program, HWND dialog, const std::wstring& file) {
  const std::string before = ReadBytes(file);
  if (!ClickCaptionButton(dialog, HTCLOSE) || !WaitUntil([&] { return !IsWindow(dialog); })) return "<dialog open>";
  HWND editor = OpenedDocument(program);
  if (!editor || !ClickCaption(editor) || !WaitForFocus(editor)) return "<no editor>";
  UserChord(VK_CONTROL, 'S');
  program.TakeInput();
  std::string saved;
  WaitUntil([&] { return (saved = ReadBytes(file)) != before && !saved.empty(); });
  return saved;
}

// Whether the program's first document holds changes not saved (its "modified" mark).
bool FirstDocumentModified(Program& program) {
  const std::vector<std::string> children = Lines(program.Dump(program.MainWindow()), "child");
  if (children.empty()) return true;
  std::vector<std::string> fields;
  std::istringstream in(children[0]);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields.size() < 5 || fields[4] != "0";
}

// A click on item `index` of the box's open list (the program's list window of the box's class).
void ClickItemOfProgramsOpenList(HWND box, LRESULT index) {
  HWND list = nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(box, &process);
  for (HWND w = FindWindowExW(nullptr, nullptr, L"ComboLBox", nullptr); w && !list;
       w = FindWindowExW(nullptr, w, L"ComboLBox", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == process && IsWindowVisible(w)) list = w;
  }
  if (!list) return;
  const LRESULT row = SendMessageW(box, CB_GETITEMHEIGHT, 0, 0);
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  UserClicks(list, POINT{20, static_cast<LONG>(row * (index - top) + row / 2)}, 1);
}

// The first variable's plot (the dialog's bordered window of the plots' height).
HWND FirstVariablePlot(HWND dialog) {
  HWND first = nullptr;
  LONG top = 0;
  for (HWND window : Children(dialog, L"MainClass")) {
    RECT r;
    GetWindowRect(window, &r);
    const bool plot = IsWindowVisible(window) && (GetWindowLongW(window, GWL_STYLE) & WS_BORDER) &&
                      r.bottom - r.top == 180;
    if (plot && (!first || r.top < top)) {
      first = window;
      top = r.top;
    }
  }
  return first;
}

std::vector<uint32_t> PlotPixels(HWND plot) {
  RECT r;
  GetWindowRect(plot, &r);
  return StillScreenPixels(r, 2000);
}

}  // namespace

// "Форма:" of the function "lo": opened, «linS …» highlighted with Down, left with Tab: the box
// shows the triangle again, as its description, parameters and plot do and the saved record says
// (the box read «linS …» while the function stayed a triangle). Down and Enter then make it a
// linear S-function everywhere. The rules' "Форма вывода:" likewise keeps its style, and the rule
// text, with Tab, and takes the next style with Enter.
TEST_F(ProgramTest, FuzzyBoxesLeftWithoutAChoiceShowTheChoiceInForce) {
  const fuzzy::MembershipFunctionKind* kinds = fuzzy::g_membershipFunctionKinds;
  auto kindNamed = [kinds](const char* typeName) -> const fuzzy::MembershipFunctionKind& {
    int i = 0;
    while (i + 1 < fuzzy::kMembershipFunctionKindCount && std::string(kinds[i].typeName) != typeName) ++i;
    return kinds[i];
  };
  const fuzzy::MembershipFunctionKind& triangle = kindNamed("trimf");
  const fuzzy::MembershipFunctionKind& linearS = kindNamed("linsmf");
  ASSERT_EQ(&triangle + 1, &linearS) << "Down from the triangle highlights the linear S-function";
  auto wide = [](const char16_t* text) { return std::wstring(text, text + std::char_traits<char16_t>::length(text)); };

  const std::wstring file = FuzzyBoxesSchemeFile(L"dalv program fuzzy boxes.dalv");
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  constexpr int kLoRow = 2;  // Входы, err, lo
  HWND dialog = OpenFuzzyBoxesDialog(program, kLoRow);
  ASSERT_NE(dialog, nullptr);
  HWND kindBox = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (kindBox = VisibleBoxStartingWith(dialog, wide(triangle.caption))) != nullptr; }));
  HWND plot = FirstVariablePlot(dialog);
  ASSERT_NE(plot, nullptr);
  const std::vector<uint32_t> trianglePlot = PlotPixels(plot);

  EXPECT_EQ(HighlightNextAndLeave(program, kindBox, VK_TAB), wide(linearS.caption)) << "highlighted in the open list";
  EXPECT_TRUE(WaitUntil([&] { return TextShownBy(kindBox) == wide(triangle.caption); })) << Utf8(TextShownBy(kindBox));
  EXPECT_NE(VisibleShowing(dialog, L"MainClass", wide(triangle.description)), nullptr) << "the kind's description";
  for (const wchar_t* parameter : {L"-1", L"0", L"1"})
    EXPECT_NE(VisibleShowing(dialog, L"Edit", parameter), nullptr) << "the parameter " << Utf8(parameter);
  EXPECT_TRUE(PlotPixels(plot) == trianglePlot) << "the plot shows the triangle";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_TRUE(SaveScreenshot(dialog, u"fuzzy_kind_box_left_by_tab.png"));
  std::string saved = CloseAndSave(program, dialog, file);
  EXPECT_NE(saved.find("MF1='lo':'trimf'"), std::string::npos) << saved;

  // Down and Enter: the highlighted kind is the function's.
  dialog = OpenFuzzyBoxesDialog(program, kLoRow);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return (kindBox = VisibleBoxStartingWith(dialog, wide(triangle.caption))) != nullptr; }));
  HighlightNextAndLeave(program, kindBox, VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return TextShownBy(kindBox) == wide(linearS.caption); })) << Utf8(TextShownBy(kindBox));
  EXPECT_TRUE(WaitUntil([&] { return VisibleShowing(dialog, L"MainClass", wide(linearS.description)) != nullptr; }));
  plot = FirstVariablePlot(dialog);
  ASSERT_NE(plot, nullptr);
  EXPECT_FALSE(PlotPixels(plot) == trianglePlot) << "the plot shows the new function";
  saved = CloseAndSave(program, dialog, file);
  EXPECT_NE(saved.find("MF1='lo':'linsmf'"), std::string::npos) << saved;

  // The rules' style.
  dialog = OpenFuzzyBoxesDialog(program, -1);
  ASSERT_NE(dialog, nullptr);
  HWND styleBox = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (styleBox = VisibleBoxStartingWith(dialog, L"")) != nullptr; }));
  const std::wstring style = TextShownBy(styleBox);
  HWND rules = nullptr;
  for (HWND edit : Children(dialog, L"Edit"))
    if (GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) rules = edit;
  ASSERT_NE(rules, nullptr);
  const std::wstring styledRules = TextShownBy(rules);
  ASSERT_NE(styledRules.find(L"err"), std::wstring::npos) << Utf8(styledRules);
  const std::wstring nextStyle = HighlightNextAndLeave(program, styleBox, VK_TAB);
  EXPECT_NE(nextStyle, style) << "highlighted in the open list";
  EXPECT_TRUE(WaitUntil([&] { return TextShownBy(styleBox) == style; })) << Utf8(TextShownBy(styleBox));
  EXPECT_EQ(TextShownBy(rules), styledRules);
  HighlightNextAndLeave(program, styleBox, VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return TextShownBy(styleBox) == nextStyle; })) << Utf8(TextShownBy(styleBox));
  EXPECT_TRUE(WaitUntil([&] { return TextShownBy(rules) != styledRules; })) << "the rules in the style chosen";
  EXPECT_FALSE(program.HasMessageBox());
  DeleteFileW(file.c_str());
}

// "Форма:" of the function "mid" (the triangle -10, 0, 10 between "lo" and "hi") confirmed on the
// kind it has with real keys and clicks: the list opened by a click and Enter, F4 and Enter, a click
// on the highlighted held kind, and Down, Up and Enter. The parameters stay -10, 0, 10, the scheme
// stays unchanged, and saved, the record holds the three functions as they were, in their order.
// (Each threw the parameters away, -0.5, 0, 0.5, and moved "mid" to the end of the list.)
TEST_F(ProgramTest, TheFuzzyKindConfirmedOnTheKindInForceChangesNothing) {
  const char kMiddleTriangle[] =
      "[System]\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
      "[Input1]\nName='err'\nRange=[-10 10]\nNumMFs=3\n"
      "MF1='lo':'trimf',[-20 -10 0]\nMF2='mid':'trimf',[-10 0 10]\nMF3='hi':'trimf',[0 10 20]\n"
      "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=1\nMF1='z':'trimf',[-1 0 1]\n"
      "[Rules]\n2, 1 (1) : 1\n";
  const std::wstring file = FuzzyBoxesSchemeFile(L"dalv program fuzzy kind again.dalv", kMiddleTriangle);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  constexpr int kMidRow = 3;  // Входы, err, lo, mid
  HWND dialog = OpenFuzzyBoxesDialog(program, kMidRow);
  ASSERT_NE(dialog, nullptr);
  const std::wstring triangle = L"tri - треугольник";
  HWND kindBox = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (kindBox = VisibleBoxStartingWith(dialog, L"tri")) != nullptr; }));
  ASSERT_EQ(TextShownBy(kindBox), triangle);
  const LRESULT held = SendMessageW(kindBox, CB_GETCURSEL, 0, 0);
  auto parametersShown = [&] {
    for (const wchar_t* parameter : {L"-10", L"0", L"10"})
      if (!VisibleShowing(dialog, L"Edit", parameter)) return false;
    return true;
  };
  ASSERT_TRUE(parametersShown());
  auto opened = [&] { return WaitUntil([&] { return SendMessageW(kindBox, CB_GETDROPPEDSTATE, 0, 0) != 0; }); };
  auto openByClick = [&] {
    RECT r;
    GetClientRect(kindBox, &r);
    UserClicks(kindBox, POINT{r.right / 2, r.bottom / 2}, 1);
    program.TakeInput();
    return opened();
  };
  auto openByF4 = [&] {
    UserKey(VK_F4);
    program.TakeInput();
    return opened();
  };
  auto keys = [](std::initializer_list<WORD> pressed) {
    for (WORD key : pressed) UserKey(key);
  };
  const struct {
    const char* name;
    std::function<bool()> open;
    std::function<void()> confirm;
  } ways[] = {
      {"a click and Enter", openByClick, [&] { keys({VK_RETURN}); }},
      {"F4 and Enter", openByF4, [&] { keys({VK_RETURN}); }},
      {"a click on the highlighted held kind", openByClick, [&] { ClickItemOfProgramsOpenList(kindBox, held); }},
      {"Down, Up and Enter", openByClick, [&] { keys({VK_DOWN, VK_UP, VK_RETURN}); }},
  };
  for (const auto& way : ways) {
    ASSERT_TRUE(way.open()) << way.name << ": the list opened";
    way.confirm();
    program.TakeInput();
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(kindBox, CB_GETDROPPEDSTATE, 0, 0) == 0; })) << way.name;
    EXPECT_EQ(TextShownBy(kindBox), triangle) << way.name;
    EXPECT_TRUE(parametersShown()) << way.name << ": the parameters -10, 0, 10";
    EXPECT_FALSE(FirstDocumentModified(program)) << way.name << ": the scheme changed";
    EXPECT_FALSE(program.HasMessageBox()) << way.name;
  }
  EXPECT_TRUE(SaveScreenshot(dialog, u"fuzzy_kind_confirmed_again.png"));
  const std::string saved = CloseAndSave(program, dialog, file);
  for (const char* function : {"MF1='lo':'trimf',[-20.000000 -10.000000 0.000000]",
                               "MF2='mid':'trimf',[-10.000000 0.000000 10.000000]",
                               "MF3='hi':'trimf',[0.000000 10.000000 20.000000]"})
    EXPECT_NE(saved.find(function), std::string::npos) << function << " in\n" << saved;
  DeleteFileW(file.c_str());
}
