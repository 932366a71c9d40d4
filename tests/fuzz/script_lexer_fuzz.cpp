// Fuzz target: random bytes through the token reader and the integer constants, the token form an
// engine builds of a text, and a port's rename followed by the text (which keeps every byte but the
// names it renames).
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/engine.h"
#include "script/lexer.h"
#include "script/text_names.h"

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
  // "x" and "y" each one byte: renamed one to the other, the text keeps its length.
  const std::string renamed = RenameInScriptText(text.c_str(), {{"x", "y"}});
  if (renamed.size() != std::string(text.c_str()).size()) __builtin_trap();
  if (ScriptTextHoldsWord(renamed.c_str(), "x") && !ScriptTextHoldsWord(text.c_str(), "x")) __builtin_trap();
  if (ScriptTextWords(renamed.c_str()).count("x") && !ScriptTextWords(text.c_str()).count("x")) __builtin_trap();
  CScriptEngine engine;
  CScriptFile* file = engine.AddText("fuzz", text.c_str());
  if (file && file->tokens.empty()) __builtin_trap();
  return 0;
}
