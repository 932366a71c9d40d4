// The fuzzy dialog's rule debugger under Wine, on a scheme step -> fuzzy block -> view point in
// the real main window: the pauses of each run mode against the block's own callback sequence,
// stopping by typing, by the stop button and by the transient window's stop flag, a block inside
// a macro block, closes and run requests while a period runs, and edits refused in a pause.
#include <windows.h>
#include <commctrl.h>

#include "fuzzy/fuzzy_dialog_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "analysis/ht_form.h"
#include "analysis/ht_setup_dialog.h"
#include "analysis/transient_run.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "blocks/sampling.h"
#include "fuzzy/mf_editor_ui.h"
#include "fuzzy/rule_compile.h"
#include "model/macro.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/fuzzy_systems.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "support/window_capture_ui.h"
#include "ui/clipboard_text.h"
#include "ui/edits.h"
#include "ui/form.h"
#include "ui/group_boxes.h"
#include "ui/list_controls.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"

namespace {

struct Call {
  int rule;
  double degree;
  bool operator==(const Call& o) const { return rule == o.rule && degree == o.degree; }
};

// What a pause showed: the selection of the rule text and its marked line, the status parts and
// the dialog's state.
struct Pause {
  int rule;
  DWORD selStart, selEnd;
  int marked;
  std::u16string state, degree;
  HWND focus;
};

FuzzyDialog* g_dialog = nullptr;
std::vector<Call> g_calls;           // every callback the block made, in order
std::vector<double> g_tickInputs;    // the block's input value at each tick's first callback
std::vector<Pause> g_pauses;
size_t g_handled = 0;                // callbacks whose pause the driver has handled
std::function<void(size_t pause)> g_inPause;   // acts in a pause; must end it
std::function<void(const Call&)> g_onCallback;  // acts in every callback before the dialog's
UINT_PTR g_pauseTimer = 0, g_setupTimer = 0;
double g_step = 0.1, g_period = 0.1;  // two ticks: at 0 and at 0.1

std::u16string StatusPart(int part) {
  wchar_t text[128] = {};
  SendMessageW(g_dialog->statusBar->hwnd, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
  return AsU16(text);
}

void RecordingCallback(void*, int rule, double degree) {
  if (rule == 0 || (rule == -1 && g_dialog->fuzzyBlock->system.RuleCount() == 0))
    g_tickInputs.push_back(g_dialog->fuzzyBlock->system.inputs[0]->value);
  g_calls.push_back({rule, degree});
  if (g_onCallback) g_onCallback(g_calls.back());
  FuzzyDialog::RuleCallback(g_dialog, rule, degree);
}

void CALLBACK DrivePause(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_dialog || !g_dialog->paused || g_handled == g_calls.size()) return;
  g_handled = g_calls.size();
  DWORD start = 0, end = 0;
  g_dialog->ruleText->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  g_pauses.push_back(
      {g_calls.back().rule, start, end, g_dialog->ruleText->MarkedLine(), StatusPart(1), StatusPart(3), GetFocus()});
  if (g_inPause) g_inPause(g_pauses.size() - 1);
}

void CALLBACK AnswerSetupDialog(HWND, UINT, UINT_PTR, DWORD) {
  HtSetupDialog* dialog = OpenForm<HtSetupDialog>();
  if (!dialog || !dialog->stepEdit) return;
  dialog->stepEdit->SetValue(g_step);
  dialog->periodEdit->SetValue(g_period);
  PostMessageW(dialog->hwnd, QM_MODALRESULT, kModalOk, 0);
}

const wchar_t kThreeRules[] = L"in==minus => out=back (1)\r\nin==plus => out=forward (1)\r\nin==plus => out=back (0.5)";

class RuleDebuggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildBlockPalette();
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = IDOK;
    g_calls.clear();
    g_tickInputs.clear();
    g_pauses.clear();
    g_handled = 0;
    g_inPause = nullptr;
    g_onCallback = nullptr;
    g_step = 0.1;
    g_period = 0.1;
    // As a first run finds them: the setup dialog's limits then allow the period of one step.
    g_calcStep = 10000.0;
    g_calcPeriod = 10.0;
    g_pauseTimer = SetTimer(nullptr, 0, 5, DrivePause);
    g_setupTimer = SetTimer(nullptr, 0, 10, AnswerSetupDialog);
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override {
    KillTimer(nullptr, g_pauseTimer);
    KillTimer(nullptr, g_setupTimer);
    g_inPause = nullptr;
    g_onCallback = nullptr;
    // Destroying the window deletes the dialog, which takes its callback off the block.
    if (IsWindow(dialogWindow)) DestroyWindow(dialogWindow);
    PumpPending();
    g_dialog = nullptr;
    g_appDialogs.messageAnswer = IDOK;
    CloseAllChildren();
  }

  // step -> fuzzy -> view point in `scheme`, the dialog open on the fuzzy block with `rules` typed.
  void Build(Scheme* scheme, const wchar_t* rules, bool sugeno = false) {
    BuildScheme(scheme, sugeno);
    g_dialog = new FuzzyDialog(block, nullptr, nullptr);
    ASSERT_TRUE(g_dialog->hwnd);
    dialogWindow = g_dialog->hwnd;
    ShowWindow(g_dialog->hwnd, SW_SHOW);
    block->ruleCallback = RecordingCallback;
    block->ruleCallbackData = nullptr;
    for (int i = 0; i < 100 && g_dialog->startupGuard; ++i) {
      Sleep(10);
      PumpPending();
    }
    TypeRules(rules);
  }
  void BuildScheme(Scheme* scheme, bool sugeno) {
    blk::Block* step = CreateBlock(scheme, "IdentityGenerator");
    block = static_cast<blk::Fuzzy*>(CreateBlock(scheme, "Fuzzy"));
    blk::Block* point = CreateBlock(scheme, "Point");
    ASSERT_TRUE(step && block && point);
    block->OnInsert();
    if (sugeno) {
      ASSERT_TRUE(LoadFis(block->system, "[System]\nType='sugeno'\nNumInputs=1\nNumOutputs=1\n[Input1]\nName='in'\n"
                                         "Range=[-10 10]\nNumMFs=2\nMF1='minus':'zmf',[-10 10]\nMF2='plus':'smf',[-10 10]\n"
                                         "[Output1]\nName='out'\nRange=[-10 10]\nNumMFs=2\n"
                                         "MF1='back':'constant',[-5]\nMF2='forward':'constant',[5]\n"));
      block->UpdatePorts();
    }
    step->x = 20, block->x = 120, point->x = 300;
    step->y = block->y = point->y = 60;
    BlockHarness::Connect(step, 0, block, 0);
    BlockHarness::Connect(block, 0, point, 0);
  }
  void TypeRules(const wchar_t* text) {
    g_dialog->ruleText->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(g_dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE),
                 reinterpret_cast<LPARAM>(g_dialog->ruleText->hwnd));
  }
  static CQelSpdBtn* Button(int command) {
    for (CQelSpdBtn* b : g_dialog->ruleButtons)
      if (b->commandId == command) return b;
    return nullptr;
  }
  static void Click(HWND control) {
    SendMessageW(g_dialog->hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
  }
  static void ClickCommand(int command) { Click(Button(command)->hwnd); }
  static void ClickStop() { Click(g_dialog->stopButton->hwnd); }
  HtForm* Window() const { return g_dialog->RunWindow(); }

  // The block's callbacks for the recorded input values, from a block of its own with the same
  // system and no pauses.
  static std::vector<Call> ReferenceCalls() {
    BlockHarness h;
    auto* copy = h.Add<blk::Fuzzy>();
    EXPECT_TRUE(LoadFis(copy->system, FisText(g_dialog->fuzzyBlock->system)));
    copy->UpdatePorts();
    std::vector<Call> calls;
    copy->ruleCallbackData = &calls;
    copy->ruleCallback = [](void* data, int rule, double degree) {
      static_cast<std::vector<Call>*>(data)->push_back({rule, degree});
    };
    for (double x : g_tickInputs) {
      h.Feed(copy, 0, x);
      copy->Tick(1.0);
    }
    return calls;
  }

  // Where line i of the rule text starts and ends (without its break).
  static std::pair<DWORD, DWORD> Line(int i) {
    const LRESULT start = g_dialog->ruleText->Send(EM_LINEINDEX, static_cast<WPARAM>(i));
    const LRESULT length = g_dialog->ruleText->Send(EM_LINELENGTH, static_cast<WPARAM>(start));
    return {static_cast<DWORD>(start), static_cast<DWORD>(start + length)};
  }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;
  blk::Fuzzy* block = nullptr;
  HWND dialogWindow = nullptr;  // the dialog object goes with its window
};

TEST_F(RuleDebuggerTest, StepModePausesBeforeEveryRuleAndAfterTheLast) {
  Build(editor->scheme, kThreeRules);
  EXPECT_EQ(StatusPart(1), u"Не запущего");
  EXPECT_FALSE(IsWindowEnabled(g_dialog->stopButton->hwnd));
  // A variable selected in the tree: its panel shows until the run takes the rules panel.
  TreeView_SelectItem(g_dialog->tree->hwnd, g_dialog->VariableItem(false, 0));
  ASSERT_TRUE(IsWindowVisible(g_dialog->variablePanel->hwnd));
  // While a period runs the rule text stays in view, disabled, with the rules in it.
  int runningCallbacks = 0;
  g_onCallback = [&](const Call&) {
    if (!g_dialog->running) return;
    ++runningCallbacks;
    EXPECT_TRUE(IsWindowVisible(g_dialog->ruleText->hwnd));
    EXPECT_FALSE(IsWindowEnabled(g_dialog->ruleText->hwnd));
    char16_t* text = g_dialog->ruleText->GetText();
    EXPECT_EQ(fuzzy::SplitRuleLines(text ? text : u"").size(), 4u);  // three rules and the empty end
    std::free(text);
  };
  bool saved = false;
  g_inPause = [&](size_t pause) {
    // Before the last rule of the second tick: a marked line, input markers and a partial curve.
    if (pause == 6) saved = SaveScreenshot(g_dialog->hwnd, u"fuzzy_rule_debugger_step.png");
    // The step button, or F11 in the rule text (which has the focus in a pause).
    if (pause % 2) SendMessageW(GetFocus(), WM_KEYDOWN, VK_F11, 0);
    else ClickCommand(kCmdFuzzyStep);
  };
  ClickCommand(kCmdFuzzyStep);

  EXPECT_TRUE(saved);
  ASSERT_EQ(block->system.RuleCount(), 3);
  ASSERT_EQ(g_tickInputs.size(), 2u);
  EXPECT_EQ(g_calls, ReferenceCalls());
  ASSERT_EQ(g_pauses.size(), 8u) << "4 pauses in each of 2 ticks";
  const int expected[] = {0, 1, 2, -1};
  for (size_t p = 0; p < g_pauses.size(); ++p) {
    SCOPED_TRACE(p);
    const Pause& pause = g_pauses[p];
    EXPECT_EQ(pause.rule, expected[p % 4]);
    EXPECT_EQ(pause.state, u"Пауза");
    EXPECT_EQ(pause.focus, g_dialog->ruleText->hwnd);
    char16_t number[kNumberBufferSize];
    EXPECT_EQ(pause.degree, FormatDouble(g_calls[p].degree, number, 0));
    // The caret at the start of the rule's line, the line marked and nothing selected.
    const DWORD lineStart = pause.rule < 0 ? 0 : Line(pause.rule).first;
    EXPECT_EQ(pause.selStart, lineStart);
    EXPECT_EQ(pause.selEnd, lineStart);
    EXPECT_EQ(pause.marked, pause.rule);
  }
  EXPECT_EQ(g_dialog->ruleText->MarkedLine(), -1) << "no mark once the run goes on";
  // Between periods: the window stays, the next period may run or the run may stop.
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(StatusPart(1), u"Пауза");
  EXPECT_TRUE(IsWindowEnabled(g_dialog->stopButton->hwnd));

  EXPECT_GT(runningCallbacks, 0);
  EXPECT_TRUE(IsWindowVisible(g_dialog->rulesPanel->hwnd));

  // Stop after a finished period: the window closes and editing comes back; the rules panel with
  // its status and run buttons stays.
  ClickStop();
  PumpPending();
  EXPECT_TRUE(IsWindowVisible(g_dialog->rulesPanel->hwnd));
  EXPECT_TRUE(IsWindowVisible(g_dialog->statusBar->hwnd));
  EXPECT_TRUE(IsWindowVisible(Button(kCmdFuzzyRun)->hwnd));
  EXPECT_FALSE(IsWindowVisible(g_dialog->variablePanel->hwnd));
  UpdateWindow(g_dialog->hwnd);
  EXPECT_TRUE(SaveScreenshot(g_dialog->hwnd, u"fuzzy_rules_after_stop.png"));
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(StatusPart(1), u"Остановлено");
  EXPECT_FALSE(IsWindowEnabled(g_dialog->stopButton->hwnd));
  EXPECT_TRUE(IsWindowEnabled(Button(kCmdCompileRules)->hwnd));
  EXPECT_TRUE(IsWindowEnabled(g_dialog->ruleText->hwnd));
  for (FuzzyMFEditor* e : g_dialog->editors) {
    EXPECT_TRUE(IsWindowEnabled(e->hwnd));
    EXPECT_FALSE(e->showValue || e->showResult || e->editsLocked);
  }
}

// A function selected in the tree, then a run: while it runs the tree's "Удалить" looks as refused
// as it is, and the tree shows the rules whose panel the run shows; after "Стоп" a click on the
// function brings its panel back.
TEST_F(RuleDebuggerTest, TreeFollowsTheRulesPanelThroughARunAndItsStop) {
  Build(editor->scheme, kThreeRules);
  SetWindowPos(g_dialog->hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // wholly on the screen
  SetForegroundWindow(g_dialog->hwnd);
  HWND tree = g_dialog->tree->hwnd;
  HTREEITEM function = TreeView_GetChild(tree, g_dialog->VariableItem(false, 0));
  // The tree watches for a drag until the button comes up: it comes up before the loop runs. The
  // click has been taken once the tree shows the item selected; a busy machine may take a while.
  // A second click at the same place within the double-click time would be a double click, which
  // selects nothing: it waits as a user's hand does.
  DWORD lastClickTaken = GetTickCount() - GetDoubleClickTime() - 1;
  const auto clickItem = [&](HTREEITEM item) {
    while (GetTickCount() - lastClickTaken <= GetDoubleClickTime()) user_mouse::RunLoopFor(20);
    RECT r;
    TreeView_GetItemRect(tree, item, &r, TRUE);
    UserCaptionClick(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    const DWORD start = GetTickCount();
    while (TreeView_GetSelection(tree) != item && GetTickCount() - start < 3000) user_mouse::RunLoopFor(20);
    PumpPending();
    lastClickTaken = GetTickCount();
  };
  clickItem(function);
  ASSERT_TRUE(IsWindowVisible(g_dialog->functionPanel->hwnd));
  ASSERT_TRUE(IsWindowEnabled(g_dialog->deleteButton->hwnd));
  bool deleteLooksUsable = false;
  HTREEITEM selectedWhileRunning = nullptr;
  g_onCallback = [&](const Call&) {
    if (!g_dialog->running) return;
    deleteLooksUsable = deleteLooksUsable || IsWindowEnabled(g_dialog->deleteButton->hwnd);
    selectedWhileRunning = TreeView_GetSelection(tree);
  };
  g_inPause = [](size_t) { ClickStop(); };
  ClickCommand(kCmdFuzzyStep);
  ASSERT_EQ(g_pauses.size(), 1u);
  EXPECT_FALSE(deleteLooksUsable);
  EXPECT_EQ(selectedWhileRunning, g_dialog->rulesRoot);

  PumpPending();
  EXPECT_EQ(StatusPart(1), u"Остановлено");
  EXPECT_TRUE(IsWindowVisible(g_dialog->rulesPanel->hwnd));
  EXPECT_EQ(TreeView_GetSelection(tree), g_dialog->rulesRoot) << "the tree shows what the panel shows";
  EXPECT_FALSE(IsWindowEnabled(g_dialog->deleteButton->hwnd)) << "nothing to delete on the rules";
  for (FuzzyMFEditor* e : g_dialog->editors) EXPECT_EQ(e->selected, nullptr) << "no function marked in an editor";
  EXPECT_TRUE(SaveScreenshot(g_dialog->hwnd, u"fuzzy_tree_after_stop.png"));
  clickItem(function);
  EXPECT_TRUE(IsWindowVisible(g_dialog->functionPanel->hwnd)) << "the click on the function shows its panel";
  EXPECT_EQ(g_dialog->currentFunction, block->system.inputs[0]->functions[0]);
  EXPECT_TRUE(IsWindowEnabled(g_dialog->deleteButton->hwnd));
}

// Cycle mode pauses once per tick with the curves the system computes; a block without rules
// pauses once per tick with degree -1; a Sugeno system has only input editors to mark.
TEST_F(RuleDebuggerTest, CycleModePausesOnceAfterTheLastRuleWithTheOutputCurves) {
  struct Case {
    const char* what;
    const wchar_t* rules;
    bool sugeno;
    size_t editors;
  };
  const Case cases[] = {
      {"three rules", kThreeRules, false, 2},
      {"no rules", L"", false, 2},
      {"Sugeno", L"in==minus => out=back (1)\r\nin==plus => out=forward (1)", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    g_tickInputs.clear();
    g_pauses.clear();
    g_handled = 0;
    g_calcStep = 10000.0;
    g_calcPeriod = 10.0;
    Build(editor->scheme, c.rules, c.sugeno);
    ASSERT_EQ(g_dialog->editors.size(), c.editors);
    bool curvesMatch = true, marked = true;
    g_inPause = [&](size_t) {
      for (FuzzyMFEditor* e : g_dialog->editors) {
        marked = marked && e->showValue && e->showResult == e->isOutput;
        if (!e->isOutput) continue;
        double samples[fuzzy::kOutputSamples];
        block->system.EvaluateOutput(*e->Variable(), samples);
        for (int j = 0; j < fuzzy::kOutputSamples; ++j) curvesMatch = curvesMatch && samples[j] == e->aggregate[j];
      }
      ClickCommand(kCmdFuzzyCycle);
    };
    ClickCommand(kCmdFuzzyCycle);
    ASSERT_EQ(g_pauses.size(), 2u);
    for (const Pause& p : g_pauses) {
      EXPECT_EQ(p.rule, -1);
      EXPECT_EQ(p.selStart, 0u);
    }
    if (block->system.RuleCount() == 0) {
      EXPECT_EQ(g_pauses[0].degree, u"-1");
    }
    EXPECT_EQ(g_calls, ReferenceCalls());
    EXPECT_TRUE(curvesMatch);
    EXPECT_TRUE(marked);
    ClickStop();
    EXPECT_EQ(Window(), nullptr);
    DestroyWindow(g_dialog->hwnd);
    g_dialog = nullptr;
    CloseAllChildren();
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
  }
}

// In a pause nothing that changes the system acts: its controls are disabled and its commands,
// sent anyway, change nothing. Selecting, an input's value click and the text stay usable.
TEST_F(RuleDebuggerTest, EditsThatChangeTheSystemAreRefusedInAPause) {
  Build(editor->scheme, kThreeRules);
  std::string before;
  std::vector<std::pair<std::string, bool>> enabled;
  std::string during;
  double inputValue = 0;
  bool handleFound = false;
  g_inPause = [&](size_t) {
    before = FisText(block->system);
    for (auto [name, control] : std::initializer_list<std::pair<const char*, HWND>>{
             {"compile", Button(kCmdCompileRules)->hwnd}, {"style", g_dialog->ruleStyleBox->hwnd},
             {"fis load", g_dialog->fisButtons[0]->hwnd}, {"type group", g_dialog->methodGroups[0]->hwnd},
             {"add", g_dialog->addButton->hwnd}, {"delete", g_dialog->deleteButton->hwnd}})
      enabled.push_back({name, IsWindowEnabled(control) != FALSE});
    enabled.push_back({"rule text", IsWindowEnabled(g_dialog->ruleText->hwnd) != FALSE});
    enabled.push_back({"stop", IsWindowEnabled(g_dialog->stopButton->hwnd) != FALSE});
    for (int command : std::initializer_list<int>{CMD_FUZZY_ADD_INPUT, CMD_FUZZY_ADD_OUTPUT, CMD_FUZZY_MOVE_DOWN})
      SendMessageW(g_dialog->hwnd, WM_COMMAND, command, 0);
    Click(Button(kCmdCompileRules)->hwnd);
    SendMessageW(g_dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(g_dialog->ruleStyleBox->hwnd));
    CQelRadioGroupBox* type = g_dialog->methodGroups[0];
    type->items[1]->Send(BM_SETCHECK, BST_CHECKED);
    Click(type->items[1]->hwnd);
    FuzzyMFEditor* input = g_dialog->editors[0];
    input->Select(input->Variable()->functions[0]);
    for (int command : std::initializer_list<int>{CMD_NEW_MF, CMD_MIRROR_MF, CMD_DELETE, CMD_DELETE_ALL})
      SendMessageW(input->hwnd, WM_COMMAND, command, 0);
    // A drag of one of the selected function's handles.
    input->Select(input->Variable()->functions[0]);
    int hx = -1, hy = -1;
    for (int y = 0; y < input->paintedHeight && hx < 0; ++y)
      for (int x = 0; x < input->paintedWidth && hx < 0; ++x)
        if (input->HitTest(x, y).kind == fuzzy::kHitHandle) hx = x, hy = y;
    handleFound = hx >= 0;
    SendMessageW(input->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hx, hy));
    SendMessageW(input->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(hx + 40, hy + 10));
    SendMessageW(input->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(hx + 40, hy + 10));
    during = FisText(block->system);
    // Without a selection a click sets the input's value.
    input->Select(nullptr);
    const int x = input->paintedWidth * 3 / 4;
    SendMessageW(input->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 60));
    SendMessageW(input->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, 60));
    inputValue = input->Variable()->value;
    ClickStop();
  };
  ClickCommand(kCmdFuzzyStep);
  ASSERT_EQ(g_pauses.size(), 1u);
  for (const auto& [name, on] : enabled) EXPECT_EQ(on, name == "rule text" || name == "stop") << name;
  EXPECT_TRUE(handleFound);
  EXPECT_EQ(during, before);
  EXPECT_NE(inputValue, g_tickInputs[0]) << "the click set the input";
  EXPECT_EQ(g_appDialogs.messages.size(), 0u) << "no compile notice, no question";
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(StatusPart(1), u"Остановлено");
  EXPECT_TRUE(IsWindowEnabled(g_dialog->methodGroups[0]->hwnd));
}

// Typing in a pause stops the run; so does the transient window's stop flag (what the main
// window's close sets), and a quit message, which the pause posts again.
TEST_F(RuleDebuggerTest, TypingTheStopFlagOrAQuitEndsThePauseAndTheRun) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool quit;
  };
  const Case cases[] = {
      {"typing", [] { SendMessageW(g_dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE),
                                   reinterpret_cast<LPARAM>(g_dialog->ruleText->hwnd)); }, false},
      {"stop flag", [] { g_dialog->RunWindow()->RequestStop(); }, false},
      {"quit", [] { PostQuitMessage(7); }, true},
  };
  Build(editor->scheme, kThreeRules);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_pauses.clear();
    g_calls.clear();
    g_handled = 0;
    g_inPause = [&](size_t) { c.act(); };
    g_period = 1.0;
    ClickCommand(kCmdFuzzyStep);
    EXPECT_EQ(g_pauses.size(), 1u);
    EXPECT_EQ(g_calls.size(), 4u) << "the tick in progress finished without pausing";
    EXPECT_EQ(Window(), nullptr) << "the transient window closed";
    EXPECT_EQ(StatusPart(1), u"Остановлено");
    MSG quit;
    EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.quit);
    if (c.quit) {
      EXPECT_EQ(quit.wParam, 7u);
    }
  }
}

// "Стоп" clicked in a pause and after a finished period: a moment later the screen shows the rules
// bar as a fresh painting of it does, no button with a picture or a gap left from before the stop
// (the run button kept its pause bars under the play triangle; copy and cut, between two buttons
// that changed, drew their pictures again over themselves). Screenshots of the bar as the screen
// showed it.
TEST_F(RuleDebuggerTest, StopLeavesTheRulesBarWhole) {
  Build(editor->scheme, kThreeRules);
  SetWindowPos(g_dialog->hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // wholly on the screen
  SetForegroundWindow(g_dialog->hwnd);
  struct Case {
    const char* what;
    bool inPause;
    const char16_t* shot;
  };
  const Case cases[] = {
      {"in a pause", true, u"fuzzy_rules_bar_after_stop_in_a_pause.png"},
      {"after a period", false, u"fuzzy_rules_bar_after_stop.png"},
  };
  const auto clickStop = [] {
    RECT r;
    GetClientRect(g_dialog->stopButton->hwnd, &r);
    UserClick(g_dialog->stopButton->hwnd, {r.right / 2, r.bottom / 2});
  };
  // A text copied earlier: "Вставить" changes its look with the run, alone between the others.
  ASSERT_TRUE(WriteClipboardText(g_dialog->hwnd, u"in==plus", 8));
  HWND bar = GetParent(Button(CMD_COPY)->hwnd);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_pauses.clear();
    g_calls.clear();
    g_handled = 0;
    g_inPause = [&](size_t) {
      if (c.inPause) clickStop();
      else ClickCommand(kCmdFuzzyRun);
    };
    ClickCommand(kCmdFuzzyStep);
    if (!c.inPause) clickStop();
    user_mouse::RunLoopFor(300);  // what the screen shows a moment later, the dialog's timer run
    ASSERT_EQ(StatusPart(1), u"Остановлено");
    CImage shown, repainted;
    ASSERT_TRUE(CaptureShownWindowPng(bar, c.shot, &shown));
    ASSERT_TRUE(CaptureWindowPng(bar, u"fuzzy_rules_bar_repainted.png", &repainted));
    RECT barRect;
    GetWindowRect(bar, &barRect);
    for (CQelSpdBtn* b : g_dialog->ruleButtons) {
      RECT r;
      GetWindowRect(b->hwnd, &r);
      OffsetRect(&r, -barRect.left, -barRect.top);
      int differing = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) differing += shown.GetPixel(x, y) != repainted.GetPixel(x, y);
      EXPECT_EQ(differing, 0) << "button " << b->commandId;
    }
  }
}

// A letter typed in a step pause as a user types it goes before the paused rule, which stays whole
// (its line is marked, not selected: the selected line was replaced by the letter), and stops the
// run; Ctrl+Z then takes the letter back, and Ctrl+Y brings it again.
TEST_F(RuleDebuggerTest, AKeyInAStepPauseKeepsTheRuleAndCtrlZTakesItBack) {
  Build(editor->scheme, kThreeRules);
  SetWindowPos(g_dialog->hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetForegroundWindow(g_dialog->hwnd);
  const auto ruleText = [] {
    char16_t* text = g_dialog->ruleText->GetText();
    std::u16string result = text ? text : u"";
    std::free(text);
    return result;
  };
  std::u16string rules;
  DWORD ruleStart = 0;
  g_inPause = [&](size_t pause) {
    if (pause == 0) {  // on to the second rule: a line inside the text
      ClickCommand(kCmdFuzzyStep);
      return;
    }
    rules = ruleText();
    ruleStart = Line(1).first;
    user_keys::SendKey('X', false);
    user_keys::SendKey('X', true);
  };
  ClickCommand(kCmdFuzzyStep);
  ASSERT_EQ(g_pauses.size(), 2u);
  EXPECT_EQ(g_pauses[1].rule, 1);
  EXPECT_EQ(Window(), nullptr) << "the letter stopped the run";
  EXPECT_EQ(StatusPart(1), u"Остановлено");
  const std::u16string typed = rules.substr(0, ruleStart) + u"x" + rules.substr(ruleStart);
  EXPECT_EQ(ruleText(), typed) << "the letter before the rule, the rule whole";
  EXPECT_EQ(GetFocus(), g_dialog->ruleText->hwnd) << "the keys still go to the text";
  UserPress('Z', {VK_CONTROL});
  EXPECT_EQ(ruleText(), rules) << "Ctrl+Z";
  UserPress('Y', {VK_CONTROL});
  EXPECT_EQ(ruleText(), typed) << "Ctrl+Y";
}

// A run command and a close that reach the dialog while a period runs without a pause (through
// the run's pump): no period starts inside it; the run stops and the dialog closes once it has
// unwound, after compiling.
TEST_F(RuleDebuggerTest, RunCommandAndCloseDuringAPeriodWaitForIt) {
  Build(editor->scheme, kThreeRules);
  g_step = 0.001;
  g_period = 10.0;
  bool acted = false;
  double periodAtAct = 0;
  g_onCallback = [&](const Call& call) {
    if (acted || g_calls.size() < 4 * 1500 || call.rule != 0) return;
    acted = true;
    HtForm* window = g_dialog->RunWindow();
    periodAtAct = window->run.time;
    ClickCommand(kCmdFuzzyRun);
    ClickCommand(kCmdFuzzyStep);
    SendMessageW(g_dialog->hwnd, WM_CLOSE, 0, 0);
  };
  ClickCommand(kCmdFuzzyRun);
  EXPECT_TRUE(acted);
  EXPECT_TRUE(g_pauses.empty()) << "the step command changed nothing";
  EXPECT_LT(g_calls.size(), 4u * 1600) << "the run stopped soon after the close";
  EXPECT_TRUE(IsWindow(dialogWindow)) << "not closed under the run";
  EXPECT_EQ(Window(), nullptr);
  PumpPending();
  EXPECT_FALSE(IsWindow(dialogWindow)) << "the close came again and compiled";
  EXPECT_TRUE(g_appDialogs.messages.empty());
  EXPECT_GT(periodAtAct, 1.0);
}

// Closing in a pause with a rule that no longer compiles: the run stops first, then the close
// asks and closes.
TEST_F(RuleDebuggerTest, CloseInAPauseStopsTheRunThenAsks) {
  Build(editor->scheme, kThreeRules);
  g_appDialogs.messageAnswer = IDYES;
  g_inPause = [](size_t) {
    // Set without the text's notification, as if the rule had been wrong all along.
    g_dialog->ruleText->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"in==minus => out=back (1)\r\nnonsense"));
    PostMessageW(g_dialog->hwnd, WM_CLOSE, 0, 0);
  };
  ClickCommand(kCmdFuzzyStep);
  EXPECT_EQ(g_pauses.size(), 1u);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_TRUE(IsWindow(dialogWindow));
  PumpPending();
  PumpPending();
  EXPECT_FALSE(IsWindow(dialogWindow));
  ASSERT_FALSE(g_appDialogs.messages.empty());
  EXPECT_EQ(g_appDialogs.messages.back(), u"Вы желаете закрыть окно, не сохранив правила?");
  EXPECT_EQ(block->system.RuleCount(), 3) << "the rules the run compiled stay";
}

// A block inside a macro block is debugged with its root's window: it pauses, resumes in run
// mode without further pauses, runs a next period in step mode, and stops.
TEST_F(RuleDebuggerTest, BlockInsideAMacroPausesResumesAndStops) {
  auto* macro = static_cast<blk::Macro*>(CreateBlock(editor->scheme, "Macro"));
  ASSERT_NE(macro, nullptr);
  Build(macro->GetInnerScheme(), kThreeRules);
  g_inPause = [](size_t) { ClickCommand(kCmdFuzzyRun); };
  ClickCommand(kCmdFuzzyStep);
  EXPECT_EQ(g_pauses.size(), 1u) << "run mode from the first pause on";
  EXPECT_EQ(g_calls.size(), 8u);
  HtForm* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->scheme, editor->scheme);
  EXPECT_EQ(StatusPart(1), u"Пауза");

  g_inPause = [](size_t) { ClickStop(); };
  ClickCommand(kCmdFuzzyStep);
  EXPECT_EQ(g_pauses.size(), 2u);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(StatusPart(1), u"Остановлено");
  EXPECT_EQ(g_calls, ReferenceCalls());
}

// The dialog as a double click opens it, modal over the main window: a stop in a pause closes the
// transient window at once, although the dialog's own loop holds the closes of document windows.
TEST_F(RuleDebuggerTest, ModalDialogStopClosesTheTransientWindow) {
  BuildScheme(editor->scheme, false);
  for (blk::Block* b = editor->scheme->firstBlock; b; b = b->next) b->flags &= ~blk::BLOCK_SELECTED;
  block->flags |= blk::BLOCK_SELECTED;
  bool windowInPause = false, windowAfterStop = true;
  std::u16string stateAfterStop;
  g_inPause = [&](size_t) {
    windowInPause = Window() != nullptr;
    ClickStop();
  };
  DriveModal({
      [&] {
        g_dialog = OpenForm<FuzzyDialog>();
        if (!g_dialog) return false;
        block->ruleCallback = RecordingCallback;
        // Posted: the run must start in the dialog's loop, not inside this step.
        PostMessageW(g_dialog->hwnd, WM_COMMAND, MAKEWPARAM(kCmdFuzzyStep, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Button(kCmdFuzzyStep)->hwnd));
        return true;
      },
      [&] {
        if (g_pauses.empty() || g_dialog->running || g_dialog->paused || g_dialog->runsOnStack) return false;
        windowAfterStop = Window() != nullptr;
        stateAfterStop = StatusPart(1);
        PostMessageW(g_dialog->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  SendMessageW(editor->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
  g_dialog = nullptr;
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_EQ(g_pauses.size(), 1u);
  EXPECT_TRUE(windowInPause);
  EXPECT_FALSE(windowAfterStop);
  EXPECT_EQ(stateAfterStop, u"Остановлено");
  EXPECT_EQ(block->ruleCallback, nullptr) << "the closed dialog took its callback off the block";
}

}  // namespace
