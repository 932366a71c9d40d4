// ScriptStepper: the window-free decisions of the script debugger. It watches the statements of a
// block's main text through the engine's debug callback and decides when to pause (breakpoint,
// step into, step over, pause request); the script block dialog's ScriptDebugger derives from it
// and runs its nested message loop in Pause. Also the error line to mark and the hovered variable.
#pragma once
#include <cstdint>
#include <string>

#include "script/engine.h"

class CodeText;
class CScriptFile;

enum ScriptStepMode : int32_t {
  SCRIPT_STEP_NONE = 0,  // run on to the next breakpoint
  SCRIPT_STEP_INTO = 1,  // pause at the next watched statement
  SCRIPT_STEP_OVER = 2,  // pause at the next watched statement at the saved call depth
};

class ScriptStepper : public CScriptEngine::DebugCallback {
 public:
  // `engine` is the block's engine; `editor` holds the breakpoints and receives the pause marks.
  // Both outlive the stepper.
  ScriptStepper(CScriptEngine* engine, CodeText* editor);
  ~ScriptStepper() override;

  // Before every statement: returns at once unless a watched run goes and the statement lies in its
  // main text; otherwise pauses (marks the line, calls Pause) when a breakpoint, the step mode or a
  // pause request says so.
  void OnStatement(const char* position) override;

  // ---- Commands of the dialog.
  // A run starts (its text is `textLength` bytes long): statements are watched from now on.
  void BeginRun(int32_t textLength);
  // Run on under `mode` (Step over saves the engine's call depth now); ends a pause.
  void Continue(ScriptStepMode mode);
  // The next watched statement pauses (F5 while the run goes).
  void RequestPause() { continueRun = false; }
  // The run is being stopped: a pause ends and nothing more is watched until the next BeginRun.
  void StopWatching();

  // The main text's line of the engine's last error, 0-based; -1 when the error lay elsewhere (an
  // included file, a timer's code) or there was none.
  static int32_t ErrorLineInMainText(const CScriptEngine& engine);
  // The name of the block's main script file ("Основной") in Windows-1251.
  static const std::string& MainFileName();

  bool watching = false;     // a run window exists for the run: statements are watched
  bool continueRun = false;  // clear: the next watched statement pauses
  bool paused = false;       // Pause is on the stack
  ScriptStepMode stepMode = SCRIPT_STEP_NONE;
  int32_t stepDepth = 0;
  int32_t textLength = 0;

 protected:
  // The pause itself: called with the line marked (-1 when it lies beyond the editor's lines);
  // returns once continueRun is set (or the host gives up the pause). The default returns at once.
  virtual void Pause(int32_t line);

  CScriptEngine* engine_;
  CodeText* editor_;

 private:
  // The main file of the running script when it holds `position`, else null. The file is made at
  // the script's first step and freed with the engine's reset, so it is looked up each time
  // (a short list: the main text, included files and timer codes).
  const CScriptFile* WatchedFile(const char* position);

  // The last file whose name was compared, by record and name text (compared, never read).
  const CScriptFile* namedFile_ = nullptr;
  const char* namedText_ = nullptr;
  bool namedMain_ = false;
  int32_t lastLine_ = 1;  // 1-based line of the last watched statement: where the next search starts
};

// The word under (column, line) of the editor: the run of non-delimiters around the column, at most
// script_limits::kMaxHoverWord characters; empty when the point is on no word or no line, or on
// the letters of a number ("2.e5").
std::u16string CodeWordAt(const CodeText& text, int32_t column, int32_t line);
// The variable a hovered word shows: the current scope first, then the global scope; null for
// none, also for a word with a character the script's code page has no byte for.
ScriptValue* FindHoverVariable(const CScriptEngine& engine, const char16_t* word);
