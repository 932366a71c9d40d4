// Fuzz target: random texts run by an engine with the built-in library, the built-ins that tick
// shadowed by a no-op (so every run ends at the statement limit at the latest) and file access off;
// a reset frees everything.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/engine.h"

namespace {

ScriptValue* NoTick(CScriptEngine* engine, ScriptValue**, int) { return new ScriptValue(engine); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool initialised = (SetScriptFileAccess(false), true);
  (void)initialised;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CScriptEngine engine;
  engine.dT = 0.125;
  engine.RegisterBuiltins();
  for (const char* name : {"sync", "Sync", "Sleep", "sleep"}) engine.RegisterBuiltin(name, NoTick);
  CScriptFile* file = engine.AddText("fuzz", text.c_str());
  if (file) engine.ExecuteList(file->text);
  engine.Reset();
  if (engine.values || engine.arrays || engine.objects || engine.binaries) __builtin_trap();
  return 0;
}
