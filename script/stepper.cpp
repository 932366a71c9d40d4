// The debugger's decisions: which statements are watched, when they pause, and what the editor
// marks; the hovered word and its variable.
#include "script/stepper.h"

#include <algorithm>
#include <cstdlib>

#include "model/text.h"
#include "script/code_text.h"
#include "script/limits.h"
#include "script/script_file.h"
#include "script/script_text.h"
#include "script/value.h"

ScriptStepper::ScriptStepper(CScriptEngine* engine, CodeText* editor) : engine_(engine), editor_(editor) {}

ScriptStepper::~ScriptStepper() = default;

const std::string& ScriptStepper::MainFileName() {
  static const std::string name = [] {
    char* text = WideToCp1251(u"Основной");
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
  }();
  return name;
}

const CScriptFile* ScriptStepper::WatchedFile(const char* position) {
  for (const CScriptFile* file = engine_->files; file; file = file->next) {
    if (!file->Contains(position)) continue;
    if (file->timerCode || !file->name) return nullptr;
    // The name is compared once per file record and name text, not per statement.
    if (file != namedFile_ || file->name != namedText_) {
      namedFile_ = file;
      namedText_ = file->name;
      namedMain_ = MainFileName() == file->name;
    }
    return namedMain_ ? file : nullptr;
  }
  return nullptr;
}

void ScriptStepper::OnStatement(const char* position) {
  if (!watching) return;
  const CScriptFile* file = WatchedFile(position);
  if (!file || position - file->text >= textLength) return;
  // The text came from the editor with CR LF breaks, so its line feeds count the editor's lines.
  lastLine_ = file->LineOf(position, lastLine_);
  int32_t line = lastLine_ - 1;
  if (line >= editor_->lineCount) line = -1;
  if (continueRun && line >= 0 && editor_->HasBreakpoint(line)) continueRun = false;
  if (continueRun) {
    if (stepMode == SCRIPT_STEP_INTO || (stepMode == SCRIPT_STEP_OVER && engine_->callDepth == stepDepth))
      continueRun = false;
    else
      return;
  }
  editor_->executionLine = line;
  if (line >= 0) {
    editor_->SetCaret(0, line);
    editor_->EnsureCaretVisible();
  }
  paused = true;
  Pause(line);
  paused = false;
}

void ScriptStepper::Pause(int32_t) {}

void ScriptStepper::BeginRun(int32_t length) {
  namedFile_ = nullptr;  // the engine was reset: its records may reuse old addresses
  lastLine_ = 1;
  textLength = length;
  watching = true;
  continueRun = true;
}

void ScriptStepper::Continue(ScriptStepMode mode) {
  stepMode = mode;
  if (mode == SCRIPT_STEP_OVER) stepDepth = engine_->callDepth;
  continueRun = true;
}

void ScriptStepper::StopWatching() {
  watching = false;
  continueRun = true;
}

int32_t ScriptStepper::ErrorLineInMainText(const CScriptEngine& engine) {
  const char* name = engine.errorFileName ? engine.errorFileName : "";
  if (MainFileName() != name || engine.errorLine <= 0) return -1;
  return engine.errorLine - 1;
}

std::u16string CodeWordAt(const CodeText& text, int32_t column, int32_t line) {
  if (line < 0 || line >= text.lineCount) return {};
  const CodeString& s = text.Line(line);
  size_t start = static_cast<size_t>(std::max<int32_t>(0, std::min<int32_t>(column, text.LineLength(line))));
  while (start > 0 && !IsCodeDelimiter(s[start - 1])) --start;
  // The "e" of "2.e-8" is part of a number, not a name to look up.
  size_t first = start;
  while (first > 0 && (s[first - 1] == u'.' || !IsCodeDelimiter(s[first - 1]))) --first;
  if (first < start && s[first] >= u'0' && s[first] <= u'9') return {};
  size_t end = start;
  while (end < s.size() && end - start < script_limits::kMaxHoverWord && !IsCodeDelimiter(s[end])) ++end;
  return std::u16string(s.data() + start, end - start);
}

ScriptValue* FindHoverVariable(const CScriptEngine& engine, const char16_t* word) {
  // Names are script text: a word with a character its code page lacks names no variable, and
  // converted it would lose that character and show another one ("kα" as "k").
  if (!word || !*word || FindUnwritableScriptChar(word) != kCp1251AllWritable) return nullptr;
  const std::string text = WideToScriptText(word);
  const char* name = text.c_str();
  ScriptVariable* found = engine.currentScope ? engine.currentScope->Find(name) : nullptr;
  if (!found && engine.globalScope && engine.globalScope != engine.currentScope)
    found = engine.globalScope->Find(name);
  return found ? found->value : nullptr;
}
