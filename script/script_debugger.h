// ScriptDebugger: the script block dialog's debugger. It runs the transient process of the block's
// root scheme, pauses the block's script through ScriptStepper with a nested message loop that
// keeps the program usable, marks the execution and error lines, and shows values on hover.
#pragma once
#include <windows.h>

#include "script/stepper.h"

class CodeEditor;
class HtForm;
namespace blk {
class IScript;
}

// What the debugger asks of the dialog that hosts it.
class ScriptDebuggerHost {
 public:
  virtual ~ScriptDebuggerHost() = default;
  // The block's script text becomes the editor's text; its length in bytes.
  virtual int32_t CommitText() = 0;
  // The look while a run goes: run button shows the pause image, stop enabled, port lists and port
  // commands off, editor read-only, step buttons and items off, edit buttons updated.
  virtual void ShowRunning() = 0;
  // The look while paused or after a run: run image, editor writable, lists and step buttons on.
  virtual void ShowIdle() = 0;
  // After Stop: stop button off, the add commands on, the other port commands recomputed.
  virtual void ShowStoppedRun() = 0;
  virtual HWND DialogWindow() = 0;
};

class ScriptDebugger : public ScriptStepper {
 public:
  ScriptDebugger(blk::IScript* block, CodeEditor* editor, ScriptDebuggerHost* host);
  ~ScriptDebugger() override;

  // The transient-process window of the block's root scheme, or null.
  HtForm* FindRunWindow() const;
  // F5: a pause request while the run goes, else Run with no step mode.
  void RunOrPause();
  // F5 (SCRIPT_STEP_NONE), F10, F11: starts a run, runs the next period, or lets a pause go on.
  void Run(ScriptStepMode mode);
  // A run or a pause ended: the idle look and the error line.
  void ShowStopped();
  // The stop button, every text change, a close while a run is on the stack.
  void Stop();
  // CEN_HOVER: the value of the name under the mouse, while paused or after a run.
  void OnHover();
  // WM_CLOSE of the dialog: true when the dialog must not close now (a run it started, or its
  // pause, is on the stack). The run is stopped and the close comes again once it has returned.
  bool DeferClose(WPARAM wParam);
  // Run frames of this dialog on the stack.
  int RunFrames() const { return runFrames_; }

 protected:
  void Pause(int32_t line) override;

 private:
  static void OnRunStarted(void* debugger);
  // Runs a period of `window` or a new process; counts the frame and re-posts a remembered close.
  void RunFrame(HtForm* window);

  blk::IScript* block_;
  CodeEditor* codeEditor_;
  ScriptDebuggerHost* host_;
  int runFrames_ = 0;
  bool closePending_ = false;
  bool closeRunWindow_ = false;  // Stop met the window's run on the stack
  WPARAM closeCode_ = 0;
};
