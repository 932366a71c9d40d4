// The built-in library of the script language: the functions a script calls without declaring
// them, registered by CScriptEngine::RegisterBuiltins, and the helpers they share.
#pragma once
#include <cstdint>
#include <string>

#include "script/engine.h"

namespace script_builtins {

// The result cell every built-in starts with: a new null value at the head of the engine's list.
// Without memory the error flag is set and null is returned.
ScriptValue* NewResult(CScriptEngine* engine);

// The text reading of a value: a string's own text (null for none), any other value's text form
// written into `buffer` (at most kValueTextBuffer - 1 characters).
const char* TextReading(const ScriptValue* value, char (&buffer)[script_limits::kValueTextBuffer]);
// The same, copied; `present` is false when the reading has no text.
std::string TextCopy(const ScriptValue* value, bool* present = nullptr);

// The range rule of slices and substrings: a negative start counts from the end, a count of 0
// (or none) runs to the end, a negative count takes what lies before start. lo is raised to 0 and
// hi lowered to the length; lo may lie beyond the length.
struct Range {
  int64_t lo;
  int64_t hi;
};
Range NormaliseRange(int64_t length, int64_t start, int64_t count);

// count(x) = get_bin_size(x): a string's length, a binary's size, an array's element count.
ScriptValue* Count(CScriptEngine* engine, ScriptValue** arguments, int count);

// Group registrations, in the library's order.
void RegisterConversionsAndArrays(CScriptEngine& engine);
void RegisterBinaries(CScriptEngine& engine);
void RegisterStringsAndMathematics(CScriptEngine& engine);
void RegisterTimeAndOutput(CScriptEngine& engine);

}  // namespace script_builtins
