// The fuzzy dialog driven as a user drives it, with real clicks and keys: numbers and names typed
// into the panels' fields and taken when the field is left, the method buttons of the parameters
// page, deletions that the rules depend on, and a rule weight that is no number.
#include <windows.h>

#include "fuzzy/fuzzy_dialog_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "fuzzy/mf_editor_ui.h"
#include "fuzzy/mf_plot.h"
#include "fuzzy/system_editing.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/typed_number.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "support/clipboard_bytes_ui.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"
#include "support/modal_steps_ui.h"
#include "support/recording_notifier.h"
#include "support/screen_pixels_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "support/user_steps_ui.h"
#include "ui/edits.h"
#include "ui/framework.h"
#include "ui/group_boxes.h"
#include "ui/hint_window.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/menu_bar.h"
#include "ui/panel.h"
#include "ui/scroll_box.h"
#include "ui/speed_button.h"
#include "ui/splitter.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"

namespace {

// Inputs err (neg, pos) and rate (mid), output u (high, zero, low), and three rules:
// «if err is neg then u is low (0.8)», «if err is pos or rate is not mid then u is high»,
// «if rate is mid then u is zero».
const char kErrRateFis[] =
    "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=3\n"
    "[Input1]\nName='err'\nRange=[-10 10]\nNumMFs=2\nMF1='neg':'zmf',[-1 1]\nMF2='pos':'smf',[-1 1]\n"
    "[Input2]\nName='rate'\nRange=[-10 10]\nNumMFs=1\nMF1='mid':'trimf',[-5 0 5]\n"
    "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=3\nMF1='high':'trimf',[0 1 1]\nMF2='zero':'trimf',[-1 0 1]\n"
    "MF3='low':'trimf',[-1 -1 0]\n"
    "[Rules]\n1 0, 3 (0.8) : 1\n2 -1, 1 (1) : 2\n0 1, 2 (1) : 1\n";

int g_userInputChanges = 0;
void CountUserInputChange(void*) { ++g_userInputChanges; }

// The program's loop: keys are pre-translated (Tab moves the focus, Enter commits a field).
void RunKeyLoopFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  MSG message;
  do {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      PreTranslateKeyboard(&message);
      if (!message.message) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (GetTickCount() - start < milliseconds);
}

// A key pressed with the modifiers held, through the program's loop.
void PressInDialog(WORD key, std::initializer_list<WORD> modifiers = {}) {
  for (WORD m : modifiers) user_keys::SendKey(m, false);
  user_keys::SendKey(key, false);
  RunKeyLoopFor(20);
  user_keys::SendKey(key, true);
  for (WORD m : modifiers) user_keys::SendKey(m, true);
  RunKeyLoopFor(40);
}

std::u16string TextOfWindow(HWND window) {
  wchar_t text[300] = {};
  GetWindowTextW(window, text, 300);
  return AsU16(text);
}

std::u16string TreeItemText(HWND tree, HTREEITEM item) {
  wchar_t text[64] = {};
  TVITEMW info = {};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text;
  info.cchTextMax = 64;
  TreeView_GetItem(tree, &info);
  return AsU16(text);
}

std::string Narrow(const std::u16string& text) { return Utf8(text); }

// How a field is left after typing.
enum class Leaving { kTab, kEnter, kClickElsewhere };

void ExpectRefusalSaid(const char16_t* message, HWND field, const std::string& name);

class FuzzyUserInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlockPalette();
    g_userInputChanges = 0;
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = IDOK;
    savedStyle = fuzzy::g_ruleTextStyle;
    fuzzy::g_ruleTextStyle = 1;
    block = static_cast<blk::Fuzzy*>(CreateBlock(&scheme, "Fuzzy"));
    block->OnInsert();
  }
  void TearDown() override {
    g_appDialogs.messageAnswer = IDOK;
    fuzzy::g_ruleTextStyle = savedStyle;
    Close();
  }
  // Opens the dialog on the system of `fis` (none: the new block's), in front, past its start-up.
  void Open(const char* fis = nullptr) {
    Close();
    if (fis) {
      ASSERT_TRUE(LoadFis(block->system, fis));
      block->UpdatePorts();
    }
    dialog = new FuzzyDialog(block, &CountUserInputChange, nullptr);
    ShowWindow(dialog->hwnd, SW_SHOW);
    SetForegroundWindow(dialog->hwnd);
    for (int i = 0; i < 100 && dialog->startupGuard; ++i) RunKeyLoopFor(10);
  }
  void Close() {
    if (dialog && IsWindow(dialog->hwnd)) DestroyWindow(dialog->hwnd);
    dialog = nullptr;
    PumpPending();
  }
  void ClickMiddle(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    UserClick(window, {r.right / 2, r.bottom / 2});
    RunKeyLoopFor(20);
  }
  // The tree watches for a drag in a loop of its own until the button comes up: the button comes
  // up before the program's loop runs again.
  void ClickTreeItem(HTREEITEM item) {
    TreeView_EnsureVisible(dialog->tree->hwnd, item);
    RECT r;
    TreeView_GetItemRect(dialog->tree->hwnd, item, &r, TRUE);
    UserCaptionClick(dialog->tree->hwnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    RunKeyLoopFor(20);
  }
  // A click on a function's label in its variable's plot, the plot scrolled into view first.
  void ClickFunctionLabel(bool isOutput, int variable, int function) {
    FuzzyMFEditor* editor = dialog->EditorOf(isOutput, variable);
    RECT box, r;
    GetWindowRect(dialog->editorBox->hwnd, &box);
    GetWindowRect(editor->hwnd, &r);
    dialog->editorBox->ScrollTo(0, r.top - box.top);
    RunKeyLoopFor(20);
    ASSERT_LT(static_cast<size_t>(function), editor->labels.centre.size());
    UserClick(editor->hwnd, {editor->labels.centre[static_cast<size_t>(function)], 30});
    ASSERT_EQ(editor->selected, fuzzy::VariableAt(block->system, isOutput, variable)->functions[function]);
  }
  HTREEITEM FunctionItem(bool isOutput, int variable, int function) {
    HTREEITEM item = TreeView_GetChild(dialog->tree->hwnd, dialog->VariableItem(isOutput, variable));
    for (int i = 0; item && i < function; ++i) item = TreeView_GetNextSibling(dialog->tree->hwnd, item);
    return item;
  }
  // Each text typed over the first input's name ("err") or its first function's ("neg"), the field
  // left by Tab: refused with its message, and both names stay.
  struct RefusedName {
    bool function;
    const wchar_t* typed;
    const char16_t* message;
  };
  template <size_t N>
  void ExpectNamesRefused(const RefusedName (&cases)[N]) {
    for (const RefusedName& c : cases) {
      const std::string name = "\"" + Narrow(AsU16(c.typed)) + "\"";
      ClickTreeItem(c.function ? FunctionItem(false, 0, 0) : dialog->VariableItem(false, 0));
      HWND edit = (c.function ? dialog->functionNameEdit : dialog->variableNameEdit)->hwnd;
      g_appDialogs.messages.clear();
      TypeInto(edit, c.typed);
      Leave(Leaving::kTab, dialog->fromEdit->hwnd);
      EXPECT_EQ(std::u16string(block->system.inputs[0]->name), u"err") << name;
      EXPECT_EQ(std::u16string(block->system.inputs[0]->functions[0]->name), u"neg") << name;
      EXPECT_EQ(TextOfWindow(edit), c.function ? u"neg" : u"err") << name;
      ExpectRefusalSaid(c.message, edit, name);
      SetFocus(dialog->tree->hwnd);
      PumpPending();
    }
  }
  // A click at the start of the field, everything in it selected, the text typed over it. The
  // click waits out the double-click time: a second click there would be a double click, which
  // gives no focus.
  // The err/rate system open, its second input renamed by typing `name` and Tab, the tree focused.
  void OpenNamingSecondInput(const wchar_t* name) {
    Open(kErrRateFis);
    ClickTreeItem(dialog->VariableItem(false, 1));
    TypeInto(dialog->variableNameEdit->hwnd, name);
    Leave(Leaving::kTab, dialog->fromEdit->hwnd);
    ASSERT_EQ(std::u16string(block->system.inputs[1]->name), AsU16(name));
    SetFocus(dialog->tree->hwnd);
    PumpPending();
  }
  void TypeInto(HWND field, const wchar_t* text) {
    RunKeyLoopFor(GetDoubleClickTime() + 50);
    RECT r;
    GetClientRect(field, &r);
    UserClick(field, {6, r.bottom / 2});
    PressInDialog('A', {VK_CONTROL});
    if (*text) {
      UserType(text);
    } else {
      PressInDialog(VK_DELETE);
    }
  }
  void Leave(Leaving how, HWND elsewhere) {
    switch (how) {
      case Leaving::kTab: PressInDialog(VK_TAB); break;
      case Leaving::kEnter: PressInDialog(VK_RETURN); break;
      case Leaving::kClickElsewhere: ClickMiddle(elsewhere); break;
    }
    RunKeyLoopFor(60);  // a refusal is said once the focus has settled
  }
  // The button of a method group with that caption.
  HWND MethodButton(int group, const char16_t* caption) {
    for (CQelControl* item : dialog->methodGroups[group]->items)
      if (TextOfWindow(item->hwnd) == caption) return item->hwnd;
    ADD_FAILURE() << Narrow(caption);
    return nullptr;
  }
  std::u16string CheckedCaption(int group) {
    for (CQelControl* item : dialog->methodGroups[group]->items)
      if (item->Send(BM_GETCHECK) == BST_CHECKED) return TextOfWindow(item->hwnd);
    return u"";
  }
  std::u16string RuleText() {
    char16_t* text = dialog->ruleText->GetText();
    std::u16string result = text ? text : u"";
    std::free(text);
    return result;
  }

  RecordingNotifier notifier;
  Scheme scheme;
  blk::Fuzzy* block = nullptr;
  FuzzyDialog* dialog = nullptr;
  int32_t savedStyle = 1;
};

// The first shown control inside the panel that does not lie whole inside it, described; empty
// when every one does (what a scroll box holds scrolls, and is not looked at).
std::string FirstControlOutside(HWND panel) {
  RECT inside;
  GetWindowRect(panel, &inside);
  std::string found;
  std::vector<HWND> pending = {panel};
  while (!pending.empty() && found.empty()) {
    HWND parent = pending.back();
    pending.pop_back();
    for (HWND child = GetWindow(parent, GW_CHILD); child && found.empty(); child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child)) continue;
      RECT r, both;
      GetWindowRect(child, &r);
      if (!IntersectRect(&both, &r, &inside) || !EqualRect(&both, &r))
        found = Narrow(TextOfWindow(child)) + " at " + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                std::to_string(r.right) + "," + std::to_string(r.bottom) + " outside " + std::to_string(inside.right) +
                "," + std::to_string(inside.bottom);
      if (!dynamic_cast<CQelScrollBox*>(GetQelObject(child))) pending.push_back(child);
    }
  }
  return found;
}

// A refused text is said once and the focus goes back to its field; a taken one says nothing.
void ExpectRefusalSaid(const char16_t* message, HWND field, const std::string& name) {
  if (message) {
    EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{message}) << name;
    EXPECT_EQ(GetFocus(), field) << name << ": back in the field";
  } else {
    EXPECT_TRUE(g_appDialogs.messages.empty()) << name;
  }
}

int KindIndexOf(const char* typeName) {
  for (int k = 0; k < fuzzy::kMembershipFunctionKindCount; ++k)
    if (std::string(fuzzy::g_membershipFunctionKinds[k].typeName) == typeName) return k;
  return -1;
}

// Typed from left to right into a parameter field: the text stays as typed while it is typed (a
// number within the row's limits is applied at once), and what is corrected or refused is
// corrected or refused when the field is left. The texts of the issue first.
TEST_F(FuzzyUserInputTest, ParameterFieldsTakeTheTypedTextWhenLeft) {
  Open();
  struct Case {
    const char* kind;
    std::vector<double> start;  // the rows before typing
    size_t row;
    const wchar_t* typed;
    Leaving leaving;
    double whileTyped;     // the row's value once the text is typed, the field not yet left
    double applied;        // once it is left
    const char16_t* shown;
    const char16_t* message;  // null: none
  };
  const Case cases[] = {
      // "Ширина (σ)": the "0" became 1e-08 at once and ".5" was appended to it.
      {"gaussmf", {1, 0}, 0, L"0.5", Leaving::kTab, 0.5, 0.5, u"0.5", nullptr},
      // "Конец правого фронта (c)" with b = 3: the "1" became 3 and the "2" made it 32.
      {"trimf", {0, 3, 5}, 2, L"12", Leaving::kTab, 12, 12, u"12", nullptr},
      {"trimf", {0, 3, 5}, 2, L"12", Leaving::kEnter, 12, 12, u"12", nullptr},
      // Below b: refused once left, as the value acts at once; the value before the typing stays.
      {"trimf", {0, 3, 5}, 2, L"1", Leaving::kTab, 5, 5, u"5",
       u"Введено число вне пределов поля (от 3 до 1.000000e+20): \"1\""},
      {"trimf", {0, 3, 5}, 0, L"-2,5", Leaving::kClickElsewhere, -2.5, -2.5, u"-2.5", nullptr},
      // Neighbours at 0 on both sides pin the row to 0: its limits are 0 and 0, not none.
      {"trimf", {0, 0, 0}, 1, L"5", Leaving::kTab, 0, 0, u"0",
       u"Введено число вне пределов поля (от 0 до 0): \"5\""},
      // No number: the value before the typing stays and shows (it became the minimum, or 0).
      {"trimf", {0, 3, 5}, 2, L"abc", Leaving::kTab, 5, 5, u"5", u"Введено не число: \"abc\""},
      {"trimf", {0, 3, 5}, 2, L"7x", Leaving::kEnter, 7, 5, u"5", u"Введено не число: \"7x\""},
      {"trimf", {0, 3, 5}, 2, L"", Leaving::kTab, 5, 5, u"5", u"Поле пусто: введите число"},
      // Beyond a double: no value the row can hold, refused naming its limits; the value before
      // the typing comes back ("-1e4" was applied on the way).
      {"trimf", {0, 3, 5}, 0, L"-1e400", Leaving::kTab, -1e4, 0, u"0",
       u"Введено число вне пределов поля (от -1.000000e+20 до 3): \"-1e400\""},
  };
  TreeView_SelectItem(dialog->tree->hwnd, FunctionItem(false, 0, 0));
  for (const Case& c : cases) {
    const std::string name = std::string(c.kind) + " row " + std::to_string(c.row) + " \"" +
                             Narrow(AsU16(c.typed)) + "\"";
    dialog->kindBox->Send(CB_SETCURSEL, KindIndexOf(c.kind));
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(dialog->kindBox->hwnd));
    fuzzy::MembershipFunction* f = dialog->currentFunction;
    ASSERT_EQ(std::string(f->GetTypeName()), c.kind) << name;
    for (size_t i = 0; i < c.start.size(); ++i) *f->parameters[i].value = c.start[i];
    dialog->ShowMFPanel(f, false);
    g_appDialogs.messages.clear();
    HWND field = dialog->parameterEdits[c.row]->hwnd;

    TypeInto(field, c.typed);
    EXPECT_EQ(TextOfWindow(field), AsU16(c.typed)) << name << ": the text as typed";
    EXPECT_EQ(*f->parameters[c.row].value, c.whileTyped) << name;
    Leave(c.leaving, dialog->functionNameEdit->hwnd);
    EXPECT_EQ(*f->parameters[c.row].value, c.applied) << name;
    EXPECT_EQ(TextOfWindow(field), c.shown) << name;
    ExpectRefusalSaid(c.message, field, name);
    SetFocus(dialog->tree->hwnd);
    PumpPending();
  }
}

// The range fields, typed the same way.
TEST_F(FuzzyUserInputTest, RangeFieldsTakeTheTypedTextWhenLeft) {
  Open();
  struct Case {
    bool to;
    double min, max;  // the range before typing
    const wchar_t* typed;
    Leaving leaving;
    double whileTyped, applied;  // the end the field edits
    const char16_t* shown;
    const char16_t* message;
  };
  const Case cases[] = {
      // "Диапазон до:" 15 with "от" 2: the "1" became 2.001 and the "5" made it 2.0015.
      {true, 2, 10, L"15", Leaving::kTab, 15, 15, u"15", nullptr},
      // Below the start: refused when left, the end before the typing kept.
      {true, 2, 10, L"1", Leaving::kEnter, 10, 10, u"10",
       u"Введено число вне пределов поля (от 2.001 до 1.000000e+10): \"1\""},
      // Nearer 0 than a double: never applied as 0 ("1e-40" was applied on the way), refused when left.
      {true, -10, 10, L"1e-400", Leaving::kTab, 1e-40, 10, u"10",
       u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""},
      {false, -10, 10, L"-5", Leaving::kClickElsewhere, -5, -5, u"-5", nullptr},
      // A signed zero is 0, applied and shown so: never written out as "-0.000000".
      {false, -10, 10, L"-0", Leaving::kTab, 0, 0, u"0", nullptr},
      {false, -10, 10, L"abc", Leaving::kTab, -10, -10, u"-10", u"Введено не число: \"abc\""},
      {false, -10, 10, L"-2 3", Leaving::kTab, -2, -10, u"-10", u"Введено не число: \"-2 3\""},
      {false, -10, 10, L"", Leaving::kTab, -10, -10, u"-10", u"Поле пусто: введите число"},
      // Beyond a double: refused naming the limits, not made the limit; the end before the typing
      // comes back.
      {false, -10, 10, L"1e400", Leaving::kTab, 1, -10, u"-10",
       u"Введено число вне пределов поля (от -1.000000e+10 до 9.999): \"1e400\""},
      {true, -10, 10, L"1e400", Leaving::kEnter, 1e4, 10, u"10",
       u"Введено число вне пределов поля (от -9.999 до 1.000000e+10): \"1e400\""},
  };
  fuzzy::FuzzyVariable& in = *block->system.inputs[0];
  for (const Case& c : cases) {
    const std::string name = std::string(c.to ? "to" : "from") + " \"" + Narrow(AsU16(c.typed)) + "\"";
    in.min = c.min;
    in.max = c.max;
    TreeView_SelectItem(dialog->tree->hwnd, dialog->VariableItem(false, 0));
    dialog->ShowVariablePanel(false, &in);
    g_appDialogs.messages.clear();
    HWND field = (c.to ? dialog->toEdit : dialog->fromEdit)->hwnd;
    double& end = c.to ? in.max : in.min;

    TypeInto(field, c.typed);
    EXPECT_EQ(TextOfWindow(field), AsU16(c.typed)) << name << ": the text as typed";
    EXPECT_EQ(end, c.whileTyped) << name;
    EXPECT_EQ(std::signbit(end), std::signbit(c.whileTyped)) << name;
    Leave(c.leaving, dialog->variableNameEdit->hwnd);
    EXPECT_EQ(end, c.applied) << name;
    EXPECT_EQ(std::signbit(end), std::signbit(c.applied)) << name;
    EXPECT_EQ(TextOfWindow(field), c.shown) << name;
    ExpectRefusalSaid(c.message, field, name);
    SetFocus(dialog->tree->hwnd);
    PumpPending();
  }
}

// The arrows of the range and parameter fields, clicked with the real mouse: up gives a larger
// value and down a smaller one, a negative value too, and 0 moves by the least span a range keeps.
// What a click gives is applied at once and shown.
TEST_F(FuzzyUserInputTest, ArrowsMoveNegativeValuesAndZeroTheRightWay) {
  Open();
  struct RangeCase {
    bool to;
    double min, max;  // the range before the click
    bool up;
    double applied;  // the end the field edits, afterwards
    const char16_t* shown;
  };
  const RangeCase ranges[] = {
      {false, -10, 10, false, -20, u"-20"}, {false, -10, 10, true, -5, u"-5"},
      {true, -10, -4, true, -2, u"-2"},     {true, -10, -4, false, -8, u"-8"},
      {false, 0, 10, true, 0.001, u"0.001"}, {false, 0, 10, false, -0.001, u"-0.001"},
      {true, -10, 0, true, 0.001, u"0.001"}, {true, -10, 0, false, -0.001, u"-0.001"},
  };
  fuzzy::FuzzyVariable& in = *block->system.inputs[0];
  for (const RangeCase& c : ranges) {
    const std::string name = std::string(c.to ? "to " : "from ") + std::to_string(c.to ? c.max : c.min) +
                             (c.up ? " up" : " down");
    in.min = c.min;
    in.max = c.max;
    TreeView_SelectItem(dialog->tree->hwnd, dialog->VariableItem(false, 0));
    dialog->ShowVariablePanel(false, &in);
    CQelSpinEdit* field = c.to ? dialog->toEdit : dialog->fromEdit;
    ClickSpinArrow(field, c.up);
    RunKeyLoopFor(30);
    EXPECT_EQ(c.to ? in.max : in.min, c.applied) << name;
    EXPECT_EQ(TextOfWindow(field->hwnd), c.shown) << name;
  }

  struct ParameterCase {
    size_t row;
    bool up;
    double applied;
    const char16_t* shown;
  };
  const ParameterCase parameters[] = {
      {0, true, -2.66666666666667, u"-2.66666666666667"}, {0, false, -6, u"-6"},
      {1, true, 0.001, u"0.001"}, {1, false, -0.001, u"-0.001"},
  };
  TreeView_SelectItem(dialog->tree->hwnd, FunctionItem(false, 0, 0));
  for (const ParameterCase& c : parameters) {
    const std::string name = "row " + std::to_string(c.row) + (c.up ? " up" : " down");
    dialog->kindBox->Send(CB_SETCURSEL, KindIndexOf("trimf"));
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(dialog->kindBox->hwnd));
    fuzzy::MembershipFunction* f = dialog->currentFunction;
    const double start[] = {-4, 0, 5};
    for (size_t i = 0; i < 3; ++i) *f->parameters[i].value = start[i];
    dialog->ShowMFPanel(f, false);
    ClickSpinArrow(dialog->parameterEdits[c.row], c.up);
    RunKeyLoopFor(30);
    EXPECT_EQ(*f->parameters[c.row].value, c.applied) << name;
    EXPECT_EQ(TextOfWindow(dialog->parameterEdits[c.row]->hwnd), c.shown) << name;
  }
}

// A system whose numbers lie beyond the fields' limits, within a double (a ".fis" file or a stored
// scheme brings them): each field shows the number the system holds, and a typed text the field
// refuses leaves it so, in the field and in the system, also where numbers were applied on the
// way. The arrows step such a number into the limits, never further away. (The fields showed
// their limits, and a refused typing put the limit into the system.)
TEST_F(FuzzyUserInputTest, NumbersBeyondTheFieldsLimitsAreShownAndKept) {
  Open("[System]\nType='sugeno'\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
       "[Input1]\nName='x'\nRange=[-1e12 1e12]\nNumMFs=2\nMF1='a':'trimf',[-1e25 0 1e25]\n"
       "MF2='t':'trimf',[0 1e25 2e25]\n"
       "[Output1]\nName='y'\nRange=[0 1]\nNumMFs=2\nMF1='k':'constant',[1e+70]\nMF2='l':'linear',[1e25 -1e300]\n"
       "[Rules]\n1, 1 (1) : 1\n");
  fuzzy::FuzzyVariable& x = *block->system.inputs[0];
  fuzzy::FuzzyVariable& y = *block->system.outputs[0];
  struct Case {
    const char* name;
    double* held;
    std::function<HWND()> field;  // the field, once its item is selected
    HTREEITEM item;
    const wchar_t* typed;
    const char16_t* message;
  };
  const double heldBefore[] = {1e12, -1e12, 1e70, 1e25, -1e300, -1e25, 2e25};
  const Case cases[] = {
      {"range to", &x.max, [&] { return dialog->toEdit->hwnd; }, dialog->VariableItem(false, 0), L"2e10",
       u"Введено число вне пределов поля (от -1.000000e+10 до 1.000000e+10): \"2e10\""},
      {"range from", &x.min, [&] { return dialog->fromEdit->hwnd; }, dialog->VariableItem(false, 0), L"abc",
       u"Введено не число: \"abc\""},
      {"constant", y.functions[0]->parameters[0].value, [&] { return dialog->parameterEdits[0]->hwnd; },
       FunctionItem(true, 0, 0), L"5e20", u"Введено число вне пределов поля (от -1.000000e+20 до 1.000000e+20): \"5e20\""},
      {"weight", y.functions[1]->parameters[0].value, [&] { return dialog->parameterEdits[0]->hwnd; },
       FunctionItem(true, 0, 1), L"3e25", u"Введено число вне пределов поля (от -1.000000e+20 до 1.000000e+20): \"3e25\""},
      {"linear constant", y.functions[1]->parameters[1].value, [&] { return dialog->parameterEdits[1]->hwnd; },
       FunctionItem(true, 0, 1), L"", u"Поле пусто: введите число"},
      {"triangle start", x.functions[0]->parameters[0].value, [&] { return dialog->parameterEdits[0]->hwnd; },
       FunctionItem(false, 0, 0), L"-2e20", u"Введено число вне пределов поля (от -1.000000e+20 до 0): \"-2e20\""},
      // Its middle beyond the limits too: the end is pinned to the middle, not given limits that
      // hold no number ("от 1.000000e+25 до 1.000000e+20").
      {"triangle end past its middle", x.functions[1]->parameters[2].value,
       [&] { return dialog->parameterEdits[2]->hwnd; }, FunctionItem(false, 0, 1), L"5",
       u"Введено число вне пределов поля (от 1.000000e+25 до 1.000000e+25): \"5\""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    TreeView_SelectItem(dialog->tree->hwnd, c.item);
    const HWND field = c.field();
    char16_t shown[kNumberBufferSize];
    FormatFieldNumber(heldBefore[i], shown);
    EXPECT_EQ(TextOfWindow(field), shown) << c.name << ": the number the system holds";
    g_appDialogs.messages.clear();
    TypeInto(field, c.typed);
    Leave(Leaving::kTab, dialog->tree->hwnd);
    EXPECT_EQ(*c.held, heldBefore[i]) << c.name;
    EXPECT_EQ(TextOfWindow(field), shown) << c.name;
    ExpectRefusalSaid(c.message, field, c.name);
    SetFocus(dialog->tree->hwnd);
    PumpPending();
  }

  TreeView_SelectItem(dialog->tree->hwnd, dialog->VariableItem(false, 0));
  g_appDialogs.messages.clear();
  ClickSpinArrow(dialog->toEdit, true);
  RunKeyLoopFor(30);
  EXPECT_EQ(x.max, 1e12) << "up from beyond the maximum: no step away from it";
  EXPECT_EQ(TextOfWindow(dialog->toEdit->hwnd), u"1.000000e+12");
  ClickSpinArrow(dialog->toEdit, false);
  RunKeyLoopFor(30);
  EXPECT_EQ(x.max, fuzzy::kRangeLimit) << "down: into the limits";
  EXPECT_TRUE(g_appDialogs.messages.empty());
}

// A neighbour that pinned a field lets it go as soon as it is typed back: a triangle -1, 1e25, 2e25
// whose middle is typed 7 gives its end the limits 7 to 1e20 at once, as choosing the function again
// would; the middle stepped by its arrow moves the end's lower limit with it. (The end kept the
// middle's old value as its maximum: 9e24 was taken with no word, 3e25 refused naming «от 7 до
// 1.000000e+25».)
TEST_F(FuzzyUserInputTest, ParameterLimitsFollowANeighbourTypedBack) {
  Open("[System]\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
       "[Input1]\nName='x'\nRange=[-10 10]\nNumMFs=1\nMF1='t':'trimf',[-1 1e25 2e25]\n"
       "[Output1]\nName='y'\nRange=[0 1]\nNumMFs=1\nMF1='k':'trimf',[0 0.5 1]\n"
       "[Rules]\n1, 1 (1) : 1\n");
  fuzzy::MembershipFunction& t = *block->system.inputs[0]->functions[0];
  TreeView_SelectItem(dialog->tree->hwnd, FunctionItem(false, 0, 0));
  RunKeyLoopFor(20);
  ASSERT_EQ(dialog->parameterEdits.size(), 3u);
  const HWND middle = dialog->parameterEdits[1]->hwnd, end = dialog->parameterEdits[2]->hwnd;
  TypeInto(middle, L"7");
  Leave(Leaving::kTab, dialog->tree->hwnd);
  ASSERT_EQ(*t.parameters[1].value, 7);
  struct Case {
    const wchar_t* typed;
    double held;  // the end afterwards
    const char16_t* message;
  };
  const Case cases[] = {
      {L"9e24", 2e25, u"Введено число вне пределов поля (от 7 до 1.000000e+20): \"9e24\""},
      {L"3e25", 2e25, u"Введено число вне пределов поля (от 7 до 1.000000e+20): \"3e25\""},
      {L"6", 2e25, u"Введено число вне пределов поля (от 7 до 1.000000e+20): \"6\""},
      {L"12", 12, nullptr},
  };
  for (const Case& c : cases) {
    const std::string name = Narrow(AsU16(c.typed));
    g_appDialogs.messages.clear();
    TypeInto(end, c.typed);
    Leave(Leaving::kTab, dialog->tree->hwnd);
    EXPECT_EQ(*t.parameters[2].value, c.held) << name;
    ExpectRefusalSaid(c.message, end, name);
    SetFocus(dialog->tree->hwnd);
    PumpPending();
  }
  ClickSpinArrow(dialog->parameterEdits[1], true);
  RunKeyLoopFor(30);
  const double stepped = *t.parameters[1].value;
  ASSERT_GT(stepped, 7);
  EXPECT_EQ(dialog->parameterEdits[2]->minimum, stepped) << "the end's lower limit follows the stepped middle";
  EXPECT_EQ(dialog->parameterEdits[0]->maximum, stepped) << "and so does the start's upper one";
}

// The range fields' limits are made by the parameters' rule from the other end as it is at every
// moment: their own -1e10 to 1e10, held short of the other end, pinned to it where a file put it
// beyond them, so no number typed or stepped turns the range upside down. (With the upper end 1e25,
// "Диапазон от" took 5e20 with no word; with the range -1e25 to -1e24 it refused every typing, and
// its up arrow made the range -1e10 to -1e24.)
TEST_F(FuzzyUserInputTest, RangeLimitsFollowTheOtherEndWithinTheirOwn) {
  Open("[System]\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
       "[Input1]\nName='x'\nRange=[-10 1e25]\nNumMFs=1\nMF1='t':'trimf',[-1 0 1]\n"
       "[Output1]\nName='y'\nRange=[-1e25 -1e24]\nNumMFs=1\nMF1='k':'trimf',[-1e25 -5e24 -1e24]\n"
       "[Rules]\n1, 1 (1) : 1\n");
  fuzzy::FuzzyVariable& x = *block->system.inputs[0];
  fuzzy::FuzzyVariable& y = *block->system.outputs[0];
  const double pinned = std::nextafter(-1e24, -HUGE_VAL);  // the nearest double below -1e24
  struct Case {
    const char* name;
    bool output, to;
    const wchar_t* typed;
    double min, max;  // the range afterwards
    const char16_t* message;
  };
  const Case cases[] = {
      {"x from beyond its own limit", false, false, L"5e20", -10, 1e25,
       u"Введено число вне пределов поля (от -1.000000e+10 до 1.000000e+10): \"5e20\""},
      {"x to within its own limits", false, true, L"3", -10, 3, nullptr},
      {"x from past the new end", false, false, L"2.9995", -10, 3,
       u"Введено число вне пределов поля (от -1.000000e+10 до 2.999): \"2.9995\""},
      {"x from short of it", false, false, L"2.5", 2.5, 3, nullptr},
      {"y from held to its end", true, false, L"-5", -1e25, -1e24,
       u"Введено число вне пределов поля (от -1.0000000000000001e+24 до -1.0000000000000001e+24): \"-5\""},
      {"y to within its own limits", true, true, L"-5", -1e25, -5, nullptr},
      {"y from then free", true, false, L"-7", -7, -5, nullptr},
  };
  for (const Case& c : cases) {
    fuzzy::FuzzyVariable& v = c.output ? y : x;
    TreeView_SelectItem(dialog->tree->hwnd, dialog->VariableItem(c.output, 0));
    RunKeyLoopFor(20);
    const HWND field = c.to ? dialog->toEdit->hwnd : dialog->fromEdit->hwnd;
    g_appDialogs.messages.clear();
    TypeInto(field, c.typed);
    Leave(Leaving::kTab, dialog->tree->hwnd);
    EXPECT_EQ(v.min, c.min) << c.name;
    EXPECT_EQ(v.max, c.max) << c.name;
    ExpectRefusalSaid(c.message, field, c.name);
    SetFocus(dialog->tree->hwnd);
    PumpPending();
  }

  y.min = -1e25;
  y.max = -1e24;
  TreeView_SelectItem(dialog->tree->hwnd, dialog->VariableItem(true, 0));
  dialog->ShowVariablePanel(true, &y);
  g_appDialogs.messages.clear();
  ClickSpinArrow(dialog->fromEdit, true);
  RunKeyLoopFor(30);
  EXPECT_EQ(y.min, pinned) << "up from -1e25: into the limits held below -1e24, the range the right way up";
  EXPECT_EQ(y.max, -1e24);
  EXPECT_TRUE(g_appDialogs.messages.empty());
}

// A click in the type group before the dialog's first tick (where a notification may be one of the
// dialog's own construction) is taken at that tick, not lost: the type switches, with the output's
// editor. (The early click was dropped and left "Мамдани" checked over a Sugeno system with no
// editor for the output: a program test's quick click failed so.)
TEST_F(FuzzyUserInputTest, AnEarlyTypeClickActsAtTheDialogsFirstTick) {
  std::string sugeno = kErrRateFis;
  sugeno.replace(sugeno.find("[System]\n") + 9, 0, "Type='sugeno'\n");
  ASSERT_TRUE(LoadFis(block->system, sugeno));
  block->UpdatePorts();
  dialog = new FuzzyDialog(block, &CountUserInputChange, nullptr);
  ShowWindow(dialog->hwnd, SW_SHOW);
  dialog->tabs->SetActiveTab(1);
  ASSERT_TRUE(dialog->startupGuard) << "no tick yet";
  // Sent, not queued as input: the click lands before the dialog's loop has run once.
  SendMessageW(MethodButton(0, u"Мамдани"), BM_CLICK, 0, 0);
  PumpPending();
  for (int i = 0; i < 100 && dialog->startupGuard; ++i) RunKeyLoopFor(10);
  ASSERT_FALSE(dialog->startupGuard);
  EXPECT_EQ(block->system.type, fuzzy::TYPE_MAMDANI);
  EXPECT_EQ(CheckedCaption(0), u"Мамдани");
  EXPECT_EQ(dialog->editors.size(), 3u);
}

// The editors' box scrolls as far as its last editor, and no further, after every rebuild of its
// editors, also one made while its page is hidden: the type switched to "Мамдани" and a ".fis" file
// loaded on the parameters page, an input added and one deleted on the knowledge page. (A rebuild
// on the hidden page counted no editor: the box showed no scroll bar, the output's editor cut off.)
TEST_F(FuzzyUserInputTest, EditorBoxScrollsToItsLastEditorAfterEveryRebuild) {
  std::string sugeno = kErrRateFis;
  sugeno.replace(sugeno.find("[System]\n") + 9, 0, "Type='sugeno'\n");
  Open(sugeno.c_str());
  ASSERT_EQ(dialog->editors.size(), 2u);
  const auto expectRangeReachesTheLastEditor = [&](size_t editors, const char* after) {
    ASSERT_EQ(dialog->editors.size(), editors) << after;
    RECT last;
    GetWindowRect(dialog->editors.back()->hwnd, &last);
    MapWindowPoints(nullptr, dialog->editorBox->hwnd, reinterpret_cast<POINT*>(&last), 2);
    const int bottom = last.bottom + dialog->editorBox->scrollY;
    SCROLLINFO bar = {};
    bar.cbSize = sizeof(bar);
    bar.fMask = SIF_RANGE;
    ASSERT_TRUE(GetScrollInfo(dialog->editorBox->hwnd, SB_VERT, &bar)) << after;
    EXPECT_GE(bar.nMax, bottom) << after;
    EXPECT_LE(bar.nMax, bottom + 2 * CQelScrollBox::kPadding) << after;
  };
  const auto showPage = [&](int page) {
    dialog->tabs->SetActiveTab(page);
    RunKeyLoopFor(20);
  };
  showPage(1);
  ClickMiddle(MethodButton(0, u"Мамдани"));
  showPage(0);
  expectRangeReachesTheLastEditor(3, "the Mamdani switch");

  const std::u16string path = ScratchPath(u"dialog_editor_box.fis");
  std::string three = kErrRateFis;
  three.replace(three.find("NumInputs=2"), 11, "NumInputs=3");
  three.replace(three.find("[Output1]"), 0, "[Input3]\nName='acc'\nRange=[0 1]\nNumMFs=1\nMF1='a':'trimf',[0 0.5 1]\n");
  three.replace(three.find("1 0, 3"), 6, "1 0 0, 3");
  three.replace(three.find("2 -1, 1"), 7, "2 -1 0, 1");
  three.replace(three.find("0 1, 2"), 6, "0 1 0, 2");
  FILE* file = OpenFile(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(three.data(), 1, three.size(), file);
  std::fclose(file);
  showPage(1);
  g_appDialogs.messages.clear();
  g_appDialogs.openAnswers = {path};
  ClickMiddle(dialog->fisButtons[0]->hwnd);
  EXPECT_TRUE(g_appDialogs.messages.empty());
  showPage(0);
  expectRangeReachesTheLastEditor(4, "a .fis file loaded");
  DeleteFileAt(path.c_str());

  dialog->AddVariable(false);
  RunKeyLoopFor(20);
  expectRangeReachesTheLastEditor(5, "an input added");
  TreeView_SelectItem(dialog->tree->hwnd, dialog->VariableItem(false, 3));
  RunKeyLoopFor(20);
  g_appDialogs.messageAnswer = IDYES;  // the deletion's question
  dialog->DeleteSelected();
  RunKeyLoopFor(20);
  expectRangeReachesTheLastEditor(4, "an input deleted");
}

// A name typed over another passes through no name between ("r", "ra", "rat" were each applied):
// it is taken when the field is left, and then the field, the tree, the port and the panel's
// title show it. A refused name is said, and the field shows the name in force again.
TEST_F(FuzzyUserInputTest, VariableNameIsTakenWhenItsFieldIsLeft) {
  Open(kErrRateFis);
  ClickTreeItem(dialog->VariableItem(false, 0));
  ASSERT_TRUE(IsWindowVisible(dialog->variablePanel->hwnd));
  struct Case {
    const wchar_t* typed;
    Leaving leaving;
    const char16_t* name;     // the input's name afterwards
    const char16_t* message;  // null: none
  };
  const Case cases[] = {
      {L"rate", Leaving::kTab, u"err", u"Такое название входа уже существует!"},
      {L"U", Leaving::kEnter, u"err", u"Такое название выхода уже существует!"},
      {L"a b", Leaving::kClickElsewhere, u"err", u"Запрещенный символ в названии!"},
      {L"", Leaving::kTab, u"err", nullptr},
      {L" speed ", Leaving::kEnter, u"speed", nullptr},
      {L"gain", Leaving::kClickElsewhere, u"gain", nullptr},
  };
  HWND edit = dialog->variableNameEdit->hwnd;
  for (const Case& c : cases) {
    const std::string name = "\"" + Narrow(AsU16(c.typed)) + "\"";
    const std::u16string before = block->system.inputs[0]->name;
    const int changes = g_userInputChanges;
    g_appDialogs.messages.clear();

    TypeInto(edit, c.typed);
    EXPECT_EQ(TextOfWindow(edit), AsU16(c.typed)) << name;
    EXPECT_EQ(std::u16string(block->system.inputs[0]->name), before) << name << ": nothing renamed while typing";
    EXPECT_EQ(g_userInputChanges, changes) << name;
    Leave(c.leaving, dialog->fromEdit->hwnd);
    EXPECT_EQ(std::u16string(block->system.inputs[0]->name), c.name) << name;
    EXPECT_EQ(std::u16string(block->inputs[0]->name), c.name) << name;
    EXPECT_EQ(TreeItemText(dialog->tree->hwnd, dialog->VariableItem(false, 0)), c.name) << name;
    EXPECT_EQ(TextOfWindow(dialog->variableTitle->hwnd), u"Вход \"" + std::u16string(c.name) + u"\"") << name;
    EXPECT_EQ(TextOfWindow(edit), c.name) << name;
    ExpectRefusalSaid(c.message, edit, name);
    SetFocus(dialog->tree->hwnd);
    PumpPending();
  }
  EXPECT_EQ(g_userInputChanges, 4) << "a notification before each name taken and before the rule text follows it";
}

// The function's name is taken as the variable's: when its field is left, never through the names
// typed on the way ("p", "po" would each have been applied); a refused name is said, and the
// field and the panel's title show the name in force.
TEST_F(FuzzyUserInputTest, FunctionNameIsTakenWhenItsFieldIsLeft) {
  Open(kErrRateFis);
  ClickTreeItem(FunctionItem(false, 0, 0));
  ASSERT_TRUE(IsWindowVisible(dialog->functionPanel->hwnd));
  fuzzy::MembershipFunction* neg = block->system.inputs[0]->functions[0];
  struct Case {
    const wchar_t* typed;
    Leaving leaving;
    const char16_t* name;     // the function's name afterwards
    const char16_t* message;  // null: none
  };
  const Case cases[] = {
      {L"pos", Leaving::kTab, u"neg", fuzzy::NameCheckMessage(fuzzy::NameCheck::kFunctionExists, true)},
      {L"a b", Leaving::kEnter, u"neg", fuzzy::NameCheckMessage(fuzzy::NameCheck::kForbidden, true)},
      {L"", Leaving::kTab, u"neg", nullptr},
      {L"small", Leaving::kClickElsewhere, u"small", nullptr},
  };
  HWND edit = dialog->functionNameEdit->hwnd;
  for (const Case& c : cases) {
    const std::string name = "\"" + Narrow(AsU16(c.typed)) + "\"";
    const int changes = g_userInputChanges;
    g_appDialogs.messages.clear();

    TypeInto(edit, c.typed);
    EXPECT_EQ(std::u16string(neg->name), u"neg") << name << ": nothing renamed while typing";
    EXPECT_EQ(g_userInputChanges, changes) << name;
    Leave(c.leaving, dialog->parameterEdits[0]->hwnd);
    EXPECT_EQ(std::u16string(neg->name), c.name) << name;
    EXPECT_EQ(TreeItemText(dialog->tree->hwnd, FunctionItem(false, 0, 0)), c.name) << name;
    EXPECT_EQ(TextOfWindow(dialog->functionTitle->hwnd), c.name) << name;
    EXPECT_EQ(TextOfWindow(edit), c.name) << name;
    ExpectRefusalSaid(c.message, edit, name);
    SetFocus(dialog->tree->hwnd);
    PumpPending();
  }
  EXPECT_EQ(g_userInputChanges, 2) << "a notification before the name taken and before the rule text follows it";
}

// A name that looks like another one a rule could name (Cyrillic "К" typed beside the Latin "K",
// in any case) is refused naming both, and the name in force stays: a rule typed with the one
// letter would name the other.
TEST_F(FuzzyUserInputTest, ALookAlikeNameIsRefusedNamingBoth) {
  OpenNamingSecondInput(L"K");
  ASSERT_FALSE(HasFatalFailure());

  const RefusedName cases[] = {
      {false, L"\u041A", u"Название \"\u041A\" (кириллица) похоже на название входа \"K\" (латиница)!"},
      {false, L"\u043A", u"Название \"\u043A\" (кириллица) похоже на название входа \"K\" (латиница)!"},
      {false, L"k", u"Такое название входа уже существует!"},
      {true, L"p\u043Es", u"Имя \"p\u043Es\" (латиница и кириллица) похоже на имя функции \"pos\" (латиница)!"},
      {true, L"P\u041ES", u"Имя \"P\u041ES\" (латиница и кириллица) похоже на имя функции \"pos\" (латиница)!"},
  };
  ExpectNamesRefused(cases);
}

// A rule reads each letter in either case: a name is refused where some spelling of it looks like
// some spelling of another's, letter by letter. Cyrillic "мг" typed beside the input "mr" would be
// "Мг" beside "Mr" in a rule, and Cyrillic "МF1" beside the "mf1" the add command gave.
TEST_F(FuzzyUserInputTest, ANameAlikeInAnotherCaseIsRefused) {
  OpenNamingSecondInput(L"mr");
  ASSERT_FALSE(HasFatalFailure());
  TreeView_SelectItem(dialog->tree->hwnd, dialog->VariableItem(false, 0));
  SendMessageW(dialog->hwnd, WM_COMMAND, CMD_NEW_MF, 0);
  ASSERT_EQ(std::u16string(block->system.inputs[0]->functions[2]->name), u"mf1");

  const RefusedName cases[] = {
      {false, L"\u043C\u0433", u"Название \"\u043C\u0433\" (кириллица) похоже на название входа \"mr\" (латиница)!"},
      {true, L"\u041CF1", u"Имя \"\u041CF1\" (кириллица и латиница) похоже на имя функции \"mf1\" (латиница)!"},
  };
  ExpectNamesRefused(cases);
}

// "Метод агрегации": each button selects what its caption says (codes 0 max, 1 sum, 2 probor),
// written to ".fis" as such, and a ".fis" file's method shows on its button.
TEST_F(FuzzyUserInputTest, AggregationButtonsSelectWhatTheirCaptionsSay) {
  Open();
  dialog->tabs->SetActiveTab(1);
  RunKeyLoopFor(20);
  struct Case {
    const char16_t* caption;
    int32_t code;
    const char* word;
  };
  const Case cases[] = {{u"Сумма", 1, "sum"}, {u"Probor", 2, "probor"}, {u"max", 0, "max"}};
  for (const Case& c : cases) {
    ClickMiddle(MethodButton(4, c.caption));
    EXPECT_EQ(block->system.aggregationMethod, c.code) << Narrow(c.caption);
    EXPECT_NE(FisText(block->system).find(std::string("AggMethod='") + c.word + "'\r\n"), std::string::npos)
        << Narrow(c.caption);
  }
  const std::u16string path = ScratchPath(u"dialog_aggregation.fis");
  for (const Case& c : cases) {
    std::string text = FisText(block->system);
    text.replace(text.find("AggMethod='max'"), 15, std::string("AggMethod='") + c.word + "'");
    FILE* file = OpenFile(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    g_appDialogs.openAnswers = {path};
    ClickMiddle(dialog->fisButtons[0]->hwnd);
    EXPECT_EQ(block->system.aggregationMethod, c.code) << c.word;
    EXPECT_EQ(CheckedCaption(4), c.caption) << c.word;
    ClickMiddle(MethodButton(4, u"max"));
  }
  DeleteFileAt(path.c_str());
}

// A type chosen comes with the method a ".fis" Type line gives it; a method the type cannot use,
// chosen afterwards, is refused by the check before a run with a message, and "Компиляция" says
// the same instead of «Ошибок нет».
TEST_F(FuzzyUserInputTest, TypeButtonsSelectTheMethodTheTypeComesWith) {
  Open();
  dialog->tabs->SetActiveTab(1);
  RunKeyLoopFor(20);
  const char16_t kSugenoRefusal[] =
      u"Система типа Сугено не вычисляет выход методом дефаззификации \"Центр масс\": выберите \"twaver "
      u"(усреднение)\" или \"twsum (сумма)\"!";
  const char16_t kMamdaniRefusal[] =
      u"Система типа Мамдани не вычисляет выход методом дефаззификации \"twsum (сумма)\": выберите другой метод!";
  struct Case {
    int group;
    const char16_t* click;
    int32_t type, method;
    const char16_t* checked;  // in the defuzzification group
    const char16_t* refusal;  // null: the check passes
  };
  const Case cases[] = {
      {0, u"Сугено", fuzzy::TYPE_SUGENO, fuzzy::DEFUZZ_WTAVER, u"twaver (усреднение)", nullptr},
      {5, u"Центр масс", fuzzy::TYPE_SUGENO, fuzzy::DEFUZZ_CENTROID, u"Центр масс", kSugenoRefusal},
      {0, u"Мамдани", fuzzy::TYPE_MAMDANI, fuzzy::DEFUZZ_CENTROID, u"Центр масс", nullptr},
      {5, u"twsum (сумма)", fuzzy::TYPE_MAMDANI, fuzzy::DEFUZZ_WTSUM, u"twsum (сумма)", kMamdaniRefusal},
      {0, u"Сугено", fuzzy::TYPE_SUGENO, fuzzy::DEFUZZ_WTAVER, u"twaver (усреднение)", nullptr},
  };
  for (const Case& c : cases) {
    const std::string name = Narrow(c.click);
    ClickMiddle(MethodButton(c.group, c.click));
    EXPECT_EQ(block->system.type, c.type) << name;
    EXPECT_EQ(block->system.defuzzMethod, c.method) << name;
    EXPECT_EQ(CheckedCaption(5), c.checked) << name;
    notifier.Clear();
    EXPECT_EQ(scheme.Check(), c.refusal ? block : nullptr) << name;
    EXPECT_EQ(notifier.Messages(), c.refusal ? std::vector<std::u16string>{c.refusal} : std::vector<std::u16string>{})
        << name;

    notifier.Clear();
    g_appDialogs.messages.clear();
    dialog->tabs->SetActiveTab(0);
    RunKeyLoopFor(20);
    ClickMiddle(dialog->ruleButtons[0]->hwnd);  // "Компиляция"
    EXPECT_EQ(notifier.Messages(), c.refusal ? std::vector<std::u16string>{c.refusal} : std::vector<std::u16string>{})
        << name << ": compiled";
    EXPECT_EQ(g_appDialogs.messages,
              c.refusal ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"Ошибок нет"})
        << name << ": compiled";
    dialog->tabs->SetActiveTab(1);
    RunKeyLoopFor(20);
  }
}

// Deleting a function or an input that a rule names, in the tree (Delete) or in an editor
// (a click on the function's label, Delete): a rule that loses a condition goes instead of
// firing for every input, and the rule text is written anew from the rules.
TEST_F(FuzzyUserInputTest, DeletingWhatARuleNamesRewritesTheRules) {
  struct Case {
    const char* what;
    bool isOutput;
    int variable;
    int function;  // -1: the variable
    bool inEditor;
    const char16_t* text;
  };
  const Case cases[] = {
      {"err's neg in the tree", false, 0, 0, false,
       u"if err is pos or rate is not mid then u is high (1)\r\nif rate is mid then u is zero (1)\r\n"},
      {"rate's mid in the tree", false, 1, 0, false, u"if err is neg then u is low (0.8)\r\n"},
      {"input rate in the tree", false, 1, -1, false, u"if err is neg then u is low (0.8)\r\n"},
      {"err's pos in its editor", false, 0, 1, true,
       u"if err is neg then u is low (0.8)\r\nif rate is mid then u is zero (1)\r\n"},
      {"u's low in its editor", true, 0, 2, true,
       u"if err is pos or rate is not mid then u is high (1)\r\nif rate is mid then u is zero (1)\r\n"},
  };
  for (const Case& c : cases) {
    Open(kErrRateFis);
    g_appDialogs.messageAnswer = IDYES;
    if (c.inEditor) {
      SCOPED_TRACE(c.what);
      ClickFunctionLabel(c.isOutput, c.variable, c.function);
      if (HasFatalFailure()) return;
    } else {
      ClickTreeItem(c.function < 0 ? dialog->VariableItem(c.isOutput, c.variable)
                                   : FunctionItem(c.isOutput, c.variable, c.function));
    }
    PressInDialog(VK_DELETE);
    RunKeyLoopFor(40);
    EXPECT_EQ(RuleText(), c.text) << c.what;
    for (const fuzzy::FuzzyRule* rule : block->system.rules) {
      bool condition = false;
      for (int32_t e : rule->antecedent) condition = condition || e != 0;
      EXPECT_TRUE(condition) << c.what << ": no rule fires for every input";
    }
    const std::string rules = FisText(block->system);
    EXPECT_TRUE(dialog->CompileRules()) << c.what;
    EXPECT_EQ(FisText(block->system), rules) << c.what << ": the text is the rules";
  }
}

// A rule typed and not compiled, then a function that the text names deleted in the tree: the
// question says the rules use it. No keeps everything; with a rule that does not compile the
// parser says why and the function stays; Yes compiles the text first, so the text written anew
// keeps the typed rule with its weight, and Ctrl+Z in the text brings the text back as it was.
TEST_F(FuzzyUserInputTest, DeletingWhatTheTypedRulesNameAsksFirstAndKeepsThem) {
  const std::u16string question =
      u"Функция принадлежности \"neg\" используется в правилах. Удалить ее? Правила, в которых она используется, "
      u"будут удалены.";
  struct Case {
    const char* what;
    const wchar_t* typed;
    int answer;
    bool deleted;
    const char16_t* text;  // null: as typed
  };
  const Case cases[] = {
      {"answered No", L"if err is pos then u is low (0.3)", IDNO, false, nullptr},
      {"a typed rule that does not compile", L"if err is pos then u is", IDYES, false, nullptr},
      {"answered Yes", L"if err is pos then u is low (0.3)", IDYES, true,
       u"if err is pos or rate is not mid then u is high (1)\r\nif rate is mid then u is zero (1)\r\n"
       u"if err is pos then u is low (0.3)\r\n"},
  };
  for (const Case& c : cases) {
    Open(kErrRateFis);
    UserClick(dialog->ruleText->hwnd, {20, 8});
    PressInDialog(VK_END, {VK_CONTROL});
    UserType(c.typed);
    const std::u16string typed = RuleText();
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = c.answer;
    ClickTreeItem(FunctionItem(false, 0, 0));
    PressInDialog(VK_DELETE);
    RunKeyLoopFor(40);
    EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{question}) << c.what;
    EXPECT_EQ(block->system.inputs[0]->MFCount(), c.deleted ? 1 : 2) << c.what;
    EXPECT_EQ(RuleText(), c.text ? std::u16string(c.text) : typed) << c.what;
    if (!c.deleted) continue;
    UserClick(dialog->ruleText->hwnd, {20, 8});
    PressInDialog('Z', {VK_CONTROL});
    EXPECT_EQ(RuleText(), typed) << c.what << ": Ctrl+Z";
  }
}

// Input err (neg, pos), outputs u and y with functions of the same names (low, high), and three
// rules: «if err is neg then u is low», «if err is pos then u is low, y is high», «if err is pos
// then y is low».
const char kTwoOutputsFis[] =
    "[System]\nNumInputs=1\nNumOutputs=2\nNumRules=3\n"
    "[Input1]\nName='err'\nRange=[-10 10]\nNumMFs=2\nMF1='neg':'zmf',[-1 1]\nMF2='pos':'smf',[-1 1]\n"
    "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=2\nMF1='low':'trimf',[-1 -1 0]\nMF2='high':'trimf',[0 1 1]\n"
    "[Output2]\nName='y'\nRange=[-1 1]\nNumMFs=2\nMF1='low':'trimf',[-1 -1 0]\nMF2='high':'trimf',[0 1 1]\n"
    "[Rules]\n1, 1 0 (1) : 1\n2, 1 2 (1) : 1\n2, 0 1 (1) : 1\n";

// Every way to delete what the rules name asks first, and the question says what becomes of them:
// a rule with a condition on it, or with no other conclusion, is deleted, and one with other
// conclusions loses this one ("изменятся" was said, and the rules were deleted).
TEST_F(FuzzyUserInputTest, DeletionQuestionsSayWhatBecomesOfTheRules) {
  enum class How { kTree, kEditorDelete, kEditorDeleteAll };
  struct Case {
    const char* what;
    How how;
    bool isOutput;
    int variable, function;  // function -1: the variable
    const char16_t* question;
    const char16_t* text;
  };
  const Case cases[] = {
      {"u's low in the tree", How::kTree, true, 0, 0,
       u"Функция принадлежности \"low\" используется в правилах. Удалить ее? Правила, в которых она используется, "
       u"будут удалены; из правил с другими заключениями будут удалены только заключения о ней.",
       u"if err is pos then y is high (1)\r\nif err is pos then y is low (1)\r\n"},
      {"the output y in the tree", How::kTree, true, 1, -1,
       u"Выход \"y\" используется в правилах. Удалить его? Правила, в которых он используется, будут удалены; из "
       u"правил с другими заключениями будут удалены только заключения о нем.",
       u"if err is neg then u is low (1)\r\nif err is pos then u is low (1)\r\n"},
      {"the input err in the tree", How::kTree, false, 0, -1,
       u"Вход \"err\" используется в правилах. Удалить его? Правила, в которых он используется, будут удалены.", u""},
      {"y's high by Delete in its plot", How::kEditorDelete, true, 1, 1,
       u"Функция принадлежности \"high\" используется в правилах. Удалить ее? Из правил, в которых она используется, "
       u"будут удалены заключения о ней.",
       u"if err is neg then u is low (1)\r\nif err is pos then u is low (1)\r\nif err is pos then y is low (1)\r\n"},
      {"all of y's functions in its plot", How::kEditorDeleteAll, true, 1, -1,
       u"Удалить все функции принадлежности по выходу y? Правила, в которых они используются, будут удалены; из "
       u"правил с другими заключениями будут удалены только заключения о них.",
       u"if err is neg then u is low (1)\r\nif err is pos then u is low (1)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(kTwoOutputsFis);
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = IDYES;
    switch (c.how) {
      case How::kTree:
        ClickTreeItem(c.function < 0 ? dialog->VariableItem(c.isOutput, c.variable)
                                     : FunctionItem(c.isOutput, c.variable, c.function));
        PressInDialog(VK_DELETE);
        break;
      case How::kEditorDelete:
        ClickFunctionLabel(c.isOutput, c.variable, c.function);
        if (HasFatalFailure()) return;
        PressInDialog(VK_DELETE);
        break;
      case How::kEditorDeleteAll:  // the plot's menu command (the program test chooses it by mouse)
        SendMessageW(dialog->EditorOf(c.isOutput, c.variable)->hwnd, WM_COMMAND, CMD_DELETE_ALL, 0);
        break;
    }
    RunKeyLoopFor(40);
    EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{c.question});
    EXPECT_EQ(Narrow(RuleText()), Narrow(c.text));
    const std::string rules = FisText(block->system);
    EXPECT_TRUE(dialog->CompileRules());
    EXPECT_EQ(FisText(block->system), rules) << "the text is the rules";
  }
}

// Inputs err (mf1) and rate (mf1, mf2), output u (mf1), all named alike.
const char kAlikeFis[] =
    "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=3\n"
    "[Input1]\nName='err'\nRange=[-10 10]\nNumMFs=2\nMF1='mf1':'zmf',[-1 1]\nMF2='mf2':'smf',[-1 1]\n"
    "[Input2]\nName='rate'\nRange=[-10 10]\nNumMFs=2\nMF1='mf1':'zmf',[-1 1]\nMF2='mf2':'smf',[-1 1]\n"
    "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=2\nMF1='mf1':'trimf',[-1 -1 0]\nMF2='mf2':'trimf',[0 1 1]\n"
    "[Rules]\n1 1, 1 (1) : 1\n2 -1, 2 (0.5) : 2\n0 2, 1 (1) : 1\n";

// In every style of the text, a function of err and a variable renamed in their panels: the text
// names them anew in their own clauses only (rate's and u's "mf1" stay), and it is still the rules.
TEST_F(FuzzyUserInputTest, ARenameChangesOnlyItsOwnClausesInEveryStyle) {
  for (int32_t style : {0, 1, 2}) {
    SCOPED_TRACE(style);
    fuzzy::g_ruleTextStyle = style;
    Open(kAlikeFis);
    const std::string rules = FisText(block->system).substr(FisText(block->system).find("[Rules]"));
    ClickTreeItem(FunctionItem(false, 0, 0));
    TypeInto(dialog->functionNameEdit->hwnd, L"low");
    Leave(Leaving::kTab, nullptr);
    ClickTreeItem(dialog->VariableItem(false, 1));
    TypeInto(dialog->variableNameEdit->hwnd, L"r");
    Leave(Leaving::kEnter, nullptr);
    ASSERT_EQ(std::u16string(block->system.inputs[0]->functions[0]->name), u"low");
    ASSERT_EQ(std::u16string(block->system.inputs[1]->name), u"r");
    EXPECT_EQ(Narrow(RuleText()), Narrow(fuzzy::FormatRuleList(block->system)));
    EXPECT_NE(RuleText().find(u"mf1"), std::u16string::npos);
    EXPECT_TRUE(dialog->CompileRules());
    EXPECT_EQ(FisText(block->system).substr(FisText(block->system).find("[Rules]")), rules);
  }
}

// Rules typed with functions named alone ("mf2" is rate's, err having none; "mf1" is err's, the
// first input's): a function pasted into err's plot takes the name "mf2", and rate moved above err
// makes "mf1" rate's. The text names the functions it named in full, and the pasted function gets
// its row in the tree.
TEST_F(FuzzyUserInputTest, NamesAloneKeepWhatTheyNamedWhenFunctionsComeAndVariablesMove) {
  Open(kAlikeFis);
  fuzzy::FuzzyVariable* err = block->system.inputs[0];
  g_appDialogs.messageAnswer = IDYES;
  ClickFunctionLabel(false, 0, 1);
  PressInDialog(VK_DELETE);  // err keeps mf1 alone
  RunKeyLoopFor(40);
  ASSERT_EQ(err->MFCount(), 1);
  TypeInto(dialog->ruleText->hwnd, L"if mf2 then u is mf1");
  PressInDialog(VK_RETURN);
  UserType(L"if mf1 then u is mf2 (0.5)");
  ASSERT_EQ(RuleText(), u"if mf2 then u is mf1\r\nif mf1 then u is mf2 (0.5)");

  ClickFunctionLabel(false, 0, 0);
  PressInDialog('C', {VK_CONTROL});
  PressInDialog('V', {VK_CONTROL});
  RunKeyLoopFor(40);
  ASSERT_EQ(err->MFCount(), 2);
  EXPECT_EQ(std::u16string(err->functions[1]->name), u"mf2");
  EXPECT_EQ(TreeItemText(dialog->tree->hwnd, FunctionItem(false, 0, 1)), u"mf2") << "the pasted function's row";
  EXPECT_EQ(RuleText(), u"if rate is mf2 then u is mf1\r\nif mf1 then u is mf2 (0.5)");

  ClickTreeItem(dialog->VariableItem(false, 1));
  PressInDialog(VK_UP, {VK_CONTROL});
  RunKeyLoopFor(40);
  ASSERT_EQ(block->system.inputs[0]->name, std::u16string(u"rate"));
  EXPECT_EQ(RuleText(), u"if rate is mf2 then u is mf1\r\nif err is mf1 then u is mf2 (0.5)");
  ASSERT_TRUE(dialog->CompileRules());
  ASSERT_EQ(block->system.RuleCount(), 2);
  EXPECT_EQ(block->system.rules[0]->antecedent, (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(block->system.rules[1]->antecedent, (std::vector<int32_t>{0, 1}));
}

// Ctrl+Z and Ctrl+Y in the rule text, pressed as a user presses them: the typed rule goes and comes
// back, and a second press of either changes nothing (Ctrl+Z did nothing at all: the edit undid
// the menu's undo again).
TEST_F(FuzzyUserInputTest, CtrlZAndCtrlYUndoAndRedoInTheRuleText) {
  Open();
  const std::u16string before = RuleText();
  UserClick(dialog->ruleText->hwnd, {20, 8});
  PressInDialog(VK_END, {VK_CONTROL});
  UserType(L"if in is plus then out is back");
  const std::u16string typed = RuleText();
  ASSERT_EQ(typed, before + u"if in is plus then out is back");
  struct Step {
    WORD key;
    const std::u16string& text;
    const char* what;
  };
  const Step steps[] = {{'Z', before, "Ctrl+Z undoes"},
                        {'Z', before, "a second Ctrl+Z keeps it undone"},
                        {'Y', typed, "Ctrl+Y redoes"},
                        {'Y', typed, "a second Ctrl+Y changes nothing"},
                        {'Z', before, "Ctrl+Z undoes again"}};
  for (const Step& step : steps) {
    PressInDialog(step.key, {VK_CONTROL});
    EXPECT_EQ(RuleText(), step.text) << step.what;
  }
}

// Renaming what a rule names, in the tree's panels (a click on the item, the new name typed, Tab):
// the rule text takes the new name in every use, and "Компиляция" (after
// "Закрыть") has no error to report: the text kept the old name, and neither compiling nor
// closing the dialog went through until every rule was typed again.
TEST_F(FuzzyUserInputTest, RenamingWhatARuleNamesRewritesTheRules) {
  struct Case {
    const char* what;
    bool isOutput;
    int variable;
    int function;  // -1: the variable
    const wchar_t* typed;
    const char16_t* text;
  };
  // One after another in the same dialog.
  const Case cases[] = {
      {"input rate", false, 1, -1, L"r2",
       u"if err is neg then u is low (0.8)\r\nif err is pos or r2 is not mid then u is high (1)\r\n"
       u"if r2 is mid then u is zero (1)\r\n"},
      {"output u", true, 0, -1, L"y",
       u"if err is neg then y is low (0.8)\r\nif err is pos or r2 is not mid then y is high (1)\r\n"
       u"if r2 is mid then y is zero (1)\r\n"},
      {"r2's mid", false, 1, 0, L"m2",
       u"if err is neg then y is low (0.8)\r\nif err is pos or r2 is not m2 then y is high (1)\r\n"
       u"if r2 is m2 then y is zero (1)\r\n"},
  };
  Open(kErrRateFis);
  for (const Case& c : cases) {
    const bool isFunction = c.function >= 0;
    ClickTreeItem(isFunction ? FunctionItem(c.isOutput, c.variable, c.function)
                             : dialog->VariableItem(c.isOutput, c.variable));
    TypeInto((isFunction ? dialog->functionNameEdit : dialog->variableNameEdit)->hwnd, c.typed);
    Leave(Leaving::kTab, nullptr);
    EXPECT_EQ(RuleText(), c.text) << c.what;
    const std::string renamed = FisText(block->system);
    g_appDialogs.messages.clear();
    ClickMiddle((isFunction ? dialog->functionCloseButton : dialog->variableCloseButton)->hwnd);
    ClickMiddle(dialog->ruleButtons[0]->hwnd);  // "Компиляция"
    EXPECT_TRUE(notifier.Messages().empty()) << c.what;
    EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{u"Ошибок нет"}) << c.what;
    EXPECT_EQ(FisText(block->system), renamed) << c.what << ": the same rules";
  }
}

// A block a scheme brought whose names the rule text cannot name (an older program took a comma or
// a bar in a name): the dialog renames them as a ".fis" load does, with the block's ports, as one
// change the editor can undo, says so once it shows, and its rules compile. (The text read "a,b"
// as two words: nothing compiled, and a close kept no rule.)
TEST_F(FuzzyUserInputTest, NamesTheRulesCannotNameAreRenamedWhenTheDialogOpens) {
  ASSERT_TRUE(LoadFis(block->system, std::string(kErrRateFis)
                                         .replace(std::string(kErrRateFis).find("'err'"), 5, "'e,r'")
                                         .replace(std::string(kErrRateFis).find("'neg'"), 5, "'n|g'")));
  block->UpdatePorts();
  Open();
  EXPECT_EQ(g_userInputChanges, 1) << "one change, before the names changed";
  EXPECT_EQ(g_appDialogs.messages,
            std::vector<std::u16string>{u"Названия из схемы, которые нельзя записать в правилах, заменены: "
                                        u"\"e,r\" (вход) на \"in1\", \"n|g\" (функция входа \"in1\") на \"mf1\"!"});
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"in1");
  EXPECT_EQ(TreeItemText(dialog->tree->hwnd, dialog->VariableItem(false, 0)), u"in1");
  EXPECT_EQ(RuleText(), u"if in1 is mf1 then u is low (0.8)\r\nif in1 is pos or rate is not mid then u is high (1)\r\n"
                        u"if rate is mid then u is zero (1)\r\n");
  const std::string before = FisText(block->system);
  g_appDialogs.messages.clear();
  ClickMiddle(dialog->ruleButtons[0]->hwnd);  // "Компиляция"
  EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{u"Ошибок нет"});
  EXPECT_EQ(FisText(block->system), before) << "the same rules";

  // Opened again, the names stand: nothing more to say or change.
  g_appDialogs.messages.clear();
  Open();
  EXPECT_TRUE(g_appDialogs.messages.empty());
  EXPECT_EQ(g_userInputChanges, 1);
}

// A rule weight typed as no number, or as two, is refused with the parser's message and the rules
// compiled before stay (the rule was taken with weight 0, or the first number, without a word).
TEST_F(FuzzyUserInputTest, ARuleWeightThatIsNoNumberIsRefused) {
  Open();
  struct Case {
    const wchar_t* typed;
    const char16_t* message;    // null: compiled
    std::vector<double> weights;  // of the block's rules afterwards
  };
  const Case cases[] = {
      {L"if in is minus then out is back (abc)", u"Ожидася вес правила, а найдено \"abc\"!", {1, 1}},
      {L"if in is minus then out is back (0.5x)", u"Ожидася вес правила, а найдено \"0.5x\"!", {1, 1}},
      {L"if in is minus then out is back (0.5 0.2)", u"Ожидася вес правила, а найдено \"0.5 0.2\"!", {1, 1}},
      {L"if in is minus then out is back (0.5)", nullptr, {0.5}},
  };
  for (const Case& c : cases) {
    const std::string name = Narrow(AsU16(c.typed));
    notifier.Clear();
    g_appDialogs.messages.clear();
    TypeInto(dialog->ruleText->hwnd, c.typed);
    ClickMiddle(dialog->ruleButtons[0]->hwnd);  // "Компиляция"
    if (c.message) {
      EXPECT_EQ(notifier.Messages(), std::vector<std::u16string>{c.message}) << name;
    } else {
      EXPECT_TRUE(notifier.Messages().empty()) << name;
      EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{u"Ошибок нет"}) << name;
    }
    std::vector<double> weights;
    for (const fuzzy::FuzzyRule* rule : block->system.rules) weights.push_back(rule->weight);
    EXPECT_EQ(weights, c.weights) << name;
  }
}

// What showed while the add menu was open.
struct AddMenuSeen {
  bool menuShown = false, hintAtOpening = true, hintLater = true, shot = false;
  int waits = 0;
};
AddMenuSeen g_addMenuSeen;

// Inside the menu's loop, longer than a hint's rest after the menu opened: no hint came back.
void CALLBACK LookAtTheOpenMenuLater(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_addMenuSeen.hintLater = g_hintWindow != nullptr;
  // The screen: the menu is a window of its own over the dialog.
  g_addMenuSeen.shot = SaveScreenshot(GetDesktopWindow(), u"fuzzy_add_menu_without_hint.png");
  user_keys::SendKey(VK_ESCAPE, false);
  user_keys::SendKey(VK_ESCAPE, true);
}

// Every 20 ms until the menu shows (the click's button comes up first): the hint as it opened.
void CALLBACK WaitForTheAddMenu(HWND, UINT, UINT_PTR id, DWORD) {
  if (!AnyPopupMenuShown()) {
    if (++g_addMenuSeen.waits > 150) KillTimer(nullptr, id);
    return;
  }
  KillTimer(nullptr, id);
  g_addMenuSeen.menuShown = true;
  g_addMenuSeen.hintAtOpening = g_hintWindow != nullptr;
  SetTimer(nullptr, 0, 2 * kHintRestTime, LookAtTheOpenMenuLater);
}

// The user rests the mouse on "Добавить..." until its hint shows, then clicks it: the menu opens
// under the button with no hint over its first entries, and none comes back while it is open
// (screenshot of the open menu).
TEST_F(FuzzyUserInputTest, AddMenuOpensWithoutTheButtonsHintOverIt) {
  Open();
  g_hintsEnabled = true;
  RECT r;
  GetClientRect(dialog->addButton->hwnd, &r);
  const POINT middle = {r.right / 2, r.bottom / 2};
  user_mouse::MoveTo(dialog->addButton->hwnd, middle);
  for (int i = 0; i < 100 && !g_hintWindow; ++i) RunKeyLoopFor(10);
  ASSERT_NE(g_hintWindow, nullptr) << "the button's hint after a rest";
  g_addMenuSeen = {};
  SetTimer(nullptr, 0, 20, WaitForTheAddMenu);
  UserClick(dialog->addButton->hwnd, middle);
  RunKeyLoopFor(50);
  g_hintsEnabled = false;
  delete g_hintWindow;
  EXPECT_TRUE(g_addMenuSeen.menuShown);
  EXPECT_FALSE(g_addMenuSeen.hintAtOpening) << "the hint closes as the menu opens";
  EXPECT_FALSE(g_addMenuSeen.hintLater) << "no hint while the menu is open";
  EXPECT_TRUE(g_addMenuSeen.shot);
  EXPECT_FALSE(AnyPopupMenuShown()) << "Escape closed the menu";
  SetCursorPos(0, 0);
}

// Sized down as a user sizes it, by the frame's corner, or by a program, the dialog stops at the
// size its layout holds in: the tree, the editors as tall as they are, and under them the rules
// panel and a function's panel (the widest and the tallest) with all their rows. Neither splitter
// can take that room either.
TEST_F(FuzzyUserInputTest, SizedDownTheDialogKeepsThePanelsUnderTheEditorsWhole) {
  Open();
  SetWindowPos(dialog->hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // wholly on the screen
  RunKeyLoopFor(50);
  RECT start;
  GetWindowRect(dialog->hwnd, &start);
  CQelContainer* page = dialog->tabs->pages[0];
  const auto dragSplitter = [&](CQelControl* splitter, bool toTheRight) {
    const RECT r = RectInParent(splitter->hwnd);
    RECT pageRect;
    GetClientRect(page->hwnd, &pageRect);
    const POINT from = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    UserDrag(page->hwnd, from, toTheRight ? POINT{pageRect.right - 2, from.y} : POINT{from.x, pageRect.bottom - 2});
  };
  struct Case {
    const char* how;
    std::function<void()> act;
    bool windowSized;
  };
  const Case kCases[] = {
      {"the frame's corner dragged to 330 x 250",
       [&] { ASSERT_TRUE(UserDragCorner(dialog->hwnd, {start.left + 330, start.top + 250})); },
       true},
      {"SetWindowPos to 330 x 250",
       [&] { SetWindowPos(dialog->hwnd, nullptr, 0, 0, 330, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }, true},
      {"the editors' splitter dragged to the bottom", [&] { dragSplitter(dialog->editorSplitter, false); }, false},
      {"the tree's splitter dragged to the right", [&] { dragSplitter(dialog->treeSplitter, true); }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.how);
    SetWindowPos(dialog->hwnd, nullptr, 0, 0, start.right - start.left, start.bottom - start.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    ClickTreeItem(FunctionItem(false, 0, 0));
    ASSERT_TRUE(IsWindowVisible(dialog->functionPanel->hwnd));
    c.act();
    RunKeyLoopFor(50);
    if (c.windowSized) {
      const SIZE least = dialog->LeastClientSize();
      RECT client;
      GetClientRect(dialog->hwnd, &client);
      EXPECT_EQ(client.right, least.cx) << "stopped at the least width";
      EXPECT_EQ(client.bottom, least.cy) << "stopped at the least height";
      EXPECT_LT(client.right, start.right - start.left) << "smaller than it opened";
      EXPECT_LT(client.bottom, start.bottom - start.top);
    }
    if (&c == &kCases[0]) {
      EXPECT_TRUE(SaveScreenshot(dialog->hwnd, u"fuzzy_dialog_least_size.png"));
    }
    EXPECT_EQ(FirstControlOutside(dialog->functionPanel->hwnd), "") << "the function's panel";
    UserClick(dialog->functionCloseButton->hwnd, {10, 10});
    RunKeyLoopFor(20);
    if (!IsWindowVisible(dialog->rulesPanel->hwnd)) {
      ADD_FAILURE() << "\"Закрыть\" out of reach";
      continue;
    }
    EXPECT_EQ(FirstControlOutside(dialog->rulesPanel->hwnd), "") << "the rules panel";
    RECT text;
    GetClientRect(dialog->ruleText->hwnd, &text);
    EXPECT_GE(text.bottom, 3 * 14) << "the rule text shows some lines";
  }
}

void PutFunctionBlockOnClipboard(const std::string& bytes) {
  ASSERT_TRUE(PutBytesOnClipboard(RegisterMembershipFunctionClipboardFormat(), bytes));
}

// A function on the clipboard that cannot be read ("inf" or "nan" in a row, a kind no program has,
// no kind at all), pasted on the output's plot by the user's Ctrl+V: the paste says why and changes
// nothing, the block's change (the scheme's changed mark) included. A readable one then pastes, once
// changed. (The paste did nothing, said nothing and marked the scheme changed.) The plot's menu,
// the other door, is driven in the real program (ProgramTest).
TEST_F(FuzzyUserInputTest, AFunctionOnTheClipboardThatCannotBeReadIsRefusedWithWords) {
  Open();
  FuzzyMFEditor* plot = dialog->EditorOf(true, 0);
  ASSERT_NE(plot, nullptr);
  const double inf = HUGE_VAL, nan = std::nan("");
  struct Case {
    std::string bytes;
    const char16_t* said;
  };
  const Case cases[] = {
      {MembershipFunctionBlockBytes("trimf", {-1, inf, 1}),
       u"Не удалось вставить функцию принадлежности: параметр 2 \"Центр (b)\" в буфере обмена не является конечным "
       u"числом (inf)."},
      {MembershipFunctionBlockBytes("gaussmf", {nan, 0}),
       u"Не удалось вставить функцию принадлежности: параметр 1 \"Ширина (σ)\" в буфере обмена не является конечным "
       u"числом (nan)."},
      {MembershipFunctionBlockBytes("pimf", {0, 1, 2, 3}),
       u"Не удалось вставить функцию принадлежности: форма \"pimf\" неизвестна."},
      {std::string("trimf"), u"Не удалось вставить функцию принадлежности: в буфере обмена нет названия её формы."},
  };
  const std::string before = FisText(block->system);
  RECT r;
  GetClientRect(plot->hwnd, &r);
  for (const Case& c : cases) {
    const std::string name = Narrow(c.said);
    PutFunctionBlockOnClipboard(c.bytes);
    g_appDialogs.messages.clear();
    UserClick(plot->hwnd, {r.right - 10, r.bottom - 5});  // under the axis: nothing there
    PressInDialog('V', {VK_CONTROL});
    EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{c.said}) << name;
    EXPECT_EQ(FisText(block->system), before) << name;
    EXPECT_EQ(g_userInputChanges, 0) << name << ": the scheme is not marked changed";
  }
  PutFunctionBlockOnClipboard(MembershipFunctionBlockBytes("trimf", {-0.5, 0, 0.5}));
  g_appDialogs.messages.clear();
  UserClick(plot->hwnd, {r.right - 10, r.bottom - 5});
  PressInDialog('V', {VK_CONTROL});
  EXPECT_TRUE(g_appDialogs.messages.empty());
  ASSERT_EQ(block->system.outputs[0]->MFCount(), 3);
  EXPECT_EQ(std::u16string(block->system.outputs[0]->functions[2]->name), u"mf1");
  EXPECT_EQ(g_userInputChanges, 1);
}

// An output whose range no double spans (a file's -1.2e308..1.2e308): its plot draws its curves
// where the same range 2^1020 times smaller draws them, and its grid (it drew nothing).
TEST_F(FuzzyUserInputTest, APlotOverARangeNoDoubleSpansDrawsItsCurves) {
  std::vector<uint32_t> pictures[2];
  for (int wide = 0; wide < 2; ++wide) {
    fuzzy::FuzzySystem s;
    MakeDefaultSystem(s);
    if (wide) ScaleOutputs(s, std::ldexp(1.0, 1020));
    Open(FisText(s).c_str());
    FuzzyMFEditor* plot = dialog->EditorOf(true, 0);
    ASSERT_NE(plot, nullptr);
    RECT r;
    GetClientRect(plot->hwnd, &r);
    MapWindowPoints(plot->hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    r.top += fuzzy::kPlotTop;  // the curves' part: the grid's numbers under it differ
    r.bottom -= fuzzy::kPlotBottomMargin;
    RedrawWindow(plot->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pictures[wide] = StillScreenPixels(r, 1000);
    if (wide) {
      EXPECT_TRUE(SaveScreenshot(plot->hwnd, u"fuzzy_plot_range_beyond_a_double.png"));
    }
  }
  ASSERT_FALSE(pictures[0].empty());
  const auto red = [](const std::vector<uint32_t>& p) { return std::count(p.begin(), p.end(), 0xFF0000u); };
  EXPECT_GT(red(pictures[0]), 100) << "the first function's curve";
  EXPECT_EQ(red(pictures[1]), red(pictures[0]));
}

// The rules bar: "Форма вывода:" stands apart from its list, as a label does from its field
// (screenshot of the bar).
TEST_F(FuzzyUserInputTest, RuleFormLabelStandsApartFromItsList) {
  Open();
  const RECT label = RectInParent(dialog->ruleStyleLabel->hwnd);
  const RECT list = RectInParent(dialog->ruleStyleBox->hwnd);
  EXPECT_GE(list.left - label.right, 4) << "a gap between the caption's end and the list";
  EXPECT_TRUE(SaveScreenshot(GetParent(dialog->ruleStyleBox->hwnd), u"fuzzy_rules_bar.png"));
}

// The dialog opened by the editor's Properties command on a block of its scheme. A number typed
// into a field key by key and refused when the field is left ("1e400": its "1" acts at once, the
// field's number comes back), and a click on the method already chosen, leave the scheme unmarked
// and the undo list as it was, while the dialog is open and after it. A number taken marks the
// scheme at once, the dialog still open, and the opening is one undo step that gives the number
// back. (The refused number and the click left the scheme marked changed.)
TEST_F(FuzzyUserInputTest, WhatChangesNothingMarksNothingAndATakenNumberMarksAtOnce) {
  MainForm* main = TheMainForm();
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  auto* edited = static_cast<blk::Fuzzy*>(CreateBlock(editor->scheme, "Fuzzy"));
  ASSERT_NE(edited, nullptr);
  ASSERT_TRUE(LoadFis(edited->system, kErrRateFis));
  edited->UpdatePorts();
  edited->id = 1;  // as a scheme read back numbers its blocks
  edited->flags |= blk::BLOCK_SELECTED;
  EditorForm::PushUndo(editor, true);
  EditorForm::MarkModified(editor, false);
  const int undo = editor->undoHistory.count;
  CMemoryStream before;
  ASSERT_TRUE(editor->scheme->Save(&before, false));
  // The editor looks at a change once the dialog's loop runs again: it is given the time.
  const auto markAfterAWhile = [&] {
    RunKeyLoopFor(100);
    return editor->modified;
  };
  struct Seen {
    bool afterTheFirstKey = false, afterTheRefusal = true, afterTheSameMethod = true, afterANumber = false;
    std::u16string fieldAfterTheRefusal;
  } seen;
  DriveModal({[&] {
    dialog = OpenForm<FuzzyDialog>();
    if (!dialog || dialog->startupGuard) return false;
    ClickTreeItem(FunctionItem(false, 0, 0));  // neg, a zmf over [-1 1]
    HWND field = dialog->parameterEdits[0]->hwnd;
    TypeInto(field, L"1");
    seen.afterTheFirstKey = markAfterAWhile();
    UserType(L"e400");
    Leave(Leaving::kTab, dialog->fromEdit->hwnd);
    seen.fieldAfterTheRefusal = TextOfWindow(field);
    seen.afterTheRefusal = markAfterAWhile();
    dialog->tabs->SetActiveTab(1);
    RunKeyLoopFor(20);
    ClickMiddle(MethodButton(4, u"max"));
    seen.afterTheSameMethod = markAfterAWhile();
    dialog->tabs->SetActiveTab(0);
    RunKeyLoopFor(20);
    TypeInto(field, L"-0.5");
    Leave(Leaving::kTab, dialog->fromEdit->hwnd);
    seen.afterANumber = markAfterAWhile();
    PostMessageW(dialog->hwnd, WM_CLOSE, 0, 0);
    dialog = nullptr;
    return true;
  }});
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
  FinishModalSteps();
  EXPECT_TRUE(seen.afterTheFirstKey) << "the \"1\" acted at once";
  EXPECT_EQ(seen.fieldAfterTheRefusal, u"-1");
  EXPECT_FALSE(seen.afterTheRefusal) << "the refused number changed nothing";
  EXPECT_FALSE(seen.afterTheSameMethod) << "the method already chosen changed nothing";
  EXPECT_TRUE(seen.afterANumber) << "a number taken marks at once";
  EXPECT_EQ(*edited->system.inputs[0]->functions[0]->parameters[0].value, -0.5);
  EXPECT_TRUE(editor->modified);
  EXPECT_EQ(editor->undoHistory.count, undo + 1) << "one step for the opening";
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_UNDO, 0);
  CMemoryStream undone;
  ASSERT_TRUE(editor->scheme->Save(&undone, false));
  ASSERT_EQ(undone.GetSize(), before.GetSize());
  EXPECT_EQ(std::memcmp(undone.GetData(), before.GetData(), static_cast<size_t>(before.GetSize())), 0);
  CloseAllChildren();
}

}  // namespace
