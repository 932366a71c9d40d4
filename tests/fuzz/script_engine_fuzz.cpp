// Fuzz target: random texts run by an engine with the test built-ins (no sync, so every run ends
// at the statement limit at the latest) and file access off; a reset frees everything.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/engine.h"
#include "tests/support/script_builtins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool initialised = (SetScriptFileAccess(false), true);
  (void)initialised;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CScriptEngine engine;
  engine.dT = 0.125;
  script_test::RegisterTestBuiltins(engine, false);
  CScriptFile* file = engine.AddText("fuzz", text.c_str());
  if (file) engine.ExecuteList(file->text);
  engine.Reset();
  if (engine.values || engine.arrays || engine.objects || engine.binaries) __builtin_trap();
  return 0;
}
