// The optimisation dialog on the P-loop example in the real main window: shown fields, the
// variable grid, a failing start, weighted and multi-criteria searches, the results tab, closes
// during a search or a transient run, and variables that go away after a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "analysis/ht_form.h"
#include "analysis/ht_setup_dialog.h"
#include "analysis/opt_dialog.h"
#include "analysis/opt_dialog_rules.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/program_notifier.h"
#include "app_test_env.h"
#include "frequency_test_env.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/typed_number.h"
#include "model/scheme_busy.h"
#include "model/table_numbers.h"
#include "model/variables.h"
#include "support/clipboard_html_ui.h"
#include "support/modal_steps_ui.h"
#include "support/opt_settings_guard.h"
#include "support/ploop_example.h"
#include "support/reference_data.h"
#include "support/repaint_check_ui.h"
#include "support/screen_pixels_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "support/window_capture_ui.h"
#include "ui/buttons.h"
#include "ui/clipboard.h"
#include "ui/clipboard_text.h"
#include "ui/framework.h"
#include "ui/grid.h"
#include "ui/group_boxes.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/loop_guard.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"
#include "ui/qel_messages.h"
#include "ui/ribbon.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"
#include "ui/track_bar.h"

namespace {

constexpr double kStartK = 0.1;
// Pumping lets each evaluation's repaint through: the figures are compared as shown.
constexpr double kReferenceTolerance = 1e-9;

// The boxes and help of the test, answering questions with Cancel (a close then stays refused).
class OptDialogs : public UserDialogs {
 public:
  struct Box {
    std::u16string text, caption;
    DWORD milliseconds;
    bool dialogOpen;  // an optimisation dialog was still open when it showed
  };
  OptDialogs() : previous_(&GetUserDialogs()) { SetUserDialogs(this); }
  ~OptDialogs() override { SetUserDialogs(previous_); }
  int ShowMessage(HWND, const char16_t* text, const char16_t* caption, UINT style) override {
    messages.push_back({text ? text : u"", caption ? caption : u"", 0, FindOptDialog() != nullptr});
    return (style & MB_TYPEMASK) == MB_YESNOCANCEL ? IDCANCEL : IDOK;
  }
  int ShowTimedNotice(HWND, const char16_t* text, const char16_t* caption, UINT, DWORD ms) override {
    notices.push_back({text ? text : u"", caption ? caption : u"", ms, FindOptDialog() != nullptr});
    return kTimedOut;
  }
  HWND OpenHelp(HWND, const char16_t* topic, UINT, DWORD_PTR) override {
    helpTopics.push_back(topic ? topic : u"");
    return nullptr;
  }
  std::vector<Box> messages, notices;
  std::vector<std::u16string> helpTopics;

 private:
  UserDialogs* previous_;
};

void Select(CQelComboBox* combo, int index) {
  combo->Send(CB_SETCURSEL, static_cast<WPARAM>(index));
  SendMessageW(GetOwnerForm(combo->hwnd), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->hwnd));
}

int IndexOf(CQelComboBox* combo, const char16_t* text) {
  return static_cast<int>(combo->Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

// Pumps until every queued modal step has run (about two seconds at most).
void PumpUntilStepsDone() {
  for (int i = 0; i < 400 && !ModalStepsDone(); ++i) {
    PumpPending();
    Sleep(5);
  }
  PumpPending();
}

bool Shown(CQelControl* control) { return control && IsWindowVisible(control->hwnd); }

std::u16string Text(CQelControl* control) {
  wchar_t text[256] = {};
  GetWindowTextW(control->hwnd, text, 256);
  return AsU16(text);
}

OptEntry* Entry(OptDialog* d, const char16_t* name) {
  for (OptEntry& e : d->entries)
    if (e.name == name) return &e;
  return nullptr;
}

// The first step of a transient run from the dialog: the dialog, once open, asked for
// "Переходный процесс".
std::function<bool()> OpenDialogAndAskTransient(OptDialog*& d, HWND& window) {
  return [&d, &window] {
    d = OpenForm<OptDialog>();
    if (!d) return false;
    window = d->hwnd;
    PostMessageW(d->hwnd, WM_COMMAND, kOptTransientCommand, 0);
    return true;
  };
}

class OptDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    previousNotifier = SetNotifier(&notifier);  // the engine's messages reach the boxes, as in the program
    g_rememberedRanges.Resize(0);
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->LoadFromFile(PLoopExamplePath().c_str()));
    root = editor->scheme;
    K = root->variables->Find(u"K");
    ASSERT_NE(K, nullptr);
  }
  void TearDown() override {
    if (OptDialog* d = FindOptDialog()) {
      d->closePending = false;
      PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
      PumpPending();
    }
    EXPECT_FALSE(LoopGuard::AnyRunning());
    CloseAllChildren();
    g_rememberedRanges.Resize(0);
    SetNotifier(previousNotifier);
    if (CQelRibbonCategory* start = main->firstCategory->next->next) start->Select(true);
  }

  // The dialog made as the main window makes it, shown but without its modal loop.
  OptDialog* Open() {
    auto* d = new OptDialog(root);
    ShowWindow(d->hwnd, SW_SHOW);
    PumpPending();
    return d;
  }
  static void Close(OptDialog* d) {
    PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
    PumpPending();
  }
  // The P-loop's search: "in" at one level 1.0 against "out", step 0.01, period 20, K over
  // 0.1..10, the full search with `points` points, the weights 20/70/70/70.
  static void SetUpSearch(OptDialog* d, int points, int qualityMode = 0) {
    Select(d->inputPointBox, IndexOf(d->inputPointBox, u"in"));
    d->inputMinEdit->SetValue(1.0);
    d->inputMaxEdit->SetValue(1.0);
    d->inputLevelsEdit->SetInt(1);
    Select(d->outputPointBox, IndexOf(d->outputPointBox, u"out"));
    Select(d->outputKindBox, 0);
    d->stepEdit->SetValue(0.01);
    d->periodEdit->SetValue(20.0);
    OptEntry* k = Entry(d, u"K");
    k->range = {true, k->range.variable, 0.1, 10.0};
    Select(d->methodBox, kOptFull);
    d->gridPointsEdit->SetInt(points);
    Select(d->qualityBox, qualityMode);
    const int weights[] = {20, 70, 70, 70};
    for (int i = 0; i < 4; ++i) d->weightBars[i]->SetValue(weights[i]);
    // Targets that every point of the grid meets.
    d->maxErrorEdit->SetValue(1.0);
    d->timeFromEdit->SetValue(1e-12);
    d->timeToEdit->SetValue(10000);
    d->maxOvershootEdit->SetValue(1000);
    d->maxVibrationEdit->SetValue(1000);
    PumpPending();
  }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
  Scheme* root = nullptr;
  SchemeVariable* K = nullptr;
  OptSettingsGuard settings;
  OptDialogs boxes;
  ProgramNotifier notifier;
  Notifier* previousNotifier = nullptr;
};

TEST_F(OptDialogTest, ShownFieldsFollowTheLoadMethodAndQuality) {
  g_optUseLoad = false;
  OptDialog* d = Open();
  EXPECT_FALSE(Shown(d->loadPointBox));
  EXPECT_FALSE(Shown(d->loadLevelsEdit));
  d->loadCheck->Click();
  PumpPending();
  EXPECT_TRUE(Shown(d->loadPointBox));
  EXPECT_TRUE(Shown(d->loadMaxEdit));
  EXPECT_TRUE(Shown(d->loadCheck));
  // Each point group (input, output, load) shows its picture.
  int pictures = 0;
  for (HWND group : {GetParent(d->inputPointBox->hwnd), GetParent(d->outputPointBox->hwnd), d->loadGroup->hwnd})
    for (HWND child = GetWindow(group, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (auto* box = dynamic_cast<CQelImageBox*>(GetQelObject(child)); box && box->image) ++pictures;
  EXPECT_EQ(pictures, 3);
  RedrawWindow(d->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(SaveScreenshot(d->hwnd, u"opt_first_tab.png"));
  d->tabs->SetActiveTab(2);
  // The rows shown under the method follow one another, whatever is hidden, down to the quality
  // row: nothing empty stands between them.
  struct MethodCase {
    bool grid, iterations;
  };
  const MethodCase kMethods[] = {{false, true}, {true, true}, {false, true}, {false, true}, {true, false}};
  // One row further down: the weights stand a row below the quality row.
  const int pitch = d->weightsGroup->GetPosition().y - d->qualityBox->GetPosition().y;
  ASSERT_GT(pitch, 0);
  for (int method = 0; method < 5; ++method) {
    const MethodCase& c = kMethods[method];
    Select(d->methodBox, method);
    EXPECT_EQ(Shown(d->gridPointsEdit), c.grid) << method;
    EXPECT_EQ(Shown(d->gridPointsLabel), c.grid) << method;
    EXPECT_EQ(Shown(d->iterationsEdit), c.iterations) << method;
    int row = d->methodBox->GetPosition().y + pitch;
    for (auto [shown, label, field] : {std::make_tuple(c.grid, d->gridPointsLabel, d->gridPointsEdit),
                                       std::make_tuple(c.iterations, d->iterationsLabel, d->iterationsEdit)}) {
      if (!shown) continue;
      EXPECT_EQ(label->GetPosition().y, row) << method;
      EXPECT_EQ(field->GetPosition().y, row) << method;
      row += pitch;
    }
    EXPECT_EQ(d->qualityBox->GetPosition().y, row) << method << ": the quality row right under them";
    if (method == kOptFull) {
      RedrawWindow(d->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      EXPECT_TRUE(SaveScreenshot(d->hwnd, u"opt_methods_full_search.png"));
    }
  }
  Select(d->qualityBox, 1);
  EXPECT_TRUE(Shown(d->targetsGroup));
  EXPECT_TRUE(Shown(d->weightsGroup));
  RedrawWindow(d->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(SaveScreenshot(d->hwnd, u"opt_methods_targets.png"));
  Select(d->qualityBox, 0);
  EXPECT_FALSE(Shown(d->targetsGroup));
  Close(d);
}

// The methods page, first shown by a click on its tab, shows what a whole repaint of it shows:
// no frame of a field left where it stood before the rows closed up.
TEST_F(OptDialogTest, MethodsPageFirstShownAsRepainted) {
  OptDialog* d = Open();
  SetForegroundWindow(d->hwnd);
  PumpPending();
  UserClick(d->tabs->hwnd, {(d->tabs->tabRightEdges[1] + d->tabs->tabRightEdges[2]) / 2, d->tabs->tabHeight / 2});
  ASSERT_EQ(d->tabs->activeTab, 2);
  EXPECT_EQ(DifferenceFromARepaint(d->tabs->pages[2]->hwnd), "") << "of the page";
  EXPECT_TRUE(SaveScreenshot(d->hwnd, u"opt_methods_first_shown.png"));
  Close(d);
}

// Every method passed over in the open list (the rows under it shown, hidden and moved for each)
// and the list left by Tab leaves the page as a whole repaint of it shows it. (After "Покоординатный
// спуск" a spin arrow of the rows moved away stayed on the quality box's first letter.)
TEST_F(OptDialogTest, MethodsPassedOverLeaveNothingPaintedBehind) {
  g_optMethod = 0;
  OptDialog* d = Open();
  SetForegroundWindow(d->hwnd);
  PumpPending();
  UserClick(d->tabs->hwnd, {(d->tabs->tabRightEdges[1] + d->tabs->tabRightEdges[2]) / 2, d->tabs->tabHeight / 2});
  ASSERT_EQ(d->tabs->activeTab, 2);
  HWND page = d->tabs->pages[2]->hwnd;
  for (int method = 1; method < 5; ++method) {
    RECT r;
    GetClientRect(d->methodBox->hwnd, &r);
    UserClick(d->methodBox->hwnd, {r.right / 2 + (method % 2 ? 10 : -10), r.bottom / 2});
    ASSERT_NE(d->methodBox->Send(CB_GETDROPPEDSTATE), 0) << method;
    for (int i = 0; i < method; ++i) UserPressInProgramLoop(VK_DOWN);
    UserPressInProgramLoop(VK_TAB);
    EXPECT_EQ(d->methodBox->Send(CB_GETCURSEL), 0) << method;
    CImage shot;  // as the screen shows it, before the repaint
    if (method == kOptCoordinate) {
      EXPECT_TRUE(CaptureShownWindowPng(d->hwnd, u"opt_coordinate_descent_passed_over.png", &shot));
    }
    EXPECT_EQ(DifferenceFromARepaint(page), "") << "of the page, " << Utf8(kOptMethodNames[method]) << " passed over";
  }
  Close(d);
}

TEST_F(OptDialogTest, VariableGridWeightsAndHelp) {
  root->variables->Append(u"T", 3.0);
  OptDialog* d = Open();
  CQelGrid* grid = d->variableGrid;
  ASSERT_EQ(grid->rowCount, 3);
  EXPECT_EQ(grid->GetCellText(0, 1), nullptr);  // unticked
  EXPECT_EQ(std::u16string(grid->GetCellText(1, 1)), u"0.1");
  EXPECT_EQ(std::u16string(grid->GetCellText(3, 2)), u"20");
  Entry(d, u"K")->range.minimum = 1e-300;  // a tiny bound shows as itself, never as 0
  EXPECT_EQ(std::u16string(grid->GetCellText(2, 1)), u"1e-300");
  // The editors: a minimum typed through the grid's editor, a text that is no number, a tick.
  d->tabs->SetActiveTab(1);
  grid->SelectCell(2, 1);
  grid->BeginEdit();
  ASSERT_NE(grid->editor, nullptr);
  SetWindowTextW(grid->editor->hwnd, L"0.5");
  grid->EndEdit();
  EXPECT_EQ(Entry(d, u"K")->range.minimum, 0.5);
  grid->SetCellText(3, 1, u"много");
  EXPECT_EQ(Entry(d, u"K")->range.maximum, 20.0);
  // Typed as a user types: a bound that is not one number, or none, or one no double holds, is
  // refused with its reason; a minus sign for "-" with the number meant.
  const struct {
    const wchar_t* typed;
    std::u16string message;
  } refused[] = {
      {L"2 3", u"Введено не число: \"2 3\""},
      {L"0.7x", u"Введено не число: \"0.7x\""},
      {L"", u"Поле пусто: введите число"},
      {L"\u22120.5", u"Введено не число: \"\u22120.5\"; введите: -0.5"},
      {L"1e-400", u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""},
      {L"1e400", u"Введено не конечное число: \"1e400\""},
      {L"-1e309", u"Введено не конечное число: \"-1e309\""},
  };
  for (const auto& c : refused) {
    boxes.messages.clear();
    RECT cell;
    ASSERT_TRUE(grid->GetCellRect(2, 1, &cell));
    UserClick(grid->hwnd, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    if (*c.typed) UserType(c.typed);
    else UserPress(VK_BACK);  // the cell's text, selected in its editor
    UserPress(VK_RETURN);
    EXPECT_EQ(Entry(d, u"K")->range.minimum, 0.5) << "the bound in force";
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, c.message);
  }
  grid->SetCellText(0, 2, kToggleOnText);
  EXPECT_TRUE(Entry(d, u"T")->range.ticked);
  SendMessageW(d->hwnd, WM_COMMAND, kOptTickAllCommand, 0);
  EXPECT_TRUE(Entry(d, u"K")->range.ticked && Entry(d, u"T")->range.ticked);
  SendMessageW(d->hwnd, WM_COMMAND, kOptUntickAllCommand, 0);
  EXPECT_FALSE(Entry(d, u"K")->range.ticked || Entry(d, u"T")->range.ticked);
  // A weight's label shows the integer part of its bar.
  d->weightBars[1]->SetValue(42.7);
  PumpPending();
  EXPECT_EQ(Text(d->weightLabels[1]), u"42");
  for (int page = 0; page < 3; ++page) SendMessageW(d->hwnd, WM_COMMAND, kOptHelpCommand + page, 0);
  ASSERT_EQ(boxes.helpTopics.size(), 3u);
  for (int page = 0; page < 3; ++page)
    EXPECT_EQ(boxes.helpTopics[page], std::u16string(g_helpFilePath) + u"::/OptDialog.html#page" +
                                          std::u16string(1, static_cast<char16_t>(u'0' + page)));
  Close(d);
}

// Ranges copied from a spreadsheet (a row a variable, its minimum and maximum) pasted into the
// first minimum's editor (a real click, a real Ctrl+V) fill both variables' ranges, as one row of
// semicolons does, or a web page's table alone on the clipboard; one number is the cell's alone; a
// table wider than the ranges, or reaching the value column, or a text that reads two ways changes
// nothing and says where.
TEST_F(OptDialogTest, PastedRangesFillTheGridFromTheCell) {
  root->variables->Append(u"T", 3.0);
  OptDialog* d = Open();
  CQelGrid* grid = d->variableGrid;
  d->tabs->SetActiveTab(1);
  const struct {
    const char* name;
    int column;  // the cell clicked in the first row
    std::u16string clipboard;
    double kMin, kMax, tMin, tMax;  // the ranges after it
    std::u16string message;         // empty: none
    const char* webTable = nullptr;  // the clipboard's "HTML Format" alone instead of `clipboard`
    HtmlBlockLength web = HtmlBlockLength::kOdd;
    char16_t mark = 0;  // the user's decimal mark for the case (0: the settings')
  } cases[] = {
      {"two rows of a Russian copy", 2, u"0,5\t12\r\n-1\t1\u00A0000,5\r\n", 0.5, 12, -1, 1000.5, u""},
      {"three columns for two", 2, u"1\t2\t3\r\n", 0.5, 12, -1, 1000.5,
       u"Не удалось разобрать текст в буфере обмена: строка 1, столбец 3: В строке 3 ячейки, а в таблице от ячейки "
       u"вставки до её края 2 столбца"},
      {"three rows for two", 3, u"7\r\n8\r\n9\r\n", 0.5, 12, -1, 1000.5,
       u"Не удалось вставить текст из буфера обмена: строка 3, столбец 1: в таблице нет строки для этого числа"},
      {"one row of semicolons", 2, u"0,25;8", 0.25, 8, -1, 1000.5, u""},
      {"a web page's table alone (odd block)", 2, u"", 0.75, 9, -2, 4, u"",
       "<table><tr><td>0,75</td><td>9</td></tr><tr><td>-2</td><td>4</td></tr></table>"},
      {"a web page's table alone (even block)", 2, u"", 0.5, 8, -3, 5, u"",
       "<table><tr><td>0,5</td><td>8</td></tr><tr><td>-3</td><td>5 </td></tr></table>", HtmlBlockLength::kEven},
      {"one spreadsheet cell", 3, u"1\u00A0250,5\r\n", 0.5, 1250.5, -3, 5, u""},
      {"one number in plain-space groups on the last column", 3, u"1 250,25\r\n", 0.5, 1250.25, -3, 5, u""},
      {"a column of grouped numbers where two columns fit", 2, u"1 000\r\n2 000\r\n", 1000, 1250.25, 2000, 5, u""},
      // Texts that read two ways, refused as "Вставить" refuses them.
      {"decimal commas a line by the user's decimal comma", 2, u"0,5\r\n1,5\r\n", 1000, 1250.25, 2000, 5,
       u"Не удалось разобрать текст в буфере обмена: строка 1, столбец 1: Текст читается двояко: запятая в \"0,5\" — "
       u"десятичная или разделяет ячейки; разделите ячейки табуляцией или точкой с запятой",
       nullptr, HtmlBlockLength::kOdd, u','},
      {"a doubled group blank", 2, u"1 000\r\n2  000\r\n", 1000, 1250.25, 2000, 5,
       u"Не удалось разобрать текст в буфере обмена: строка 1, столбец 1: В строке одно число \"1 000\" с пробелами "
       u"между разрядами, а в строке 2 — не одно: \"2  000\"; пишите в строке одно число или разделяйте числа "
       u"табуляцией или точкой с запятой"},
  };
  const char16_t heldMark = UserDecimalMark();
  for (const auto& c : cases) {
    HoldUserDecimalMark(c.mark ? c.mark : heldMark);
    boxes.messages.clear();
    if (c.webTable) {
      ASSERT_TRUE(PutHtmlOnlyOnClipboard(d->hwnd, c.webTable, c.web)) << c.name;
    } else {
      ASSERT_TRUE(WriteClipboardText(d->hwnd, c.clipboard.c_str(), c.clipboard.size())) << c.name;
    }
    RECT cell;
    ASSERT_TRUE(grid->GetCellRect(c.column, 1, &cell)) << c.name;
    UserClick(grid->hwnd, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    UserPress('V', {VK_CONTROL});
    PumpPending();
    if (grid->editor) UserPress(VK_RETURN);  // a number pasted in the editor, or a refused paste's cell text
    EXPECT_EQ(Entry(d, u"K")->range.minimum, c.kMin) << c.name;
    EXPECT_EQ(Entry(d, u"K")->range.maximum, c.kMax) << c.name;
    EXPECT_EQ(Entry(d, u"T")->range.minimum, c.tMin) << c.name;
    EXPECT_EQ(Entry(d, u"T")->range.maximum, c.tMax) << c.name;
    std::vector<std::u16string> said;
    for (const auto& m : boxes.messages) said.push_back(m.text);
    EXPECT_EQ(said, c.message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.message})
        << c.name;
  }
  HoldUserDecimalMark(heldMark);
  // The variable's value and its tick take no number: a paste there says so and changes nothing.
  WriteClipboardText(d->hwnd, u"7", 1);
  const bool ticked = Entry(d, u"K")->range.ticked;
  RECT value;
  ASSERT_TRUE(grid->GetCellRect(1, 1, &value));
  UserClick(grid->hwnd, {(value.left + value.right) / 2, (value.top + value.bottom) / 2});
  for (WORD move : {WORD{0}, WORD{VK_LEFT}}) {
    if (move) UserPress(move);
    boxes.messages.clear();
    UserPress('V', {VK_CONTROL});
    PumpPending();
    const int column = move ? 0 : 1;
    EXPECT_EQ(grid->currentCell.column, column);
    ASSERT_EQ(boxes.messages.size(), 1u) << column;
    EXPECT_EQ(boxes.messages[0].text,
              u"Не удалось вставить текст из буфера обмена: выбранная ячейка таблицы не принимает чисел.")
        << column;
    EXPECT_EQ(Entry(d, u"K")->range.ticked, ticked) << column;
    EXPECT_EQ(Entry(d, u"K")->range.minimum, 1000) << column;
  }
  Close(d);
}

TEST_F(OptDialogTest, FailingStartShowsItsMessageTabAndFocusAndStartsNothing) {
  OptDialog* d = Open();
  SetUpSearch(d, 10);
  Select(d->outputPointBox, -1);
  d->tabs->SetActiveTab(2);
  SendMessageW(d->hwnd, WM_COMMAND, kOptRunCommand, 0);
  ASSERT_EQ(boxes.messages.size(), 1u);
  EXPECT_EQ(boxes.messages[0].text, u"Задайте точку выхода или точку сигнала ошибки!");
  EXPECT_EQ(boxes.messages[0].caption, u"Ошибка");
  EXPECT_EQ(d->tabs->activeTab, 0);
  EXPECT_EQ(GetFocus(), d->outputPointBox->hwnd);
  // A reversed range selects its minimum cell on the variables' tab.
  Select(d->outputPointBox, IndexOf(d->outputPointBox, u"out"));
  Entry(d, u"K")->range.minimum = 20.0;
  SendMessageW(d->hwnd, WM_COMMAND, kOptRunCommand, 0);
  ASSERT_EQ(boxes.messages.size(), 2u);
  EXPECT_EQ(boxes.messages[1].text, u"Минимальное значение диапазона параметра должно быть меньше максимального!");
  EXPECT_EQ(d->tabs->activeTab, 1);
  EXPECT_EQ(GetFocus(), d->variableGrid->hwnd);
  EXPECT_EQ(d->variableGrid->currentCell.column, 2);
  EXPECT_EQ(d->variableGrid->currentCell.row, 1);
  EXPECT_FALSE(Shown(d->transientButton));
  EXPECT_EQ(K->value, kStartK);
  EXPECT_TRUE(boxes.notices.empty());
  EXPECT_FALSE(editor->modified);
  Close(d);
}

TEST_F(OptDialogTest, WeightedFullSearchLeavesTheBestGain) {
  ReferenceData ref("optimisation/reference.txt");
  ASSERT_TRUE(ref.Has("ploop_best_k"));
  OptDialog* d = Open();
  SetUpSearch(d, 50);
  d->inputLevelsEdit->SetInt(4);  // four runs at 1.0 each: the same criterion, a search long enough to watch
  static OptDialog* s_dialog;
  static bool s_panelSeen, s_tabsHidden, s_shot;
  s_dialog = d;
  s_panelSeen = s_tabsHidden = s_shot = false;
  static TIMERPROC s_watch;
  s_watch = [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!s_dialog->Busy()) return;
    if (s_dialog->progressBar->position < 100) {  // a little later, with figures shown
      SetTimer(nullptr, 0, 1, s_watch);
      return;
    }
    s_panelSeen = Shown(s_dialog->progressPanel) && Shown(s_dialog->stopButton);
    s_tabsHidden = !Shown(s_dialog->tabs);
    s_shot = SaveScreenshot(s_dialog->hwnd, u"opt_progress_panel.png");
  };
  SetTimer(nullptr, 0, 1, s_watch);
  SendMessageW(d->hwnd, WM_COMMAND, kOptRunCommand, 0);
  EXPECT_TRUE(s_panelSeen) << "the progress panel during the search";
  EXPECT_TRUE(s_tabsHidden);
  EXPECT_TRUE(s_shot);
  EXPECT_TRUE(boxes.messages.empty());
  EXPECT_NEAR(K->value, ref.Get("ploop_best_k")[0], kReferenceTolerance);
  ASSERT_EQ(boxes.notices.size(), 1u);
  EXPECT_EQ(boxes.notices[0].text, u"Оптимизация завершена. Оптимальное решение было применено.");
  EXPECT_EQ(boxes.notices[0].caption, u"Оптимизация");
  EXPECT_EQ(boxes.notices[0].milliseconds, 3000u);
  EXPECT_EQ(d->tabs->activeTab, 2);
  EXPECT_EQ(d->tabs->tabCount, 3);
  EXPECT_TRUE(Shown(d->tabs));
  EXPECT_FALSE(Shown(d->progressPanel));
  EXPECT_TRUE(Shown(d->transientButton));
  EXPECT_EQ(d->progressBar->position, 1000);
  EXPECT_NE(Text(d->figureLabels[4]), u"0");
  EXPECT_TRUE(editor->modified);
  EXPECT_FALSE(IsSchemeBusy(root));
  // The grid shows the new value; the next dialog starts with the remembered range.
  char16_t shown[kNumberBufferSize];
  EXPECT_EQ(std::u16string(d->variableGrid->GetCellText(1, 1)), FormatFieldNumber(K->value, shown));
  EXPECT_TRUE(SaveScreenshot(d->hwnd, u"opt_third_tab.png"));
  Close(d);
  OptDialog* again = Open();
  EXPECT_TRUE(Entry(again, u"K")->range.ticked);
  EXPECT_EQ(Entry(again, u"K")->range.maximum, 10.0);
  Close(again);
}

// A variable no block uses, ticked with K: the search's end drops it from the table, and the
// dialog's rows, parameters and the candidates' apply must not use it any more.
TEST_F(OptDialogTest, MultiCriteriaResultsApplyAndVariablesThatWentAway) {
  root->variables->Append(u"U", 5.0);
  OptDialog* d = Open();
  SetUpSearch(d, 4, 1);
  OptEntry* u = Entry(d, u"U");
  u->range = {true, u->range.variable, 1.0, 2.0};
  SendMessageW(d->hwnd, WM_COMMAND, kOptRunCommand, 0);
  EXPECT_EQ(root->variables->Find(u"U"), nullptr) << "dropped by the main window";
  ASSERT_EQ(d->entries.size(), 1u);
  EXPECT_EQ(d->variableGrid->rowCount, 2);
  ASSERT_EQ(d->search.parameters.count, 1);
  EXPECT_EQ(d->search.parameters.items[0]->variable, K);
  ASSERT_EQ(boxes.notices.size(), 1u);
  EXPECT_EQ(boxes.notices[0].text, u"Оптимизация завершена. Выберите оптимальное решение.");
  ASSERT_NE(d->resultGrid, nullptr);
  EXPECT_EQ(d->tabs->tabCount, 4);
  EXPECT_EQ(d->tabs->activeTab, 3);
  const int64_t candidates = d->search.candidates.count;
  EXPECT_EQ(candidates, 17) << "the start and 16 grid points, all within the targets";
  EXPECT_EQ(d->resultGrid->columnCount, 2 + 4);
  EXPECT_EQ(d->resultGrid->rowCount, candidates + 1);
  EXPECT_EQ(K->value, kStartK) << "a multi-criteria search leaves the values alone";
  EXPECT_FALSE(editor->modified) << "and marks nothing";
  EXPECT_FALSE(editor->CanUndo());

  // Sorting by the settling time, then the other way.
  RECT header;
  ASSERT_TRUE(d->resultGrid->GetCellRect(1, 0, &header));
  auto clickHeader = [&] {
    const LPARAM at = MAKELPARAM((header.left + header.right) / 2, (header.top + header.bottom) / 2);
    SendMessageW(d->resultGrid->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(d->resultGrid->hwnd, WM_LBUTTONUP, 0, at);
  };
  clickHeader();
  EXPECT_EQ(g_optSortColumn, 1);
  EXPECT_EQ(g_optSortDirection, 1);
  for (int64_t i = 1; i < candidates; ++i)
    EXPECT_LE(d->search.candidates.items[i - 1]->Figure(1), d->search.candidates.items[i]->Figure(1));
  clickHeader();
  EXPECT_EQ(g_optSortDirection, -1);
  for (int64_t i = 1; i < candidates; ++i)
    EXPECT_GE(d->search.candidates.items[i - 1]->Figure(1), d->search.candidates.items[i]->Figure(1));
  RedrawWindow(d->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(SaveScreenshot(d->hwnd, u"opt_results_sorted.png"));

  // "Применить" waits for a data row; applying skips U, which is gone.
  EXPECT_FALSE(IsWindowEnabled(d->applyButton->hwnd));
  d->resultGrid->SelectCell(0, 2);
  EXPECT_TRUE(IsWindowEnabled(d->applyButton->hwnd));

  // The row copied with Ctrl+C reads back to the candidate's figures and to the K it applies.
  SetForegroundWindow(d->hwnd);
  SetFocus(d->resultGrid->hwnd);
  EmptyTheClipboard();
  UserPress('C', {VK_CONTROL});
  const std::u16string copied = ClipboardText();
  const MulticriteryItem& row = *d->search.candidates.items[1];
  std::vector<std::string> cells(1);
  for (const char16_t c : copied) {
    if (c == u'\t') cells.emplace_back();
    else if (c != u'\r' && c != u'\n') cells.back() += static_cast<char>(c);
  }
  ASSERT_EQ(cells.size(), static_cast<size_t>(kOptResultFigureColumns + row.count)) << Utf8(copied);
  for (int c = 0; c < kOptResultFigureColumns + row.count; ++c) {
    const std::string& cell = cells[static_cast<size_t>(c)];
    double read = 0;
    const std::from_chars_result r = std::from_chars(cell.data(), cell.data() + cell.size(), read);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == cell.data() + cell.size()) << "column " << c << ": " << cell;
    EXPECT_EQ(read, CandidateColumnValue(row, c)) << "column " << c << ": " << cell;
  }

  // The start's row applied changes nothing and marks nothing; another row's K is one undo step.
  int startRow = -1, otherRow = -1;
  for (int64_t i = 0; i < candidates; ++i)
    (d->search.candidates.items[i]->values[0] == kStartK ? startRow : otherRow) = static_cast<int>(i) + 1;
  ASSERT_GT(startRow, 0);
  ASSERT_GT(otherRow, 0);
  const auto apply = [&](int row) {
    d->resultGrid->SelectCell(0, row);
    SendMessageW(d->hwnd, WM_COMMAND, MAKEWPARAM(kOptApplyCommand, BN_CLICKED), reinterpret_cast<LPARAM>(d->applyButton->hwnd));
  };
  apply(startRow);
  EXPECT_EQ(K->value, kStartK);
  EXPECT_FALSE(editor->modified);
  EXPECT_FALSE(editor->CanUndo());
  const double chosen = d->search.candidates.items[otherRow - 1]->values[0];
  apply(otherRow);
  EXPECT_EQ(K->value, chosen);
  EXPECT_EQ(root->variables->Find(u"U"), nullptr);
  EXPECT_TRUE(editor->modified);
  EXPECT_EQ(editor->undoHistory.count, 1);
  ASSERT_EQ(boxes.notices.size(), 3u);
  EXPECT_EQ(boxes.notices[2].text, u"Параметры применены");
  EXPECT_EQ(boxes.notices[2].milliseconds, 3000u);
  apply(otherRow);  // applied again: nothing more
  EXPECT_EQ(editor->undoHistory.count, 1);

  // A second multi-criteria search replaces the tab; a weighted one removes it.
  SendMessageW(d->hwnd, WM_COMMAND, kOptRunCommand, 0);
  EXPECT_EQ(d->tabs->tabCount, 4);
  EXPECT_EQ(g_optSortColumn, -1);
  Select(d->qualityBox, 0);
  SendMessageW(d->hwnd, WM_COMMAND, kOptRunCommand, 0);
  EXPECT_EQ(d->tabs->tabCount, 3);
  EXPECT_EQ(d->resultGrid, nullptr);
  EXPECT_EQ(d->applyButton, nullptr);
  Close(d);
}

// A long result list copied with Ctrl+A, Ctrl+C: the copy shows its progress in the dialog, whose
// "Отмена" stops it with the clipboard as it was; let run, it gives every row as the grid copies
// one (the figures and the parameter as the variable grid shows a value).
TEST_F(OptDialogTest, ALongResultListCopiesWithProgressAndStops) {
  OptDialog* d = Open();
  SetUpSearch(d, 4, 1);
  SendMessageW(d->hwnd, WM_COMMAND, kOptRunCommand, 0);
  ASSERT_NE(d->resultGrid, nullptr);
  constexpr int64_t kCandidates = 500000;
  const MulticriteryItem& model = *d->search.candidates.items[0];
  for (int64_t i = d->search.candidates.count; i < kCandidates; ++i) {
    auto* item = new MulticriteryItem;
    item->count = model.count;
    item->values = new double[model.count + 4];
    std::copy(model.values, model.values + model.count + 4, item->values);
    item->values[0] += static_cast<double>(i) / 3.0;
    d->search.candidates.Add(item);
  }
  d->resultGrid->SetSize(d->resultGrid->columnCount, static_cast<int>(kCandidates) + 1);
  SetForegroundWindow(d->hwnd);
  SetFocus(d->resultGrid->hwnd);
  UserPress('A', {VK_CONTROL});

  const char16_t kBefore[] = u"до копирования результатов";
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, sizeof kBefore);
  std::copy(std::begin(kBefore), std::end(kBefore), static_cast<char16_t*>(GlobalLock(global)));
  GlobalUnlock(global);
  ASSERT_TRUE(PlaceOnClipboard(nullptr, CF_UNICODETEXT, global));
  // "Отмена" clicked with the mouse once it shows: the copy takes the click at its next slice.
  bool stopped = false;
  DriveModal({[&] {
    HWND stop = ShownTransferStop(d->hwnd);
    if (!stop) return false;
    RECT r;
    GetClientRect(stop, &r);
    user_mouse::MoveTo(stop, POINT{r.right / 2, r.bottom / 2});
    user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
    user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
    return stopped = true;
  }});
  // The keys go up before the copy starts, as a user's do: held through the copy, they would repeat.
  for (const auto& key : {std::make_pair(VK_CONTROL, false), std::make_pair(0x43, false), std::make_pair(0x43, true),
                          std::make_pair(VK_CONTROL, true)})
    user_keys::SendKey(static_cast<WORD>(key.first), key.second);
  user_mouse::RunLoopFor(50);
  EXPECT_TRUE(stopped) << "no progress showed";
  EXPECT_TRUE(ClipboardText() == kBefore) << "the stopped copy changed the clipboard";

  UserPress('C', {VK_CONTROL});
  const std::u16string copied = ClipboardText();
  EXPECT_EQ(std::count(copied.begin(), copied.end(), u'\n'), kCandidates - 1);
  std::u16string last;
  CandidateRows(d->search.candidates, kCandidates - 1, kCandidates, d->resultGrid->columnCount).AppendRow(0, last);
  EXPECT_EQ(Utf8(copied.substr(copied.rfind(u'\n') + 1)), Utf8(last));
  char16_t cell[kNumberBufferSize];
  EXPECT_EQ(Utf8(last.substr(0, last.find(u'\t'))),
            Utf8(FormatFieldNumber(CandidateColumnValue(*d->search.candidates.items[kCandidates - 1], 0), cell)));
  Close(d);
}

// Closes reaching a search through its pump: the search stops, the start value comes back, no
// notice shows, the dialog lives until the search has ended and closes then.
TEST_F(OptDialogTest, ClosesDuringASearchWaitForIt) {
  struct Case {
    const char* name;
    std::function<void(OptDialog*, MainForm*)> act;
    bool dialogCloses;
  };
  const Case kCases[] = {
      {"stop", [](OptDialog* d, MainForm*) { d->stopButton->Click(); }, false},
      {"close", [](OptDialog* d, MainForm*) { PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0); }, true},
      {"caption button", [](OptDialog* d, MainForm*) { PostMessageW(d->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }, true},
      {"escape", [](OptDialog*, MainForm*) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); }, true},
      {"main window", [](OptDialog*, MainForm* m) { PostMessageW(m->hwnd, WM_CLOSE, 0, 0); }, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    boxes.messages.clear();
    boxes.notices.clear();
    K->value = kStartK;
    // The main window's close asks about a changed scheme: the scheme is one before the search,
    // which leaves its mark as it was.
    EditorForm::MarkModified(editor, std::string(c.name) == "main window");
    OptDialog* d = nullptr;
    HWND window = nullptr;
    bool aliveUnderSearch = false, commandsIgnored = false, stillOpen = false;
    DriveModal({
        [&] {
          d = OpenForm<OptDialog>();
          if (!d) return false;
          window = d->hwnd;
          SetUpSearch(d, 2000);
          PostMessageW(d->hwnd, WM_COMMAND, kOptRunCommand, 0);
          return true;
        },
        [&] {
          if (!d->Busy() || d->progressBar->position < 1) return false;
          c.act(d, main);
          // Commands posted meanwhile do nothing, even later.
          PostMessageW(d->hwnd, WM_COMMAND, kOptUntickAllCommand, 0);
          PostMessageW(d->hwnd, WM_COMMAND, kOptRunCommand, 0);
          return true;
        },
        [&] {
          aliveUnderSearch = !d->Busy() || (IsWindow(window) && GetQelObject(window) == d);
          return true;
        },
        [&] {
          if (IsWindow(window) && d->Busy()) return false;
          stillOpen = IsWindow(window) && !d->closing;
          commandsIgnored = !stillOpen || Entry(d, u"K")->range.ticked;
          if (stillOpen) PostMessageW(window, WM_CLOSE, kModalCancel, 0);
          return true;
        },
    });
    SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0);
    PumpUntilStepsDone();
    EXPECT_TRUE(ModalStepsDone());
    EXPECT_TRUE(aliveUnderSearch);
    EXPECT_TRUE(commandsIgnored);
    EXPECT_EQ(stillOpen, !c.dialogCloses) << "the close ran once the search had ended";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(K->value, kStartK) << "the start value is back";
    EXPECT_EQ(editor->modified, std::string(c.name) == "main window") << "the mark as it was";
    EXPECT_TRUE(boxes.notices.empty());
    EXPECT_TRUE(IsWindow(main->hwnd));
    EXPECT_FALSE(LoopGuard::AnyRunning());
    if (std::string(c.name) == "main window") {
      // The main close ran after the dialog had gone: it asked about the modified scheme, and once
      // the question was cancelled it said the search had been stopped for the close.
      ASSERT_GE(boxes.messages.size(), 2u);
      const auto& question = boxes.messages[boxes.messages.size() - 2];
      EXPECT_NE(question.text.find(u"не сохранен"), std::u16string::npos);
      EXPECT_FALSE(question.dialogOpen);
      EXPECT_EQ(boxes.messages.back().text,
                u"Закрытие программы отменено. Расчет, который шел, был остановлен при закрытии.");
    }
  }
}

TEST_F(OptDialogTest, CloseDuringATransientRunWaitsForIt) {
  OptDialog* d = nullptr;
  HWND window = nullptr;
  bool waited = false;
  DriveModal({
      OpenDialogAndAskTransient(d, window),
      [&] {
        HtSetupDialog* setup = OpenForm<HtSetupDialog>();
        if (!setup) return false;
        PostMessageW(window, WM_CLOSE, kModalCancel, 0);
        return true;
      },
      [&] {
        HtSetupDialog* setup = OpenForm<HtSetupDialog>();
        if (!setup) return false;
        waited = IsWindow(window) && d->closePending && d->Busy();
        PostMessageW(setup->hwnd, WM_CLOSE, kModalOk, 0);
        return true;
      },
  });
  SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0);
  PumpUntilStepsDone();
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_TRUE(waited);
  EXPECT_FALSE(IsWindow(window));
  auto* transient = static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), root));
  ASSERT_NE(transient, nullptr) << "the run went on";
  EXPECT_TRUE(transient->IsIdle());
  EXPECT_FALSE(LoopGuard::AnyRunning());
}

// A run of 2·10^7 steps started from the dialog: the user's close of the dialog (its caption
// button clicked, Escape pressed) stops the run at once and then closes the dialog; the progress
// panel's "Стоп" stops the run and leaves the dialog open. Meanwhile the panel shows only what
// belongs to the run: neither a search's bar nor its five figures.
TEST_F(OptDialogTest, LongTransientRunStoppedFromTheDialog) {
  struct Case {
    const char* name;
    std::function<void(OptDialog*)> act;
    bool dialogCloses;
  };
  const Case kCases[] = {
      {"caption button clicked",
       [](OptDialog* d) {
         POINT close;
         ASSERT_TRUE(FindFramePoint(d->hwnd, HTCLOSE, close));
         UserCaptionClick(d->hwnd, close);
       },
       true},
      {"escape pressed", [](OptDialog*) { UserPress(VK_ESCAPE); }, true},
      {"stop clicked",
       [](OptDialog* d) {
         RECT r;
         GetClientRect(d->stopButton->hwnd, &r);
         UserClick(d->stopButton->hwnd, {r.right / 2, r.bottom / 2});
       },
       false},
  };
  constexpr DWORD kGiveUp = 5000;  // a run that is not stopped would take minutes: end it then
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    boxes.messages.clear();
    boxes.notices.clear();
    OptDialog* d = nullptr;
    HWND window = nullptr;
    HtForm* transient = nullptr;
    DWORD acted = 0, ended = 0;
    bool forced = false;  // the test had to stop the run itself
    bool panelShown = false, stillOpen = false, searchPartsShown = true, searchPartsBack = false;
    // Shown when the panel is: the flag the next search's panel goes by.
    const auto searchParts = [&](bool (*test)(CQelControl*)) {
      bool any = test(d->progressBar);
      for (int i = 0; i < 5; ++i) any = any || test(d->figureCaptions[i]) || test(d->figureLabels[i]);
      return any;
    };
    const auto flaggedShown = [](CQelControl* c) { return (GetWindowLongW(c->hwnd, GWL_STYLE) & WS_VISIBLE) != 0; };
    DriveModal({
        OpenDialogAndAskTransient(d, window),
        [&] {
          HtSetupDialog* setup = OpenForm<HtSetupDialog>();
          if (!setup) return false;
          setup->stepEdit->SetValue(0.005);
          setup->periodEdit->SetValue(100000);
          PostMessageW(setup->hwnd, WM_CLOSE, kModalOk, 0);
          return true;
        },
        [&] {
          transient = static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), root));
          if (!transient || transient->IsIdle() || transient->run.time < 1) return false;
          panelShown = Shown(d->stopButton);
          searchPartsShown = searchParts(Shown);
          if (!c.dialogCloses) {
            EXPECT_TRUE(SaveScreenshot(d->hwnd, u"opt_transient_run_panel.png"));
          }
          SetForegroundWindow(d->hwnd);
          c.act(d);
          acted = GetTickCount();
          return true;
        },
        [&] {
          const bool running = IsWindow(window) && d->Busy();
          if (running && GetTickCount() - acted < kGiveUp) return false;
          forced = running;
          if (running) transient->RequestStop();
          ended = GetTickCount();
          stillOpen = IsWindow(window) && !d->closing;
          if (stillOpen) searchPartsBack = searchParts(flaggedShown);
          if (stillOpen) PostMessageW(window, WM_CLOSE, kModalCancel, 0);
          return true;
        },
    });
    SendMessageW(main->hwnd, WM_COMMAND, CMD_OPTIMIZATION, 0);
    for (int i = 0; i < 2000 && !ModalStepsDone(); ++i) {
      PumpPending();
      Sleep(5);
    }
    PumpPending();
    ASSERT_TRUE(ModalStepsDone());
    EXPECT_TRUE(panelShown) << "the dialog shows its own stop during the run";
    EXPECT_FALSE(searchPartsShown) << "no search's bar or figures during the run";
    if (!c.dialogCloses) {
      EXPECT_TRUE(searchPartsBack) << "the next search shows its bar and figures";
    }
    // The step waits two hundred tries (longer on a loaded machine) before it stops the run itself.
    EXPECT_NE(ended, 0u) << "the run goes on after the user's act";
    EXPECT_FALSE(forced) << "the run goes on after the user's act";
    EXPECT_EQ(stillOpen, !c.dialogCloses);
    EXPECT_FALSE(IsWindow(window));
    ASSERT_NE(transient, nullptr);
    EXPECT_TRUE(transient->IsIdle());
    EXPECT_LT(transient->run.time, 1000.0) << "stopped long before its period";
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_TRUE(boxes.notices.empty());
    EXPECT_FALSE(LoopGuard::AnyRunning());
    // The next run asks its step and period in a new window.
    SendMessageW(transient->hwnd, WM_CLOSE, 0, 0);
    PumpPending();
    SendMessageW(main->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(editor->hwnd), 0);
  }
}

TEST_F(OptDialogTest, CommandDisabledForABusyRoot) {
  auto enabled = [&] {
    for (CQelRibbonButton* b : main->ribbonButtons)
      if (b->commandId == CMD_OPTIMIZATION) return b->enabled;
    return false;
  };
  main->UpdateCommands(true);
  EXPECT_TRUE(enabled());
  {
    SchemeBusyMark busy(root);
    main->UpdateCommands(true);
    EXPECT_FALSE(enabled());
  }
  main->UpdateCommands(true);
  EXPECT_TRUE(enabled());
}

}  // namespace
