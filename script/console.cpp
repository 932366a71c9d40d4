// The installed script console and the two ways of writing to it.
#include "script/console.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "model/format.h"

namespace {

// Both writers go through one console pointer and call Ensure before Append, so a console made on
// demand exists by then; ConsolePrintf also turns bare line feeds into CR LF.
NullScriptConsole g_nullConsole;
ScriptConsole* g_console = &g_nullConsole;

}  // namespace

ScriptConsole& GetScriptConsole() { return *g_console; }

ScriptConsole* SetScriptConsole(ScriptConsole* console) {
  ScriptConsole* previous = g_console;
  g_console = console ? console : &g_nullConsole;
  // The silent console is reported as null, so handing the result back to SetScriptConsole
  // restores it.
  return previous == &g_nullConsole ? nullptr : previous;
}

void ConsolePrintf(const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatStringV(format, args);
  va_end(args);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  g_console->Ensure();
  g_console->Append(out.data(), out.size());
}

void ConsolePuts(const char* text) {
  g_console->Ensure();
  if (text) g_console->Append(text, std::strlen(text));
}
