// Runs one script file on the engine with the stand-in built-ins print, array and sync (sync
// only ticks the engine); prints what the script printed. Timed by compare.sh.
#include <cstdio>
#include <string>

#include "script/engine.h"
#include "tests/support/script_builtins.h"

namespace {

// Console output goes straight to standard output.
class StdoutConsole : public ScriptConsole {
 public:
  void Append(const char* text, size_t length) override { std::fwrite(text, 1, length, stdout); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dalv_script_run script.i\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  std::string text;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  StdoutConsole console;
  SetScriptConsole(&console);
  CScriptEngine engine;
  engine.dT = 0.001;
  script_test::RegisterTestBuiltins(engine);
  CScriptFile* main = engine.AddText(argv[1], text.c_str());
  if (main) engine.ExecuteList(main->text);
  SetScriptConsole(nullptr);
  return engine.errorFlag ? 1 : 0;
}
