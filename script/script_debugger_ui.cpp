// The script debugger: runs of the transient process, the pause's nested message loop, stopping,
// and the value popups on hover.
#include "script/script_debugger.h"

#include <cstdlib>
#include <typeinfo>

#include "analysis/ht_form.h"
#include "app/main_form.h"
#include "blocks/script.h"
#include "model/scheme.h"
#include "model/text.h"
#include "script/code_editor.h"
#include "script/value_viewer.h"
#include "ui/framework.h"
#include "ui/loop_guard.h"

ScriptDebugger::ScriptDebugger(blk::IScript* block, CodeEditor* editor, ScriptDebuggerHost* host)
    : ScriptStepper(&block->engine, editor), block_(block), codeEditor_(editor), host_(host) {}

ScriptDebugger::~ScriptDebugger() {
  if (block_->engine.debugCallback == this) block_->engine.debugCallback = nullptr;
}

HtForm* ScriptDebugger::FindRunWindow() const {
  MainForm* main = GetMainForm();
  if (!main || !block_->scheme) return nullptr;
  return static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), block_->scheme->GetRoot()));
}

void ScriptDebugger::RunOrPause() {
  if (continueRun && FindRunWindow()) {
    RequestPause();
    return;
  }
  Run(SCRIPT_STEP_NONE);
}

void ScriptDebugger::OnRunStarted(void* debugger) {
  auto* self = static_cast<ScriptDebugger*>(debugger);
  self->BeginRun(self->textLength);
}

void ScriptDebugger::RunFrame(HtForm* window) {
  ++runFrames_;
  if (window) {
    window->CalculatePeriod();
  } else if (MainForm* main = GetMainForm()) {
    main->ShowTransientProcess(&ScriptDebugger::OnRunStarted, this);
  }
  --runFrames_;
  // A run window that Stop asked to close while its run was on the stack goes now.
  if (closeRunWindow_ && runFrames_ == 0) {
    closeRunWindow_ = false;
    if (HtForm* stopped = FindRunWindow()) stopped->CloseIfNoRun();
  }
  ShowStopped();
  if (runFrames_ == 0 && closePending_) {
    closePending_ = false;
    PostMessageW(host_->DialogWindow(), WM_CLOSE, closeCode_, 0);
  }
}

void ScriptDebugger::Run(ScriptStepMode mode) {
  // The script may run from here on: no popup may keep a value it could free.
  ValueWindow::DestroyAll();
  host_->ShowRunning();
  HtForm* window = FindRunWindow();
  if (!window) {
    textLength = host_->CommitText();
    stepMode = mode;
    if (mode == SCRIPT_STEP_OVER) stepDepth = engine_->callDepth;
    RunFrame(nullptr);
    return;
  }
  watching = true;
  Continue(mode);
  if (paused) return;  // the nested loop sees the flag after this message
  // A run of the window on the stack (a pause requested but not reached yet): the flag is all.
  if (!window->IsIdle() || window->RunOnStack()) return;
  RunFrame(window);
}

void ScriptDebugger::ShowStopped() {
  continueRun = false;
  codeEditor_->errorLine = ErrorLineInMainText(*engine_);
  if (codeEditor_->hwnd) InvalidateRect(codeEditor_->hwnd, nullptr, FALSE);
  host_->ShowIdle();
}

void ScriptDebugger::Stop() {
  HtForm* window = FindRunWindow();
  if (!window) return;
  ValueWindow::DestroyAll();
  window->RequestStop();
  // A close posted from here would wait for this dialog's own modal loop: the window goes now, or
  // (its run on the stack) once the run has returned.
  if (!window->CloseIfNoRun()) {
    closeRunWindow_ = true;
    PostMessageW(window->hwnd, WM_CLOSE, 2, 0);
  }
  StopWatching();
  codeEditor_->errorLine = -1;
  codeEditor_->executionLine = -1;
  if (codeEditor_->hwnd) InvalidateRect(codeEditor_->hwnd, nullptr, FALSE);
  host_->ShowStoppedRun();
}

bool ScriptDebugger::DeferClose(WPARAM wParam) {
  if (runFrames_ > 0) {
    // The outermost run posts the close again when it returns.
    Stop();
    closePending_ = true;
    closeCode_ = wParam;
    return true;
  }
  if (paused) {
    // A run the window started itself: the pause ends after this message, the close comes after.
    Stop();
    PostMessageW(host_->DialogWindow(), WM_CLOSE, wParam, 0);
    return true;
  }
  ValueWindow::DestroyAll();
  return false;
}

void ScriptDebugger::Pause(int32_t line) {
  (void)line;
  if (codeEditor_->hwnd) InvalidateRect(codeEditor_->hwnd, nullptr, FALSE);
  ShowStopped();
  // A close of the main window stops this pause like every other loop on the stack, as the run
  // window's own stop does: the window stays with its curves, for its close may yet be cancelled.
  LoopGuard loop(host_->DialogWindow(), [this] {
    if (HtForm* window = FindRunWindow()) window->RequestStop();
  }, false);
  bool quit = false;
  WPARAM quitCode = 0;
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      quitCode = message.wParam;
      Stop();
      StopWatching();
      break;
    }
    PreTranslateKeyboard(&message);
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (continueRun) break;
    // Anyone may stop the run meanwhile ("Далее", a close of the main window): then no more pauses.
    HtForm* window = FindRunWindow();
    if (!window || window->run.stopFlag) {
      StopWatching();
      break;
    }
  }
  ValueWindow::DestroyAll();
  // The outer loop must see the quit too, or the program would never end.
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void ScriptDebugger::OnHover() {
  if (!watching) return;
  HtForm* window = FindRunWindow();
  if (!window || (!paused && (!window->IsIdle() || window->RunOnStack()))) return;
  int32_t column = 0, line = 0;
  codeEditor_->PointToPosition(codeEditor_->lastMousePoint[0], codeEditor_->lastMousePoint[1], column, line);
  if (line < 0 || line >= codeEditor_->lineCount) return;
  const std::u16string word = CodeWordAt(*codeEditor_, column, line);
  if (word.empty()) return;
  ScriptValue* value = FindHoverVariable(*engine_, word.c_str());
  if (!value) return;
  if (auto* open = static_cast<ValueWindow*>(codeEditor_->valueWindow)) {
    if (open->name && word == open->name) return;
    if (open->hwnd) DestroyWindow(open->hwnd);
    codeEditor_->valueWindow = nullptr;
  }
  POINT cursor;
  GetCursorPos(&cursor);
  codeEditor_->valueWindow = new ValueWindow(codeEditor_, cursor, word.c_str(), value);
}
