// Fuzz target: random bytes through the token reader and the integer constants, and the token
// form an engine builds of a text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/engine.h"
#include "script/lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy
  ScriptLexeme lexeme;
  for (const char* p = ScriptNextToken(text.c_str(), lexeme); p; p = ScriptNextToken(p, lexeme)) {
    if (lexeme.end > text.c_str() + text.size()) __builtin_trap();
    if (lexeme.kind == SCRIPT_TOKEN_INTEGER) {
      const char* error = nullptr;
      ScriptParseInteger(lexeme.text.c_str(), error);
    }
  }
  CScriptEngine engine;
  CScriptFile* file = engine.AddText("fuzz", text.c_str());
  if (file && file->tokens.empty()) __builtin_trap();
  return 0;
}
