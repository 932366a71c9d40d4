// Built-in library: model time, synchronisation, timers, include and the output built-ins print
// and show.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "model/format.h"
#include "model/notifier.h"
#include "model/stream.h"
#include "platform/file.h"
#include "platform/safe_write.h"
#include "script/builtins.h"
#include "script/console.h"
#include "script/script_text.h"

using script_builtins::NewResult;
using script_builtins::TextCopy;

namespace {

// Timer ids of the whole process: unique across all engines, 0 never issued.
uint32_t g_lastTimerId = 0;

// Indentation of the dump: at most this many spaces per line.
constexpr int kMaxDumpIndent = 510;
// Arrays and objects nested deeper than this are written as "(array)" / "(object)".
constexpr int kMaxDumpDepth = 255;

ScriptValue* Time(CScriptEngine* engine, ScriptValue**, int) {
  ScriptValue* result = NewResult(engine);
  if (result) result->SetDouble(engine->modelTime);
  return result;
}

ScriptValue* Sync(CScriptEngine* engine, ScriptValue**, int) {
  ScriptValue* result = NewResult(engine);
  if (result) engine->Tick();
  return result;
}

ScriptValue* Sleep(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result) return result;
  double remaining = count > 0 ? arguments[0]->ToDouble() : 0.0;
  do {
    engine->Tick();
    remaining -= engine->dT;
    // Without a positive step the time would never pass: one tick then.
  } while (remaining > 0 && engine->dT > 0 && !engine->errorFlag);
  return result;
}

ScriptValue* SetTimer(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 2) return result;
  bool hasCode = false;
  const std::string code = TextCopy(arguments[0], &hasCode);
  ScriptTimer* timer = new (std::nothrow) ScriptTimer;
  if (!timer) {
    engine->errorFlag = true;
    return result;
  }
  if (hasCode) {
    // The code is an engine text: it lives until the reset, like every text the engine runs.
    CScriptFile* file = engine->AddTimerCode(code.c_str());
    if (!file) {
      delete timer;
      engine->errorFlag = true;
      return result;
    }
    timer->code = file->text;
  }
  if (++g_lastTimerId == 0) ++g_lastTimerId;
  timer->id = static_cast<int32_t>(g_lastTimerId);
  timer->interval = arguments[1]->ToDouble();
  timer->once = count > 2 && arguments[2]->ToBool();
  timer->next = engine->timers;
  if (timer->next) timer->next->previous = timer;
  engine->timers = timer;
  result->SetInt(timer->id);
  return result;
}

ScriptValue* ClearTimer(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result) return result;
  result->SetBool(false);
  if (count < 1) return result;
  const int32_t id = arguments[0]->ToInt();
  for (ScriptTimer* timer = engine->timers; timer; timer = timer->next) {
    if (timer->id == id) {
      timer->killed = true;
      result->SetBool(true);
      break;
    }
  }
  return result;
}

ScriptValue* Include(CScriptEngine* engine, ScriptValue** arguments, int count) {
  if (count > 0) {
    const std::string path = TextCopy(arguments[0]);
    engine->IncludeFile(path.c_str());
    if (engine->errorFlag) return nullptr;
  }
  return NewResult(engine);
}

ScriptValue* Print(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result) return result;
  ScriptConsole& console = GetScriptConsole();
  for (int i = 0; i < count; ++i) {
    const std::string text = TextCopy(arguments[i]);
    console.Ensure();
    console.Append(text.data(), text.size());
  }
  return result;
}

// Where a dump goes: a file (every LF written as CR LF) or the console (structure through the
// formatter, which makes CR LF, value texts unchanged).
class DumpOutput {
 public:
  explicit DumpOutput(FILE* file) : file_(file) {}
  void Structure(const std::string& text) {
    if (file_) WriteFile(text);
    else ConsolePrintf("%s", text.c_str());
  }
  void Text(const std::string& text) {
    if (file_) {
      WriteFile(text);
    } else {
      GetScriptConsole().Ensure();
      GetScriptConsole().Append(text.data(), text.size());
    }
  }

 private:
  void WriteFile(const std::string& text) {
    for (char c : text) {
      if (c == '\n') std::fputc('\r', file_);
      std::fputc(c, file_);
    }
  }
  FILE* file_;
};

class Dumper {
 public:
  explicit Dumper(DumpOutput& output) : output_(output) {}

  void Dump(int indent, const ScriptValue* value) {
    switch (value->kind) {
      case SCRIPT_STRING: output_.Text(Quoted(value)); return;
      // Its text form where six decimals hold it, else the shortest text that reads back: a dump
      // kept in a file holds the script's numbers (1e-7 was "0.000000", 1e300 cut at 63 digits).
      case SCRIPT_FLOAT: output_.Text(FormatStoredNumber(value->payload.number, ScriptValue::kFloatTextDecimals)); return;
      case SCRIPT_ARRAY: DumpArray(indent, value->payload.array); return;
      case SCRIPT_OBJECT: DumpObject(indent, value->payload.object); return;
      default: {
        char buffer[script_limits::kValueTextBuffer];
        output_.Text(value->ToText(buffer, sizeof buffer));
      }
    }
  }

 private:
  static std::string Quoted(const ScriptValue* value) {
    std::string text = "\"";
    const char* p = value->GetText();
    for (size_t i = 0, n = value->GetTextLength(); p && i < n; ++i) {
      if (p[i] == '\n' || p[i] == '\r' || p[i] == '"' || p[i] == '\\') text += '\\';
      text += p[i];
    }
    return text + "\"";
  }

  void Indent(int indent) {
    output_.Structure(std::string(size_t(indent < kMaxDumpIndent ? indent : kMaxDumpIndent), ' '));
  }

  // A storage already on the path (a cycle) or too deep is written by its kind's name.
  bool Enter(const void* storage, const char* name) {
    if (depth_ >= kMaxDumpDepth || !path_.insert(storage).second) {
      output_.Text(name);
      return false;
    }
    ++depth_;
    return true;
  }
  void Leave(const void* storage) {
    path_.erase(storage);
    --depth_;
  }

  void DumpArray(int indent, const ScriptArray* array) {
    if (!Enter(array, "(array)")) return;
    output_.Structure("[\n");
    const int32_t n = array ? array->length : 0;
    for (int32_t i = 0; i < n; ++i) {
      Indent(indent + 2);
      if (const ScriptValue* cell = array->Get(i)) Dump(indent + 2, cell);
      if (i + 1 < n) output_.Structure(",\n");
    }
    output_.Structure("\n");
    Indent(indent);
    output_.Structure("]");
    Leave(array);
  }

  void DumpObject(int indent, const CScriptObject* object) {
    if (!Enter(object, "(object)")) return;
    output_.Structure("{\n");
    const int32_t n = object ? object->fieldCount : 0;
    for (int32_t i = 0; i < n; ++i) {
      Indent(indent + 2);
      output_.Structure(std::string(object->fieldNames[i] ? object->fieldNames[i] : "") + " : ");
      if (const ScriptValue* field = object->fieldValues[i]) Dump(indent + 2, field);
      if (i + 1 < n) output_.Structure(",\n");
    }
    output_.Structure("\n");
    Indent(indent);
    output_.Structure("}");
    Leave(object);
  }

  DumpOutput& output_;
  std::unordered_set<const void*> path_;
  int depth_ = 0;
};

// Begins the write of the file `show` names, under the script path rules; false when refused or
// no file can be made.
bool BeginShowFile(CScriptEngine* engine, const std::string& name, SafeFileWriter& writer) {
  const std::u16string path = ScriptResolvePath(nullptr, name.c_str());
  if (path.empty()) return false;
  if (FileExists(path.c_str()) && !IsRegularFile(path.c_str())) return false;
  // A scheme a window shows is that window's: said as a warning, whose "! File …" ends the sentence.
  std::u16string refusal = GetNotifier().FileWriteRefusal(path.c_str());
  if (!refusal.empty()) {
    if (refusal.back() == u'.') refusal.pop_back();
    engine->Warning(WideToScriptText(refusal.c_str()).c_str());
    return false;
  }
  return writer.Begin(path.c_str());
}

ScriptValue* Show(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result) return result;
  SafeFileWriter writer;
  FILE* file = count > 1 && BeginShowFile(engine, TextCopy(arguments[1]), writer) ? writer.File() : nullptr;
  if (count > 0) {
    DumpOutput output(file);
    Dumper(output).Dump(0, arguments[0]);
  }
  if (file) writer.Commit();
  return result;
}

}  // namespace

namespace script_builtins {

void RegisterTimeAndOutput(CScriptEngine& engine) {
  engine.RegisterBuiltin("SetTimer", SetTimer);
  engine.RegisterBuiltin("ClearTimer", ClearTimer);
  engine.RegisterBuiltin("KillTimer", ClearTimer);
  engine.RegisterBuiltin("time", Time);
  engine.RegisterBuiltin("Sleep", Sleep);
  engine.RegisterBuiltin("sleep", Sleep);
  engine.RegisterBuiltin("sync", Sync);
  engine.RegisterBuiltin("Sync", Sync);
  engine.RegisterBuiltin("include", Include);
  engine.RegisterBuiltin("print", Print);
  engine.RegisterBuiltin("show", Show);
}

}  // namespace script_builtins
