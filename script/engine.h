// The script interpreter: one engine per script, owning its scopes, values, storages and files,
// running statements and expressions on the token form of the script texts (no syntax tree), and
// reporting errors with file and line.
//
// Use:
//   CScriptEngine engine;
//   engine.RegisterBuiltin("print", MyPrint);          // built-ins are global variables
//   CScriptFile* main = engine.AddText("main", text);   // an owned copy of the text
//   engine.ExecuteList(main->text);                     // runs until the end, return or an error
//   if (engine.errorFlag) ... engine.errorFileName, engine.errorLine
//   engine.Reset();                                     // frees everything the script made
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/limits.h"
#include "script/script_file.h"
#include "script/value.h"

enum ScriptEvalMode : int {
  SCRIPT_EVAL_NONE = 0,       // for the effect; no result
  SCRIPT_EVAL_VALUE = 1,      // a new value the caller owns and frees
  SCRIPT_EVAL_REFERENCE = 2,  // the cell itself, owned by its variable, field or slot
  SCRIPT_EVAL_DECLARE = 4,    // flag: the expression began with "var"
  SCRIPT_EVAL_ELSE = 16,      // flag: internal to the conditional operator
};

class CScriptEngine;
class IScriptDevice;

// A timer of a script: code run every `interval` of model time by the engine's tick.
struct ScriptTimer {
  int32_t id = 0;                 // unique in the process, never 0
  ScriptTimer* next = nullptr;    // the engine's timer list, newest first
  ScriptTimer* previous = nullptr;
  double interval = 0.0;
  double accumulated = 0.0;       // model time gathered since the last firing
  int32_t running = 0;            // runs of the code in progress (its code may tick again)
  bool once = false;
  bool killed = false;            // freed by a later tick once no run is in progress
  const char* code = nullptr;     // an engine text (alive until the reset), or null
};

enum ScriptStatus : int {
  SCRIPT_STATUS_NORMAL = 0,
  SCRIPT_STATUS_END_BLOCK = 1,
  SCRIPT_STATUS_BREAK = 2,
  SCRIPT_STATUS_CONTINUE = 3,
  SCRIPT_STATUS_RETURN = 4,
};

class CScriptEngine {
 public:
  // Called at every synchronisation (the script block suspends the script there).
  class SyncCallback {
   public:
    virtual ~SyncCallback() = default;
    virtual void OnSync() = 0;
  };
  // Called before every statement with the position of its first character (the debugger).
  class DebugCallback {
   public:
    virtual ~DebugCallback() = default;
    virtual void OnStatement(const char* position) = 0;
  };

  // The ports of the block that owns the engine, which its devices use (the script block).
  class PortHost {
   public:
    virtual ~PortHost() = default;
    // Index of the input or output named `name` (compared exactly), -1 for none.
    virtual int32_t FindInput(const char16_t* name) const = 0;
    virtual int32_t FindOutput(const char16_t* name) const = 0;
    virtual double InputValue(int32_t index) const = 0;
    // The script variable of an output; null for an unnamed port or when there is none now.
    virtual ScriptValue* OutputCell(int32_t index) const = 0;
  };

  CScriptEngine();
  virtual ~CScriptEngine();
  CScriptEngine(const CScriptEngine&) = delete;
  CScriptEngine& operator=(const CScriptEngine&) = delete;

  // One synchronisation step: the statement counter restarts, OnSync runs, model time += dT, the
  // devices step and due timers run.
  virtual void Tick();

  // Clears the error flag, model time and statement counter, frees every scope, file, value,
  // device and storage (each exactly once, whatever the reference counts), makes a new global scope. dT, the
  // include folder, the callbacks, the error line and the error file name stay.
  void Reset();

  // ---- Globals and built-ins
  // A new variable of that name in the global scope (shadowing an older one); its null cell.
  ScriptValue* DefineGlobal(const char* name);
  // DefineGlobal holding the built-in.
  ScriptValue* RegisterBuiltin(const char* name, ScriptBuiltin function);
  // The whole built-in library, then the globals null, false, true, PI and dT (a copy of the step
  // now). Every call makes new variables; called once per reset (script/builtins.cpp).
  void RegisterBuiltins();
  // Sets the folder put in front of relative include paths (copied; null for none).
  void SetIncludeFolder(const char* folder);

  // ---- Texts
  // An owned copy of `text` named `name`, put at the front of the file list; null without memory.
  CScriptFile* AddText(const char* name, const char* text);
  // AddText for the code of a timer (see CScriptFile::timerCode).
  CScriptFile* AddTimerCode(const char* text);
  // The built-in include: runs the file of that name again, or loads and runs it in the current
  // scope. Include nesting counts as calls: past the call limit it warns and runs nothing.
  void IncludeFile(const char* path);

  // ---- Running
  // Runs one statement at `position` (a position in one of the engine's texts); returns the
  // position after it, or null at the end of the text, on failure or with the error flag set.
  const char* ExecuteStatement(const char* position, int& status);
  // Runs statements until the end of the text, a "}" ending the list, a return or an error.
  void ExecuteList(const char* position);
  // Evaluates the expression text [start, end) in the given mode (ScriptEvalMode and flags).
  ScriptValue* Evaluate(const char* start, const char* end, int mode);
  // Position where `text` (a punctuation token) stands at parenthesis depth 0, before its blanks;
  // for ";" the end of the text counts too. Otherwise "Expected \"%s\"" and null.
  const char* FindDelimiter(const char* position, const char* text);
  // Position after the statement at `position` found by bracket counting only; null at the end.
  const char* SkipStatement(const char* position);

  // ---- Failures: the place is the file holding `textPosition` and its line.
  // Records the place (PlaceOf), prints "%s! File %s, line %d\n" (or "%s! Unkhown place!\n") and
  // stops the script. The message is never used as a format.
  void Error(const char* message);
  // The same line, but the script goes on.
  void Warning(const char* message);

  // ---- Symbols: names interned per engine (lookups compare numbers, not texts)
  int32_t Intern(const char* name, size_t length);
  int32_t FindSymbol(const char* name) const;
  const char* SymbolName(int32_t symbol) const { return symbolNames_[symbol]; }

  // ---- State (read by the script block, the built-ins and the debugger)
  bool errorFlag = false;
  int32_t errorLine = -1;          // line of the last error or warning; 0 when no file held it
  char* errorFileName = nullptr;   // file of the last error or warning
  int32_t statementCounter = 0;    // statements since the last synchronisation
  int32_t callDepth = 0;           // script calls, includes and timer codes running now
  double dT = 0.0;                 // simulation step of the owning block
  double modelTime = 0.0;          // advanced by dT at every synchronisation
  char* includeFolder = nullptr;
  ScriptScope* globalScope = nullptr;
  ScriptScope* currentScope = nullptr;
  ScriptValue* values = nullptr;   // the value list (newest first)
  ScriptValue* returnValue = nullptr;
  ScriptArray* arrays = nullptr;
  CScriptObject* objects = nullptr;
  ScriptBinary* binaries = nullptr;
  CScriptObject* thisObject = nullptr;  // object of the statement's latest member access (held)
  CScriptFile* files = nullptr;
  const char* textPosition = nullptr;
  DebugCallback* debugCallback = nullptr;
  SyncCallback* syncCallback = nullptr;
  ScriptTimer* timers = nullptr;
  IScriptDevice* devices = nullptr;  // newest first; each unlinks itself when deleted
  PortHost* portHost = nullptr;

  // Fixed symbols, interned first at every reset.
  enum : int32_t {
    kSymVar, kSymIf, kSymElse, kSymWhile, kSymFor, kSymDo, kSymBreak, kSymContinue, kSymReturn,
    kSymFunction, kSymThis, kFixedSymbols
  };

  // ---- Used by the value layer
  // Storages whose last reference went: freed here one after another (never recursively, so a
  // long chain of nested arrays cannot exhaust the stack).
  void ReleaseArray(ScriptArray* array);
  void ReleaseBinary(ScriptBinary* binary);
  void ReleaseObject(CScriptObject* object);
  // Makes `object` (may be null) the this-object, holding a reference to it.
  void SetThisObject(CScriptObject* object);

 private:
  struct Range {
    CScriptFile* file;
    int32_t begin;     // first token
    int32_t end;       // first token past the range
    int32_t position;  // offset of the range's start (for error places)
  };

  void InternFixedSymbols();
  // Advances every timer by dT and runs those due (one firing per timer and tick).
  void RunTimers();
  void FireTimer(ScriptTimer* timer);
  void FreeEverything();
  void DrainReleases();
  CScriptFile* FileOf(const char* position) const;
  // Where an error at `position` is reported: the text that holds it, its end included (a
  // statement the end of the text cuts short fails there), and the line; a timer's code takes the
  // place of the SetTimer call that made it. False for a position in no text.
  bool PlaceOf(const char* position, std::string& name, int32_t& line) const;
  void Place(const char* message, bool stop);
  void SetPosition(const CScriptFile* file, int32_t offset) { textPosition = file->text + offset; }

  // Statements on tokens: each returns the token after the statement, or -1.
  int32_t RunStatement(CScriptFile* file, int32_t token, int& status);
  int32_t RunStatementGuarded(CScriptFile* file, int32_t token, int& status);
  void RunList(CScriptFile* file, int32_t token);
  int32_t RunIf(CScriptFile* file, int32_t token, int& status);
  int32_t RunWhile(CScriptFile* file, int32_t token, int& status);
  int32_t RunFor(CScriptFile* file, int32_t token, int& status);
  int32_t RunDo(CScriptFile* file, int32_t token, int& status);
  // One pass of a while or for body: false when the loop ends, with the statement's result in
  // `result` (after a break the position after the body, after a return its position, or -1).
  bool LoopPass(CScriptFile* file, int32_t body, int& status, int32_t& result);
  int32_t RunReturn(CScriptFile* file, int32_t token, int& status);
  int32_t DefineFunction(CScriptFile* file, int32_t token);
  // Truth of the condition in (open, close); -1 when it gave no value, else 0 or 1.
  int Condition(CScriptFile* file, int32_t open, int32_t close);
  int32_t FindDelimiterToken(CScriptFile* file, int32_t token, ScriptPunct delimiter);
  int32_t FindSemicolon(CScriptFile* file, int32_t token);
  int32_t Skip(CScriptFile* file, int32_t token);

  // Expressions (evaluate.cpp).
  ScriptValue* Eval(const Range& range, int mode);
  // Eval of a range met for the first time: finds its split, keeps it and evaluates.
  ScriptValue* EvalRange(const Range& range, int mode);
  ScriptValue* EvalSplit(const Range& range, const ScriptSplit& split, int mode);
  bool Scan(const Range& range, ScriptSplit& split);
  ScriptValue* Operand(const Range& range, int32_t first, int mode, bool declare);
  ScriptValue* LookupName(int32_t symbol, int mode, bool declare);
  // The cell a name reads (current scope, global scope, fields of this), or null.
  ScriptValue* FindName(int32_t symbol) const;
  ScriptValue* Assign(const Range& range, const ScriptSplit& split, int mode);
  ScriptValue* Logical(const Range& range, const ScriptSplit& split, int mode);
  ScriptValue* Binary(const Range& range, const ScriptSplit& split, int mode);
  ScriptValue* Step(const Range& range, const ScriptSplit& split, int mode);
  ScriptValue* Member(const Range& range, const ScriptSplit& split, int mode);
  ScriptValue* Index(const Range& range, const ScriptSplit& split, int mode);
  ScriptValue* Call(const Range& range, const ScriptSplit& split, int mode);
  ScriptValue* CallFunction(const char* function, ScriptValue** arguments, int count, CScriptObject* self,
                            int mode);
  ScriptValue* Refuse(int mode);
  // The value of a range that is a lone found name (its cell) or number (in `scratch`), read
  // without a copy; null for anything else.
  const ScriptValue* Peek(const Range& range, ScriptValue& scratch);
  // Truth of a condition "a op b" whose operands are lone numbers or plain-valued names, without
  // making cells; -1 when it failed, kNotQuick when it has another form (or its split is not known
  // yet).
  static constexpr int kNotQuick = -2;
  int QuickCondition(const Range& range);
  ScriptValue* NewTemporary(int mode);
  // Eval in the value mode `mode`, copying a lone found name or number without the dispatch.
  ScriptValue* ValueOf(const Range& range, int mode);
  // Counts one more nested statement or evaluation; false ("Expression is too complex") past the
  // limits.
  bool EnterNesting() {
    if (nesting_ >= script_limits::kMaxNesting || totalNesting_ >= script_limits::kMaxTotalNesting) return TooComplex();
    ++nesting_;
    ++totalNesting_;
    return true;
  }
  bool TooComplex();
  void LeaveNesting() { --nesting_; --totalNesting_; }

  std::deque<std::string> symbols_;  // a deque: the texts never move, variables point at them
  std::vector<const char*> symbolNames_;  // the texts of symbols_, by symbol
  std::unordered_map<std::string_view, int32_t> symbolIndex_;
  std::vector<void*> pendingReleases_;  // tagged storages waiting to be freed
  bool draining_ = false;
  int nesting_ = 0;       // statements and evaluations nested within the running call
  int totalNesting_ = 0;  // the same over all calls
  // Non-null result of a NONE-mode evaluation that has no cell to show (a member read): the caller
  // only tests it for null.
  ScriptValue* noResult_ = nullptr;
  // The function called last: its position, file and first parameter token (texts live until
  // the reset, which forgets them).
  const char* lastFunction_ = nullptr;
  CScriptFile* lastFunctionFile_ = nullptr;
  int32_t lastFunctionToken_ = 0;
};
