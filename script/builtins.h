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

// Grows the binary to hold `end` bytes; false (error flag set) beyond the limit or memory.
bool GrowTo(CScriptEngine* engine, ScriptBinary* binary, int64_t end);
// An array length for ScriptArray::SetLength: one past the limit stands for every longer one, so
// that SetLength refuses it with its message.
inline int32_t ArrayLengthRequest(int64_t length) {
  return int32_t(length > script_limits::kMaxArrayLength ? int64_t(script_limits::kMaxArrayLength) + 1 : length);
}

// The bytes set_bin and Write take from arguments[dataIndex] and the arguments after it: from a
// binary or an array the run [offset, offset + count) clamped to the source (one byte per element,
// the low 8 bits of its int reading; a negative or absent count runs to the end); from any other
// value its encoding as the named type ("string" for a string, "byte" for anything else when no
// type is named). False, with nothing taken, for a negative offset or a type not in the table.
bool DataBytes(ScriptValue** arguments, int count, int dataIndex, std::string& bytes);

// Group registrations, in the library's order.
void RegisterConversionsAndArrays(CScriptEngine& engine);
void RegisterBinaries(CScriptEngine& engine);
void RegisterStringsAndMathematics(CScriptEngine& engine);
void RegisterTimeAndOutput(CScriptEngine& engine);
void RegisterDevices(CScriptEngine& engine);

}  // namespace script_builtins
