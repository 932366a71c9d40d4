// The script engine: lifecycle, symbols, texts and includes, failures, and the statements.
#include "script/engine.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "model/format.h"
#include "script/console.h"
#include "script/devices.h"
#include "script/limits.h"

namespace {

// Runs script texts as token lists. A text becomes a CScriptFile on the files list; RunList steps
// through its tokens, and each RunStatement returns the index of the next token, or -1 to stop,
// with a status that carries break, continue, return or a closing brace up to the code that
// handles it. The entry points that take character positions turn them into tokens first. Failures
// go through Place, and the run stops once errorFlag is set. Values, storages, scopes and timers
// hang on lists of the engine, which FreeEverything empties without regard to reference counts.
const char* const kFixedSymbolNames[] = {"var",   "if",       "else",   "while",    "for", "do",
                                         "break", "continue", "return", "function", "this"};

char* DuplicateText(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

// The tag sits in the low two bits of a storage's address on pendingReleases_, which needs
// storages aligned to 4 bytes or more: an object at 0x1000 is queued as 0x1002, and the mask 3
// separates tag and address again.
enum StorageTag : uintptr_t { kTagArray = 0, kTagBinary = 1, kTagObject = 2, kTagMask = 3 };

}  // namespace

// ---------------------------------------------------------------- lifecycle

CScriptEngine::CScriptEngine() {
  InternFixedSymbols();
  // FreeEverything deletes the cells on the values list, while this one lives through every Reset
  // and is deleted by the destructor, so it must not stay on that list.
  noResult_ = new ScriptValue(this);
  noResult_->Detach();
  globalScope = new ScriptScope(this, nullptr);
  currentScope = globalScope;
}

CScriptEngine::~CScriptEngine() {
  Reset();
  FreeEverything();
  globalScope = currentScope = nullptr;
  delete noResult_;
  std::free(includeFolder);
  std::free(errorFileName);
}

void CScriptEngine::InternFixedSymbols() {
  symbolIndex_.clear();
  symbols_.clear();
  symbolNames_.clear();
  // Symbols are numbered from 0 in the order they are interned, so the array's order has to match
  // the kSym constants that the statement switch compares with: "var" is 0, "if" 1, "while" 3.
  for (const char* name : kFixedSymbolNames) Intern(name, std::strlen(name));
}

void CScriptEngine::FreeEverything() {
  // Releasing the this object may drain further storages, so it comes while the lists are still
  // whole. After it nothing is counted: pointers are cut first, and each list then deletes its own
  // members once.
  SetThisObject(nullptr);
  thisObject = nullptr;
  returnValue = nullptr;
  pendingReleases_.clear();
  // Scopes: the current one first, down to the global one; their cells go with the value list.
  for (ScriptScope* scope = currentScope; scope;) {
    ScriptScope* outer = scope->enclosing;
    while (ScriptVariable* variable = scope->first) {
      scope->first = variable->next;
      variable->value = nullptr;  // the cell goes with the value list
      delete variable;
    }
    std::free(scope->index_);
    delete scope;
    scope = outer;
  }
  globalScope = currentScope = nullptr;
  lastFunction_ = nullptr;
  lastFunctionFile_ = nullptr;
  while (ScriptTimer* timer = timers) {
    timers = timer->next;
    delete timer;
  }
  while (devices) delete devices;  // unlinks itself
  while (CScriptFile* file = files) {
    files = file->next;
    delete file;
  }
  // Storages and cells, each once, without looking at reference counts.
  while (ScriptArray* array = arrays) {
    arrays = array->next;
    std::free(array->slots);
    delete array;
  }
  while (CScriptObject* object = objects) {
    for (int32_t i = 0; i < object->fieldCount; ++i) object->fieldValues[i] = nullptr;
    delete object;  // unlinks itself
  }
  while (ScriptBinary* binary = binaries) {
    binaries = binary->next;
    std::free(binary->data);
    delete binary;
  }
  while (ScriptValue* value = values) {
    values = value->next;
    // Only strings are cleared: the storages that other kinds refer to are already gone, and
    // releasing them again would touch freed memory.
    if (value->kind == SCRIPT_STRING) value->Clear();
    delete value;
  }
}

void CScriptEngine::Reset() {
  // Globals and builtins go with the old scope and symbol numbers start anew, so a caller
  // registers its builtins again after this and keeps no symbol, value or text position from
  // before.
  FreeEverything();
  errorFlag = false;
  modelTime = 0.0;
  statementCounter = 0;
  callDepth = 0;
  nesting_ = totalNesting_ = 0;
  InternFixedSymbols();
  globalScope = new (std::nothrow) ScriptScope(this, nullptr);
  if (!globalScope) errorFlag = true;
  currentScope = globalScope;
}

void CScriptEngine::Tick() {
  // The statement limit counts from the last tick. modelTime moves on before the devices and
  // timers run, so timer code already sees the time of this step.
  statementCounter = 0;
  if (syncCallback) syncCallback->OnSync();
  modelTime += dT;
  for (IScriptDevice* device = devices; device; device = device->next) device->Tick(dT);
  RunTimers();
}

void CScriptEngine::RunTimers() {
  ScriptTimer* timer = timers;
  while (timer && !errorFlag) {
    // A killed timer is unlinked only when none of its code is running, since an outer FireTimer
    // still uses it; otherwise it stays until a later pass.
    if (timer->killed) {
      ScriptTimer* next = timer->next;
      if (timer->running == 0) {
        (timer->previous ? timer->previous->next : timers) = next;
        if (next) next->previous = timer->previous;
        delete timer;
      }
      timer = next;
      continue;
    }
    timer->accumulated += dT;
    // A pass fires a timer at most once and carries the rest over: at an interval of 0.1 and a dT
    // of 0.04 the third tick reaches 0.12, fires and leaves 0.02.
    if (timer->interval <= timer->accumulated) {
      timer->accumulated -= timer->interval;
      FireTimer(timer);
    }
    // Read after the code ran: it may have changed the list (this timer stays, it was running).
    timer = timer->next;
  }
}

void CScriptEngine::FireTimer(ScriptTimer* timer) {
  if (callDepth >= script_limits::kMaxCallDepth) {
    Error("Too deep stack call. Skip timer tick!\n");
    return;
  }
  // A timer's code is a call of its own: its nesting starts afresh, so a timer that ticks itself
  // again through sync() meets the call limit, not the expression limit.
  const int savedNesting = nesting_;
  nesting_ = 0;
  ++callDepth;
  ++timer->running;
  if (timer->code) {
    ScriptScope* scope = new (std::nothrow) ScriptScope(this, currentScope);
    if (!scope) {
      errorFlag = true;
    } else {
      currentScope = scope;
      ExecuteList(timer->code);
      scope->Free();
      if (returnValue) {
        returnValue->Free();
        returnValue = nullptr;
      }
    }
  }
  --timer->running;
  // A one-shot timer is only marked here, as RunTimers still needs its next pointer; a later pass
  // unlinks it.
  if (timer->once) timer->killed = true;
  --callDepth;
  nesting_ = savedNesting;
}

// ---------------------------------------------------------------- symbols and globals

int32_t CScriptEngine::Intern(const char* name, size_t length) {
  auto found = symbolIndex_.find(std::string_view(name, length));
  if (found != symbolIndex_.end()) return found->second;
  const int32_t symbol = static_cast<int32_t>(symbols_.size());
  symbols_.emplace_back(name, length);
  symbolNames_.push_back(symbols_.back().c_str());
  // The key is a view of the stored string's own characters, not of the caller's name, which may
  // be gone later; stored strings must therefore not move while the index is in use.
  symbolIndex_.emplace(std::string_view(symbols_.back()), symbol);
  return symbol;
}

int32_t CScriptEngine::FindSymbol(const char* name) const {
  auto found = symbolIndex_.find(std::string_view(name ? name : ""));
  return found == symbolIndex_.end() ? -1 : found->second;
}

ScriptValue* CScriptEngine::DefineGlobal(const char* name) {
  if (!globalScope) return nullptr;
  ScriptVariable* variable = globalScope->AddVariable(name);
  return variable ? variable->value : nullptr;
}

ScriptValue* CScriptEngine::RegisterBuiltin(const char* name, ScriptBuiltin function) {
  ScriptValue* value = DefineGlobal(name);
  if (value) value->SetBuiltin(function);
  return value;
}

void CScriptEngine::SetIncludeFolder(const char* folder) {
  std::free(includeFolder);
  includeFolder = DuplicateText(folder);
}

// ---------------------------------------------------------------- storages

void CScriptEngine::ReleaseArray(ScriptArray* array) {
  if (--array->referenceCount > 0) return;
  pendingReleases_.push_back(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(array) | kTagArray));
  DrainReleases();
}

void CScriptEngine::ReleaseBinary(ScriptBinary* binary) {
  if (--binary->referenceCount != 0) return;
  pendingReleases_.push_back(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(binary) | kTagBinary));
  DrainReleases();
}

void CScriptEngine::ReleaseObject(CScriptObject* object) {
  if (--object->referenceCount != 0) return;
  pendingReleases_.push_back(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(object) | kTagObject));
  DrainReleases();
}

void CScriptEngine::DrainReleases() {
  // Freeing one storage can release others, which come back here while draining_ is set: they are
  // only queued, and the outer loop takes them. A long chain of nested storages thus costs a
  // longer queue, not a deeper stack.
  if (draining_) return;
  draining_ = true;
  while (!pendingReleases_.empty()) {
    const uintptr_t tagged = reinterpret_cast<uintptr_t>(pendingReleases_.back());
    pendingReleases_.pop_back();
    void* storage = reinterpret_cast<void*>(tagged & ~uintptr_t(kTagMask));
    switch (tagged & kTagMask) {
      case kTagArray: static_cast<ScriptArray*>(storage)->Free(); break;
      case kTagBinary: static_cast<ScriptBinary*>(storage)->Free(); break;
      default: delete static_cast<CScriptObject*>(storage); break;
    }
  }
  draining_ = false;
}

void CScriptEngine::SetThisObject(CScriptObject* object) {
  if (object == thisObject) return;
  // The new object is counted before the old one is released, since freeing the old one could drop
  // the last other reference to it.
  if (object) ++object->referenceCount;
  CScriptObject* old = thisObject;
  thisObject = object;
  if (old) ReleaseObject(old);
}

// ---------------------------------------------------------------- texts

CScriptFile* CScriptEngine::AddText(const char* name, const char* text) {
  CScriptFile* file = new (std::nothrow) CScriptFile(this);
  if (!file) {
    errorFlag = true;
    return nullptr;
  }
  // The file is linked before its text is set: when SetText fails it is still on the list and goes
  // with it in FreeEverything.
  file->next = files;
  files = file;
  if (!file->SetText(name, text)) {
    errorFlag = true;
    return nullptr;
  }
  return file;
}

CScriptFile* CScriptEngine::AddTimerCode(const char* text) {
  // SetTimer runs now: its place is the one the code's errors name.
  std::string placeName;
  int32_t placeLine = 0;
  // For a timer set from another timer's code PlaceOf gives that timer's stored place, so a chain
  // of timers names the line of the first SetTimer call.
  const bool placed = PlaceOf(textPosition, placeName, placeLine);
  CScriptFile* file = AddText("(timer)", text);
  if (!file) return nullptr;
  file->timerCode = true;
  if (placed) {
    file->placeName = std::move(placeName);
    file->placeLine = placeLine;
  }
  return file;
}

CScriptFile* CScriptEngine::FileOf(const char* position) const {
  for (CScriptFile* file = files; file; file = file->next)
    if (file->Contains(position)) return file;
  return nullptr;
}

void CScriptEngine::IncludeFile(const char* path) {
  if (!path) return;
  if (callDepth >= script_limits::kMaxCallDepth) {
    Warning("Too deep call stack!");
    return;
  }
  // A path already held is run again from its stored text, not loaded anew; timer texts are passed
  // over so that their name cannot match a path.
  CScriptFile* file = files;
  while (file && (file->timerCode || std::strcmp(file->name ? file->name : "", path) != 0)) file = file->next;
  if (!file) {
    file = new (std::nothrow) CScriptFile(this);
    if (!file) {
      errorFlag = true;
      return;
    }
    file->next = files;
    files = file;
    if (!file->Load(path) || errorFlag) return;
  }
  if (!file->text) return;
  const int savedNesting = nesting_;
  // The included text counts as one call and starts its own expression nesting, so a file that
  // includes itself meets the call limit.
  nesting_ = 0;
  ++callDepth;
  RunList(file, 0);
  --callDepth;
  nesting_ = savedNesting;
}

// ---------------------------------------------------------------- failures

bool CScriptEngine::PlaceOf(const char* position, std::string& name, int32_t& line) const {
  if (!position) return false;
  for (const CScriptFile* file = files; file; file = file->next) {
    if (!file->text || position < file->text || position > file->text + file->length) continue;
    if (file->timerCode) {
      if (file->placeLine <= 0) return false;  // made where no text was running
      name = file->placeName;
      line = file->placeLine;
      return true;
    }
    name = file->name ? file->name : "";
    line = file->LineOf(position);
    return true;
  }
  return false;
}

// Error and Warning differ only in errorFlag, which makes the running loops give up; both leave
// the file name and line for a caller to read. errorFileName is an owned copy, replaced each time.
void CScriptEngine::Place(const char* message, bool stop) {
  std::string name;
  int32_t line = 0;
  const bool placed = PlaceOf(textPosition, name, line);
  std::free(errorFileName);
  errorFileName = placed ? DuplicateText(name.c_str()) : nullptr;
  errorLine = placed ? line : 0;
  if (stop) errorFlag = true;
  if (placed) ConsolePrintf("%s! File %s, line %d\n", message, name.c_str(), errorLine);
  else ConsolePrintf("%s! Unkhown place!\n", message);
}

void CScriptEngine::Error(const char* message) { Place(message ? message : "", true); }

void CScriptEngine::Warning(const char* message) { Place(message ? message : "", false); }

bool CScriptEngine::TooComplex() {
  Error("Expression is too complex");
  return false;
}

// ---------------------------------------------------------------- public entry points on positions

const char* CScriptEngine::ExecuteStatement(const char* position, int& status) {
  status = SCRIPT_STATUS_NORMAL;
  CScriptFile* file = FileOf(position);
  if (!file && position) {
    for (CScriptFile* f = files; f; f = f->next)
      if (f->text && position == f->text + f->length) file = f;
  }
  if (!file) return nullptr;
  const int32_t next = RunStatement(file, file->TokenAt(position), status);
  return next < 0 ? nullptr : file->text + file->tokens[next].start;
}

void CScriptEngine::ExecuteList(const char* position) {
  CScriptFile* file = FileOf(position);
  if (file) RunList(file, file->TokenAt(position));
}

ScriptValue* CScriptEngine::Evaluate(const char* start, const char* end, int mode) {
  CScriptFile* file = FileOf(start);
  if (!file || !end || end < start) return nullptr;
  const Range range{file, file->TokenAt(start), file->TokenAt(end), static_cast<int32_t>(start - file->text)};
  return Eval(range, mode);
}

const char* CScriptEngine::FindDelimiter(const char* position, const char* text) {
  CScriptFile* file = FileOf(position);
  if (!file || !text) return nullptr;
  ScriptPunct delimiter = PUNCT_NONE;
  for (int p = PUNCT_LPAREN; p < PUNCT_COUNT; ++p)
    if (std::strcmp(ScriptPunctText(static_cast<ScriptPunct>(p)), text) == 0) delimiter = static_cast<ScriptPunct>(p);
  const int32_t first = file->TokenAt(position);
  const int32_t found = FindDelimiterToken(file, first, delimiter);
  if (found < 0) return nullptr;
  // Gives the end of the token before the delimiter, not the delimiter itself: for "a + b ;" from
  // a, the position right after b.
  return found == first ? position : file->text + file->tokens[found - 1].end;
}

const char* CScriptEngine::SkipStatement(const char* position) {
  CScriptFile* file = FileOf(position);
  if (!file) return nullptr;
  const int32_t after = Skip(file, file->TokenAt(position));
  return after < 0 ? nullptr : file->text + file->tokens[after - 1].end;
}

// ---------------------------------------------------------------- statements on tokens

int32_t CScriptEngine::FindDelimiterToken(CScriptFile* file, int32_t token, ScriptPunct delimiter) {
  // Only round brackets nest here. The delimiter is tested before the depth changes, so a ")" can
  // itself be looked for: started after the first "(" of "(a + (b))", the search passes the inner
  // pair and finds the last bracket.
  int depth = 0;
  const ScriptCodeToken* tokens = file->tokens.data();
  for (int32_t i = token;; ++i) {
    const ScriptCodeToken& t = tokens[i];
    if (t.kind == SCRIPT_TOKEN_END) {
      // The end of the text stands in for a last semicolon, so callers check the found token's
      // kind and do not step past the end token.
      if (delimiter == PUNCT_SEMICOLON && depth == 0) return i;
      char message[script_limits::kMessageBuffer];
      const std::string text = FormatString("Expected \"%s\"", ScriptPunctText(delimiter));
      std::strncpy(message, text.c_str(), sizeof message - 1);
      message[sizeof message - 1] = 0;
      Error(message);
      return -1;
    }
    if (t.kind != SCRIPT_TOKEN_PUNCT) continue;
    if (t.punct == delimiter && depth == 0) return i;
    if (t.punct == PUNCT_LPAREN) ++depth;
    else if (t.punct == PUNCT_RPAREN) --depth;
  }
}

int32_t CScriptEngine::FindSemicolon(CScriptFile* file, int32_t token) {
  int32_t& cached = file->semicolonAfter[token];
  // A negative entry means no result is stored yet. A failed search is not stored, so it reports
  // its error again the next time.
  if (cached >= 0) return cached;
  const int32_t found = FindDelimiterToken(file, token, PUNCT_SEMICOLON);
  if (found >= 0) file->semicolonAfter[token] = found;
  return found;
}

int32_t CScriptEngine::Skip(CScriptFile* file, int32_t token) {
  if (token < 0) return -1;
  int32_t& cached = file->skipAfter[token];
  if (cached >= 0) return cached;
  // A block ends at its closing brace, a plain statement at the first semicolon outside brackets.
  // "if (x) { a; } else b;" is thus passed only as far as "else", which is left to the code that
  // runs next.
  int counter = 0;
  const ScriptCodeToken* tokens = file->tokens.data();
  for (int32_t i = token;; ++i) {
    const ScriptCodeToken& t = tokens[i];
    if (t.kind == SCRIPT_TOKEN_END) return -1;
    if (t.kind != SCRIPT_TOKEN_PUNCT) continue;
    switch (t.punct) {
      case PUNCT_LBRACE: case PUNCT_LPAREN: case PUNCT_LBRACKET: ++counter; break;
      case PUNCT_RPAREN: case PUNCT_RBRACKET: if (counter > 0) --counter; break;
      case PUNCT_RBRACE:
        if (--counter <= 0) return file->skipAfter[token] = i + 1;
        break;
      case PUNCT_SEMICOLON:
        if (counter == 0) return file->skipAfter[token] = i + 1;
        break;
      default: break;
    }
  }
}

void CScriptEngine::RunList(CScriptFile* file, int32_t token) {
  while (token >= 0 && !errorFlag) {
    int status = SCRIPT_STATUS_NORMAL;
    token = RunStatement(file, token, status);
    // A closing brace or a return ends the list. The loop statements take break and continue for
    // themselves, so one that gets here had no loop around it.
    if (status == SCRIPT_STATUS_END_BLOCK || status == SCRIPT_STATUS_RETURN) return;
    if (status == SCRIPT_STATUS_BREAK) {
      Error("\"break\" without cycle");
      return;
    }
    if (status == SCRIPT_STATUS_CONTINUE) {
      Error("\"continue\" without cycle");
      return;
    }
  }
}

int32_t CScriptEngine::RunStatement(CScriptFile* file, int32_t token, int& status) {
  status = SCRIPT_STATUS_NORMAL;
  // LeaveNesting has to run on every way out once nesting was entered, which the many early
  // returns of the guarded part would otherwise each have to do.
  if (!EnterNesting()) return -1;
  const int32_t next = RunStatementGuarded(file, token, status);
  LeaveNesting();
  return next;
}

int32_t CScriptEngine::RunStatementGuarded(CScriptFile* file, int32_t token, int& status) {
  if (thisObject) SetThisObject(nullptr);
  while (!errorFlag && token >= 0) {
    const ScriptCodeToken& t = file->tokens[token];
    SetPosition(file, t.start);
    // Statements in nested blocks and loop bodies count as well, which is what stops an endless
    // loop: Tick sets the counter back, so a long loop has to let a tick pass in time.
    if (statementCounter++ >= script_limits::kMaxStatementsWithoutSync) {
      errorFlag = true;
      Error("Too long process without sync()!!!\n");
      return -1;
    }
    if (debugCallback) {
      debugCallback->OnStatement(textPosition);
      if (errorFlag) return -1;
    }
    switch (t.kind) {
      case SCRIPT_TOKEN_END: return -1;
      case SCRIPT_TOKEN_PUNCT:
        if (t.punct == PUNCT_RBRACE) {
          status = SCRIPT_STATUS_END_BLOCK;
          return token + 1;
        }
        if (t.punct == PUNCT_SEMICOLON) return token + 1;
        if (t.punct == PUNCT_LBRACE) {
          int32_t position = token + 1;
          for (;;) {
            // The block keeps the closing brace's status to itself and reports normal; break,
            // continue and return go on to the enclosing statement, with a position that is still
            // inside the block.
            int inner = SCRIPT_STATUS_NORMAL;
            position = RunStatement(file, position, inner);
            if (position < 0) return -1;
            if (inner == SCRIPT_STATUS_END_BLOCK) return position;
            if (inner != SCRIPT_STATUS_NORMAL) {
              status = inner;
              return position;
            }
          }
        }
        Error("Stament expected");
        return -1;
      case SCRIPT_TOKEN_NAME: break;
      default:
        Error("Stament expected");
        return -1;
    }
    switch (t.data) {
      case kSymIf: return RunIf(file, token, status);
      case kSymWhile: return RunWhile(file, token, status);
      case kSymFor: return RunFor(file, token, status);
      case kSymDo: return RunDo(file, token, status);
      case kSymBreak:
      case kSymContinue:
        if (file->tokens[token + 1].punct != PUNCT_SEMICOLON) {
          Error("\";\" expected");
          return -1;
        }
        status = t.data == kSymBreak ? SCRIPT_STATUS_BREAK : SCRIPT_STATUS_CONTINUE;
        return token + 2;
      case kSymReturn: return RunReturn(file, token, status);
      case kSymFunction:
        // A definition is no statement of its own: the next statement runs in this same step.
        token = DefineFunction(file, token);
        SetThisObject(nullptr);
        continue;
      // Reached when a skipped body stopped short of its else. In "while (x) if (y) break; else
      // z;" Skip ends after "break;", so the run goes on at the else, and its branch is passed
      // over here.
      case kSymElse: return Skip(file, token + 1);
      default: {
        const int32_t semicolon = FindSemicolon(file, token);
        if (semicolon < 0) return -1;
        Eval(Range{file, token, semicolon, t.start}, SCRIPT_EVAL_NONE);
        if (errorFlag) return -1;
        return file->tokens[semicolon].kind == SCRIPT_TOKEN_END ? semicolon : semicolon + 1;
      }
    }
  }
  return -1;
}

// Three ways are tried in turn: Peek, QuickCondition and a full Eval. Only the value from Eval is
// freed here; a peeked one is just read. The result is 1 or 0 for the truth, and callers take a
// negative one as a failure.
int CScriptEngine::Condition(CScriptFile* file, int32_t open, int32_t close) {
  const Range range{file, open + 1, close, file->tokens[open].end};
  ScriptValue scratch(nullptr, SCRIPT_NULL);
  if (const ScriptValue* peeked = Peek(range, scratch)) return peeked->ToBool() ? 1 : 0;
  const int quick = QuickCondition(range);
  if (quick != kNotQuick) return quick;
  ScriptValue* value = Eval(range, SCRIPT_EVAL_VALUE);
  if (!value) return -1;
  const bool truth = value->ToBool();
  value->Free();
  return truth ? 1 : 0;
}

// The ")" matching the "(" that must follow `keyword`, or -1 after the error.
static int32_t ParenthesisAfter(CScriptEngine* engine, CScriptFile* file, int32_t keyword) {
  const ScriptCodeToken& open = file->tokens[keyword + 1];
  if (open.kind != SCRIPT_TOKEN_PUNCT || open.punct != PUNCT_LPAREN) {
    engine->Error("\"(\" expected");
    return -1;
  }
  if (open.data < 0) {
    engine->Error("Expected \")\"");
    return -1;
  }
  return open.data;
}

// The branch not taken is passed over with Skip, and an else is looked for at the token that
// follows. A status such as break or return leaves at once, because the position then serves the
// enclosing statement.
int32_t CScriptEngine::RunIf(CScriptFile* file, int32_t token, int& status) {
  const int32_t close = ParenthesisAfter(this, file, token);
  if (close < 0) return -1;
  const int truth = Condition(file, token + 1, close);
  if (truth < 0) return -1;
  if (truth) {
    const int32_t after = RunStatement(file, close + 1, status);
    if (after < 0 || status != SCRIPT_STATUS_NORMAL) return after;
    const ScriptCodeToken& t = file->tokens[after];
    if (t.kind == SCRIPT_TOKEN_NAME && t.data == kSymElse) return Skip(file, after + 1);
    return after;
  }
  const int32_t after = Skip(file, close + 1);
  if (after < 0) return -1;
  const ScriptCodeToken& t = file->tokens[after];
  if (t.kind == SCRIPT_TOKEN_NAME && t.data == kSymElse) return RunStatement(file, after + 1, status);
  return after;
}

bool CScriptEngine::LoopPass(CScriptFile* file, int32_t body, int& status, int32_t& result) {
  int inner = SCRIPT_STATUS_NORMAL;
  const int32_t after = RunStatement(file, body, inner);
  if (after < 0) {
    result = -1;
    return false;
  }
  if (inner == SCRIPT_STATUS_BREAK) {
    // The position after the break lies somewhere inside the body, so the way out is found by
    // skipping the body from its start.
    result = Skip(file, body);
    return false;
  }
  if (inner == SCRIPT_STATUS_RETURN) {
    status = inner;
    result = after;
    return false;
  }
  return true;  // normal, continue or the end of a block: the next pass
}

int32_t CScriptEngine::RunWhile(CScriptFile* file, int32_t token, int& status) {
  const int32_t close = ParenthesisAfter(this, file, token);
  if (close < 0) return -1;
  const int32_t body = close + 1;
  for (;;) {
    const int truth = Condition(file, token + 1, close);
    if (truth < 0) return -1;
    if (!truth) return Skip(file, body);
    int32_t result = -1;
    if (!LoopPass(file, body, status, result)) return result;
  }
}

int32_t CScriptEngine::RunFor(CScriptFile* file, int32_t token, int& status) {
  const ScriptCodeToken& open = file->tokens[token + 1];
  if (open.kind != SCRIPT_TOKEN_PUNCT || open.punct != PUNCT_LPAREN) {
    Error("\"(\" expected");
    return -1;
  }
  const std::vector<ScriptCodeToken>& tokens = file->tokens;
  const int32_t first = token + 2;
  // The header is split once, before the loop. In "for (;x;)" the tokens are 0 to 5: first and
  // firstEnd are 2, second 3, secondEnd 4, third and thirdEnd 5, and the body starts at 6. A first
  // or third part with equal ends is empty and not evaluated.
  const int32_t firstEnd = FindSemicolon(file, first);
  if (firstEnd < 0) return -1;
  const int32_t second = tokens[firstEnd].kind == SCRIPT_TOKEN_END ? firstEnd : firstEnd + 1;
  const int32_t secondEnd = FindSemicolon(file, second);
  if (secondEnd < 0) return -1;
  const int32_t third = tokens[secondEnd].kind == SCRIPT_TOKEN_END ? secondEnd : secondEnd + 1;
  const int32_t thirdEnd = FindDelimiterToken(file, third, PUNCT_RPAREN);
  if (thirdEnd < 0) return -1;
  const int32_t body = thirdEnd + 1;
  if (firstEnd > first) {
    Eval(Range{file, first, firstEnd, open.end}, SCRIPT_EVAL_NONE);
    if (errorFlag) return -1;
  }
  for (;;) {
    ScriptValue* condition = Eval(Range{file, second, secondEnd, tokens[second - 1].end}, SCRIPT_EVAL_VALUE);
    if (!condition) {
      errorFlag = true;
      return -1;
    }
    const bool truth = condition->ToBool();
    condition->Free();
    if (!truth) return Skip(file, body);
    int32_t result = -1;
    if (!LoopPass(file, body, status, result)) return result;
    // LoopPass returns true for continue too, so the third part still runs before the condition is
    // tested again.
    if (thirdEnd > third) {
      Eval(Range{file, third, thirdEnd, tokens[third - 1].end}, SCRIPT_EVAL_NONE);
      if (errorFlag) return -1;
    }
  }
}

int32_t CScriptEngine::RunDo(CScriptFile* file, int32_t token, int& status) {
  const int32_t body = token + 1;
  const std::vector<ScriptCodeToken>& tokens = file->tokens;
  for (;;) {
    int inner = SCRIPT_STATUS_NORMAL;
    const int32_t after = RunStatement(file, body, inner);
    if (after < 0) return -1;
    // The inner Skip passes the body, the outer one the "while (...);" behind it.
    if (inner == SCRIPT_STATUS_BREAK) return Skip(file, Skip(file, body));
    if (inner == SCRIPT_STATUS_RETURN) {
      status = inner;
      return after;
    }
    if (inner == SCRIPT_STATUS_CONTINUE) continue;
    SetPosition(file, tokens[after].start);
    if (tokens[after].kind != SCRIPT_TOKEN_NAME || tokens[after].data != kSymWhile) {
      Error("\"while\" expected");
      return -1;
    }
    const int32_t close = ParenthesisAfter(this, file, after);
    if (close < 0) return -1;
    const int truth = Condition(file, after + 1, close);
    if (truth < 0) {
      errorFlag = true;
      return -1;
    }
    if (truth) continue;
    const ScriptCodeToken& end = tokens[close + 1];
    if (end.kind == SCRIPT_TOKEN_END) return close + 1;
    if (end.kind == SCRIPT_TOKEN_PUNCT && end.punct == PUNCT_SEMICOLON) return close + 2;
    Error("\";\" expected");
    return -1;
  }
}

int32_t CScriptEngine::RunReturn(CScriptFile* file, int32_t token, int& status) {
  const std::vector<ScriptCodeToken>& tokens = file->tokens;
  if (tokens[token + 1].kind == SCRIPT_TOKEN_PUNCT && tokens[token + 1].punct == PUNCT_SEMICOLON) {
    status = SCRIPT_STATUS_RETURN;
    return token + 2;
  }
  const int32_t semicolon = FindSemicolon(file, token + 1);
  if (semicolon < 0) return -1;
  ScriptValue* value = ValueOf(Range{file, token + 1, semicolon, tokens[token].end}, SCRIPT_EVAL_VALUE);
  if (!value) {
    errorFlag = true;
    return -1;
  }
  // returnValue owns its cell, so one that nobody has taken is freed before it is replaced.
  if (returnValue) returnValue->Free();
  returnValue = value;
  status = SCRIPT_STATUS_RETURN;
  return tokens[semicolon].kind == SCRIPT_TOKEN_END ? semicolon : semicolon + 1;
}

int32_t CScriptEngine::DefineFunction(CScriptFile* file, int32_t token) {
  const std::vector<ScriptCodeToken>& tokens = file->tokens;
  const ScriptCodeToken& name = tokens[token + 1];
  if (name.kind != SCRIPT_TOKEN_NAME) {
    Error("Function name expected");
    return -1;
  }
  // Functions are globals wherever they are defined, and a later definition of the same name
  // replaces the value. This happens when the run reaches the definition, so a call placed before
  // it does not find the function yet.
  ScriptVariable* variable = globalScope->FindSymbol(name.data);
  if (!variable) variable = globalScope->AddVariableSymbol(name.data);
  if (!variable || !variable->value) return -1;
  const int32_t close = ParenthesisAfter(this, file, token + 1);
  if (close < 0) return -1;
  // The function is handed over as the place just past its "(", where the parameters begin: in
  // "function f(a) { }" that is the "a". The body from close + 1 is only passed over, not run.
  variable->value->SetFunction(file->text + tokens[token + 2].end);
  return Skip(file, close + 1);
}
