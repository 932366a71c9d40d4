// Stand-ins for the built-in library in tests and fuzzing: print, array and sync, registered the
// way the library registers its functions, and a console that records what reaches it.
#pragma once
#include <string>

#include "script/console.h"
#include "script/engine.h"

namespace script_test {

// print(v1, v2, ...): the text reading of each argument appended to the console unchanged.
inline ScriptValue* Print(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = new ScriptValue(engine);
  for (int i = 0; i < count; ++i) {
    char buffer[64];
    const ScriptValue* value = arguments[i];
    if (value->kind == SCRIPT_STRING) {
      if (value->GetText()) GetScriptConsole().Append(value->GetText(), value->GetTextLength());
      GetScriptConsole().Ensure();
    } else {
      ConsolePuts(value->ToText(buffer, sizeof buffer));
    }
  }
  return result;
}

// array(v1, v2, ...): a new array holding copies of the arguments.
inline ScriptValue* Array(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = new ScriptValue(engine);
  ScriptArray* array = new ScriptArray(engine);
  result->SetArray(array);
  if (!array->SetLength(count)) {
    engine->errorFlag = true;
    return result;
  }
  for (int i = 0; i < count; ++i) array->slots[i] = arguments[i]->Copy();
  return result;
}

// sync(): one synchronisation step of the engine.
inline ScriptValue* Sync(CScriptEngine* engine, ScriptValue**, int) {
  engine->Tick();
  return new ScriptValue(engine);
}

// typeof(v): the name of the value's kind.
inline ScriptValue* TypeOf(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = new ScriptValue(engine);
  if (count > 0) result->SetString(ScriptKindName(arguments[0]->kind));
  return result;
}

// toInt64(v): the 64-bit reading.
inline ScriptValue* ToInt64(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = new ScriptValue(engine);
  if (count > 0) result->SetInt64(arguments[0]->ToInt64());
  return result;
}

// object(): a new empty object.
inline ScriptValue* Object(CScriptEngine* engine, ScriptValue**, int) {
  ScriptValue* result = new ScriptValue(engine);
  result->SetObject(new CScriptObject(engine));
  return result;
}

// binary(n): a new binary of n zero bytes.
inline ScriptValue* Binary(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = new ScriptValue(engine);
  ScriptBinary* binary = new ScriptBinary(engine);
  result->SetBinary(binary);
  if (count > 0) binary->SetSize(arguments[0]->ToInt());
  return result;
}

// include(path): runs a script file.
inline ScriptValue* Include(CScriptEngine* engine, ScriptValue** arguments, int count) {
  if (count > 0) {
    char buffer[64];
    const char* path = arguments[0]->kind == SCRIPT_STRING ? arguments[0]->GetText() : arguments[0]->ToText(buffer, sizeof buffer);
    if (path) {
      const std::string copy(path);
      engine->IncludeFile(copy.c_str());
    }
  }
  return new ScriptValue(engine);
}

// Registers the stand-ins; without sync a script cannot run for ever (fuzzing).
inline void RegisterTestBuiltins(CScriptEngine& engine, bool withSync = true) {
  engine.RegisterBuiltin("include", Include);
  engine.RegisterBuiltin("typeof", TypeOf);
  engine.RegisterBuiltin("toInt64", ToInt64);
  engine.RegisterBuiltin("object", Object);
  engine.RegisterBuiltin("binary", Binary);
  engine.RegisterBuiltin("print", Print);
  engine.RegisterBuiltin("array", Array);
  if (withSync) engine.RegisterBuiltin("sync", Sync);
  engine.DefineGlobal("null");
  engine.DefineGlobal("false")->SetBool(false);
  engine.DefineGlobal("true")->SetBool(true);
  engine.DefineGlobal("dT")->SetDouble(engine.dT);
}

// Keeps everything written to the console while installed.
class CapturingConsole : public ScriptConsole {
 public:
  CapturingConsole() { previous_ = SetScriptConsole(this); }
  ~CapturingConsole() override { SetScriptConsole(previous_); }
  void Append(const char* text, size_t length) override { output.append(text, length); }
  std::string output;

 private:
  ScriptConsole* previous_;
};

}  // namespace script_test
