// FuzzyDialog's rule debugger: runs the root scheme's transient process while the block stops at
// its rules, showing the last rule's degree, the input markers and the output curves, and marking
// the next rule's line. A pause is a nested message loop inside the block's tick.
#include <windows.h>

#include <iterator>
#include <typeinfo>
#include <vector>

#include "analysis/ht_form.h"
#include "app/main_form.h"
#include "fuzzy/fuzzy_dialog_ui.h"
#include "fuzzy/mf_editor_ui.h"
#include "fuzzy/rule_compile.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/text.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/framework.h"
#include "ui/group_boxes.h"
#include "ui/list_controls.h"
#include "ui/loop_guard.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"

namespace {

constexpr int kImagePlay = 251, kImagePause = 252;
constexpr int kStatusState = 1, kStatusDegree = 3;

}  // namespace

void FuzzyDialog::RuleCallback(void* dialog, int rule, double degree) {
  static_cast<FuzzyDialog*>(dialog)->OnRule(rule, degree);
}

void FuzzyDialog::RunStartCallback(void* dialog) { static_cast<FuzzyDialog*>(dialog)->SetRunning(true); }

HtForm* FuzzyDialog::RunWindow() const {
  MainForm* main = GetMainForm();
  if (!main || !fuzzyBlock->scheme) return nullptr;
  return static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), fuzzyBlock->scheme->GetRoot()));
}

CQelSpdBtn* FuzzyDialog::RuleButton(int command) const {
  for (CQelSpdBtn* b : ruleButtons)
    if (b->commandId == command) return b;
  return nullptr;
}

bool FuzzyDialog::PeriodRunning() const {
  if (runsOnStack > 0 || running) return true;
  HtForm* window = RunWindow();
  return (window && !window->IsIdle()) || (fuzzyBlock->scheme && IsSchemeBusy(fuzzyBlock->scheme));
}

// ---- Pauses --------------------------------------------------------------------------------------

bool FuzzyDialog::OnRule(int rule, double degree) {
  if (!fuzzy::PausesAtRule(runMode, rule)) return true;
  // A stop asked for meanwhile (the main window's close) lets the tick finish without pausing.
  if (HtForm* window = RunWindow(); window && window->run.stopFlag) return true;
  if (!IsWindowVisible(ruleText->hwnd)) ShowRulesPanel();
  ShowPauseValues(degree);
  paused = 1;
  SetRunning(false);
  MarkRuleLine(rule);
  RunPauseLoop();
  paused = 0;
  ruleText->MarkLine(-1);
  return true;
}

void FuzzyDialog::ShowPauseValues(double degree) {
  char16_t number[kNumberBufferSize];
  statusBar->SetPartText(kStatusDegree, FormatDouble(degree, number, 0));
  fuzzy::FuzzySystem& s = fuzzyBlock->system;
  for (FuzzyMFEditor* editor : editors) {
    if (editor->isOutput) {
      fuzzy::FuzzyVariable* output = editor->Variable();
      if (!output) continue;
      s.EvaluateOutput(*output, editor->aggregate);
      editor->showResult = true;
    }
    editor->showValue = true;
    InvalidateRect(editor->hwnd, nullptr, FALSE);
  }
}

// Not a selection of the line: a key typed in the pause would replace the whole rule. Typed before
// the rule, it stops the run as any edit does, and Ctrl+Z takes it back.
void FuzzyDialog::MarkRuleLine(int rule) {
  SetFocus(ruleText->hwnd);
  const LRESULT start = rule < 0 ? 0 : ruleText->Send(EM_LINEINDEX, static_cast<WPARAM>(rule));
  if (start >= 0) ruleText->Send(EM_SETSEL, static_cast<WPARAM>(start), start);
  ruleText->Send(EM_SCROLLCARET);
  ruleText->MarkLine(rule);
}

void FuzzyDialog::RunPauseLoop() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // The quit belongs to the loop below this one: post it again and end the run.
      PostQuitMessage(static_cast<int>(message.wParam));
      StopFromPause();
      return;
    }
    if (got == -1) {
      StopFromPause();
      return;
    }
    PreTranslateKeyboard(&message);
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (running) return;  // a resume or a stop
    if (HtForm* window = RunWindow(); window && window->run.stopFlag) {
      StopFromPause();
      return;
    }
  }
}

// The pause ends with the run stopping, as after the stop command.
void FuzzyDialog::StopFromPause() {
  runMode = kFuzzyRun;
  stopped = 1;
  if (HtForm* window = RunWindow()) window->RequestStop();
  SetRunning(true);
  ClearDebugMarks();
}

void FuzzyDialog::ClearDebugMarks() {
  for (FuzzyMFEditor* editor : editors) {
    editor->showValue = false;
    editor->showResult = false;
    InvalidateRect(editor->hwnd, nullptr, FALSE);
  }
}

// ---- The running state ---------------------------------------------------------------------------

void FuzzyDialog::EnableSystemEdits(bool enabled) {
  std::vector<CQelControl*> controls = {ruleStyleBox,     fisButtons[0], addButton,    variableNameEdit,
                                        fromEdit,         toEdit,        kindBox,      functionNameEdit,
                                        variableDeleteButton, functionDeleteButton};
  controls.insert(controls.end(), parameterEdits.begin(), parameterEdits.end());
  controls.insert(controls.end(), std::begin(methodGroups), std::end(methodGroups));
  for (CQelControl* c : controls) c->Enable(enabled);
  for (FuzzyMFEditor* editor : editors) editor->editsLocked = !enabled;
}

void FuzzyDialog::SetRunning(bool value) {
  // First: the commands below follow the state being entered, so nothing looks usable that
  // refuses to act.
  running = value ? 1 : 0;
  for (FuzzyMFEditor* editor : editors) editor->Enable(!value);
  EnableSystemEdits(!value && !paused);
  if (CQelSpdBtn* run = RuleButton(kCmdFuzzyRun)) {
    run->SetImage(CreateImageFromResource(value ? kImagePause : kImagePlay));
    // A button on the bar's gradient has no background of its own: the bar paints under it anew,
    // or the new picture lands on the old one.
    run->Repaint(true);
  }
  for (int command : {kCmdFuzzyStep, kCmdFuzzyCycle}) {
    if (CQelSpdBtn* b = RuleButton(command)) b->Enable(!value);
    ruleText->contextMenu->EnableCommand(command, !value);
  }
  if (CQelSpdBtn* compile = RuleButton(kCmdCompileRules)) compile->Enable(!value && !paused);
  // A disabled text loses the keyboard to no window: it comes back once the text is usable again,
  // so a key typed in a pause, which stops the run, can be undone at once.
  if (value && GetFocus() == ruleText->hwnd) ruleTextHadFocus = true;
  ruleText->Enable(!value);
  if (!value && ruleTextHadFocus) {
    ruleTextHadFocus = false;
    if (!GetFocus() || GetFocus() == hwnd) SetFocus(ruleText->hwnd);
  }
  // The debugger's own states never bring back the tree's panel: the rules, the status and the
  // run buttons stay in view between periods and after a stop, and the tree says so.
  UpdateTreeCommands(true);
  UpdateTextCommands();
  if (value) {
    stopButton->Enable(false);
    ShowRulesPanel();
    statusBar->SetPartText(kStatusState, u"Запущего");
  } else if (RunWindow() && !stopped) {
    statusBar->SetPartText(kStatusState, u"Пауза");
    stopButton->Enable(true);
  } else {
    statusBar->SetPartText(kStatusState, u"Остановлено");
    stopButton->Enable(false);
  }
}

// ---- Start and stop ------------------------------------------------------------------------------

void FuzzyDialog::OnRunCommand(uint8_t mode) {
  // A period running without a pause owns the root: no period may start inside it.
  if (!paused && PeriodRunning()) return;
  runMode = mode;
  StartRun();
}

void FuzzyDialog::StartRun() {
  if (!paused && PeriodRunning()) return;
  stopped = 0;
  if (paused) {
    SetRunning(true);  // the pause loop ends; the block goes on in the new mode
    return;
  }
  if (HtForm* window = RunWindow()) {
    ++runsOnStack;
    SetRunning(true);
    window->CalculatePeriod();
    --runsOnStack;
    SetRunning(false);
    AfterRun();
    return;
  }
  MainForm* main = GetMainForm();
  if (!main || !CompileRules()) return;
  // Line i of the text is rule i while the run lasts.
  SetRuleText(fuzzy::FormatRuleList(fuzzyBlock->system));
  ++runsOnStack;
  main->ShowTransientProcess(&FuzzyDialog::RunStartCallback, this);
  --runsOnStack;
  SetRunning(false);
  AfterRun();
}

void FuzzyDialog::AfterRun() {
  if (stopped) CloseStoppedWindow();
  if (closePending && runsOnStack == 0) {
    closePending = false;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
  }
}

void FuzzyDialog::StopRun() {
  if (running) return;
  runMode = kFuzzyRun;
  stopped = 1;
  if (HtForm* window = RunWindow()) window->RequestStop();
  if (paused) {
    SetRunning(true);  // the pause loop ends; the run's caller shows the stop once it unwinds
  } else {
    CloseStoppedWindow();
    SetRunning(false);
  }
  ClearDebugMarks();
}

// The window's own close would wait for every loop that holds closes, this dialog's modal loop
// among them, although nothing under that loop uses the window. A stopped window with no loop of
// its own on the stack therefore goes at once; one still running closes once it is idle.
void FuzzyDialog::CloseStoppedWindow() {
  HtForm* window = RunWindow();
  if (!window) return;
  if (window->IsIdle() && LoopGuard::Count(window->hwnd) == 0 && !IsSchemeBusy(window->scheme))
    SendMessageW(window->hwnd, QM_DESTROY, 2, 0);
  else
    PostMessageW(window->hwnd, WM_CLOSE, 2, 0);
}

bool FuzzyDialog::CloseWaitsForRun() {
  if (!paused && runsOnStack == 0) return false;
  if (paused) {
    StopRun();
  } else {
    runMode = kFuzzyRun;
    stopped = 1;
    if (HtForm* window = RunWindow()) window->RequestStop();
  }
  if (runsOnStack > 0) closePending = true;
  else PostMessageW(hwnd, WM_CLOSE, 0, 0);  // a pause in a run started elsewhere
  return true;
}
