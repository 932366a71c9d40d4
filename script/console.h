// The console channel of the script engine: where print, errors and warnings go. The program
// installs its console window, the engine library keeps the silent default, tests capture.
#pragma once
#include <cstddef>

class ScriptConsole {
 public:
  virtual ~ScriptConsole() = default;
  // Makes the console exist (the window is created on first use); called before every append.
  virtual void Ensure() {}
  // Appends 8-bit (Windows-1251) text as it stands.
  virtual void Append(const char* text, size_t length) = 0;
};

// Drops everything: the engine library has no console.
class NullScriptConsole : public ScriptConsole {
 public:
  void Append(const char*, size_t) override {}
};

// The installed console, never null (the silent one until a console is set).
ScriptConsole& GetScriptConsole();
// Installs `console` (not owned) and returns the previous one; null restores the silent one.
ScriptConsole* SetScriptConsole(ScriptConsole* console);

// Formats 8-bit text with the project's formatter, turns every LF not preceded by CR into CR LF and
// appends it. A null format does nothing at all.
void ConsolePrintf(const char* format, ...);
// Appends the text unchanged; a null text appends nothing but still makes the console exist.
void ConsolePuts(const char* text);
